/*
 * Describes the requisition-slip line query for the shared staff-lines layout: class name, title,
 * slip word, date label, totals caption and the from text. The from text joins each slip header to
 * its lines, materials, material types and process steps under Chinese column names.
 */
#include "TDrawlinesForm.h"

#include "StaffLines.h"

const QueryTable &TDrawlinesForm::table()
{
    // Built once on the first call and shared by every window. Left outer joins keep a slip that
    // has no lines, with its line columns empty.
    static const QueryTable t = staffLinesTable(
        QStringLiteral("TDrawlinesForm"), QStringLiteral("员工领料明细查询"),
        QStringLiteral("领料"), QStringLiteral("领料日期：从 "), QStringLiteral("领料人数量合计"),
        // clang-format off
        QStringLiteral(R"sql( from (select N.f_zq as 帐期,N.f_djhm as 单据号码,N.f_zdrq as 制单日期,N.f_llrq as 领料日期,N.f_llsj as 领料时间,N.f_jsrbm as 领料人编码,N.f_jsrmc as 领料人名称, N.f_zdrbm as 制单人编码,N.f_zdrmc as 制单人名称,N.f_shrbm as 审核人编码,N.f_shrmc as 审核人名称,N.f_clzl as 材料重量,N.f_llbz as 领料备注, S.f_clbm as 材料编码,C.f_clmc as 材料名称,C.f_zjf as 材料助记符,C.f_lxbm as 材料类型编码,L.f_lxmc as 材料类型名称,C.f_clcd as 材料纯度, C.f_bz as 材料备注,S.f_gxbm as 工序编码,G.f_gxmc as 工序名称,G.f_zjf as 工序助记符,S.f_clsl as 材料数量,S.f_bz as 备注  from tbnote_llzb N left outer  join tbnote_llcb S on N.f_djhm=S.f_djhm left outer  join tbda_cl C on S.f_clbm=C.f_clbm left outer  join tbda_cllx L on C.f_lxbm=L.f_lxbm left outer  join tbda_gx G on S.f_gxbm=G.f_gxbm) A )sql"));
    // clang-format on
    return t;
}
