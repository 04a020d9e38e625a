/*
 * Returns two fixed FROM texts, each a grouped select over return slips (heads tbnote_tlzb, lines
 * tbnote_tlcb) wrapped as derived table A. Each text begins with " from", so a caller puts its own
 * select list in front.
 */
#include "StaffPayRules.h"

// Only heads with a non-empty f_shrbm and lines with f_hg = 0 count. The left join keeps lines
// without a wage-grid entry, and those give null rates and wages.
QString StaffPayFromText()
{
    // clang-format off
    return QStringLiteral(R"sql( from (select N.f_zq as 帐期,N.f_jsrbm as 员工编码,Z.f_zymc as 员工名称, S.f_clbm as 材料编码,C.f_clmc as 材料名称,S.f_gxbm as 工序编码,G.f_gxmc as 工序名称,Sum(S.f_clsl) as 退料数量,Avg(GZ.f_gzdj) as 工资单价,Sum(S.f_clsl*GZ.f_gzdj) as 应发工资  from tbnote_tlzb N left outer  join tbnote_tlcb S on N.f_djhm=s.f_djhm left outer  join tbda_wagegrid GZ on GZ.f_clbm=S.f_clbm and GZ.f_gxbm=S.f_gxbm left outer  join tbzyda Z on N.f_jsrbm=Z.f_zybm left outer  join tbda_cl C on S.f_clbm=C.f_clbm left outer  join tbda_gx G on S.f_gxbm=G.f_gxbm  where N.f_shrbm<>'' and S.f_hg=0  group by N.f_zq,N.f_jsrbm,Z.f_zymc,S.f_clbm,C.f_clmc,S.f_gxbm,G.f_gxmc) A )sql");
    // clang-format on
}

// Subquery M picks each slip's lowest f_dnxh line, so each slip counts once with its head weight.
// For the rate, f_shjsff 0 gives 0, 1 gives the step's f_shl, 2 gives the tbda_gx_sh rate, and any
// other value gives null.
QString StaffLossPlanFromText()
{
    // clang-format off
    return QStringLiteral(R"sql( from (select f_Zq as 帐期,f_jsrbm as 员工编码,f_zymc as 员工名称,f_lxbm as 材料类型编码,f_lxmc as 材料类型名称,f_gxbm as 工序编码,f_gxmc as 工序名称,Sum(f_clzl) as 材料重量,Avg(f_shl) as 损耗率,Sum(f_clzl*f_shl) as 计划损耗      from (select N.f_Zq,N.f_jsrbm,Z.f_zymc,C.f_lxbm,L.f_lxmc,S.f_gxbm,G.f_gxmc,N.f_clzl as f_clzl,     (case G.f_shjsff when 0 then 0 when 1 then G.f_shl when 2 then Sh.f_shl end) as f_shl      from tbnote_tlzb N left outer      join (select f_djhm,min(f_dnxh) as f_Dnxh from tbnote_tlcb group by f_djhm) M on M.f_djhm=N.f_djhm left outer      join tbnote_tlcb S on M.f_djhm=S.f_djhm and M.f_dnxh=S.f_dnxh left outer      join tbzyda Z on N.f_jsrbm=Z.f_zybm left outer      join tbda_cl C on S.f_clbm=C.f_clbm left outer      join tbda_cllx L on C.f_lxbm=L.f_lxbm left outer      join tbda_gx G on S.f_gxbm=G.f_gxbm left outer      join tbda_gx_sh SH on S.f_gxbm=SH.f_gxbm and C.f_lxbm=SH.f_lxbm      where S.f_hg=0) S      group by f_Zq,f_jsrbm,f_zymc,f_lxbm,f_lxmc,f_gxbm,f_gxmc ) A )sql");
    // clang-format on
}
