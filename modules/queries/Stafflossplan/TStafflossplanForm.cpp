#include "TStafflossplanForm.h"

const QueryTable &TStafflossplanForm::table()
{
    static const QueryTable t = [] {
        QueryTable t;
        t.className = QStringLiteral("TStafflossplanForm");
        t.title = QStringLiteral("员工计划损耗查询");
        // clang-format off
        t.fromText = QStringLiteral(R"sql( from (select f_Zq as 帐期,f_jsrbm as 员工编码,f_zymc as 员工名称,f_lxbm as 材料类型编码,f_lxmc as 材料类型名称,f_gxbm as 工序编码,f_gxmc as 工序名称,Sum(f_clzl) as 材料重量,Avg(f_shl) as 损耗率,Sum(f_clzl*f_shl) as 计划损耗      from (select N.f_Zq,N.f_jsrbm,Z.f_zymc,C.f_lxbm,L.f_lxmc,S.f_gxbm,G.f_gxmc,N.f_clzl as f_clzl,     (case G.f_shjsff when 0 then 0 when 1 then G.f_shl when 2 then Sh.f_shl end) as f_shl      from tbnote_tlzb N left outer      join (select f_djhm,min(f_dnxh) as f_Dnxh from tbnote_tlcb group by f_djhm) M on M.f_djhm=N.f_djhm left outer      join tbnote_tlcb S on M.f_djhm=S.f_djhm and M.f_dnxh=S.f_dnxh left outer      join tbzyda Z on N.f_jsrbm=Z.f_zybm left outer      join tbda_cl C on S.f_clbm=C.f_clbm left outer      join tbda_cllx L on C.f_lxbm=L.f_lxbm left outer      join tbda_gx G on S.f_gxbm=G.f_gxbm left outer      join tbda_gx_sh SH on S.f_gxbm=SH.f_gxbm and C.f_lxbm=SH.f_lxbm      where S.f_hg=0) S      group by f_Zq,f_jsrbm,f_zymc,f_lxbm,f_lxmc,f_gxbm,f_gxmc ) A )sql");
        // clang-format on
        t.filter = QueryFilter::Period;
        t.dateColumn = QStringLiteral("帐期");
        t.columns = QVector<QueryColumn>{}
                    << textColumns({"帐期", "员工编码", "员工名称", "材料类型编码", "材料类型名称",
                                    "工序编码", "工序名称"})
                    << numberColumn("材料重量", "Jb_zljd", true)
                    << numberColumn("损耗率", "Jb_bljd", false)
                    << numberColumn("计划损耗", "Jb_zljd", true);
        t.conditions = {
            simpleField(QStringLiteral("EdtLxbm"), QStringLiteral("材料类型编码"),
                        LikeMatch::Prefix),
            simpleField(QStringLiteral("EdtYgbm"), QStringLiteral("员工编码"), LikeMatch::Prefix)};
        t.groups = {
            {"员工合计", {"员工编码", "员工名称"}, {{"材料重量", "Sum"}, {"计划损耗", "Sum"}}},
            {"材料类型合计",
             {"材料类型编码", "材料类型名称"},
             {{"材料重量", "Sum"}, {"计划损耗", "Sum"}}},
            {"员工材料类型合计",
             {"员工编码", "员工名称", "材料类型编码", "材料类型名称"},
             {{"材料重量", "Sum"}, {"计划损耗", "Sum"}}}};
        return t;
    }();
    return t;
}
