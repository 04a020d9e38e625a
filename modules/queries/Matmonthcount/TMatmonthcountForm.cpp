#include "TMatmonthcountForm.h"

#include "TotalsTable.h"

const QueryTable &TMatmonthcountForm::table()
{
    static const QueryTable t = totalsTable(
        QStringLiteral("TMatmonthcountForm"), QStringLiteral("材料月数量合计查询"),
        TotalsSubject::Material, TotalsMeasure::Count, TotalsPeriod::Month,
        // clang-format off
        QStringLiteral(R"sql( from (select Y.f_zq as 帐期,Y.f_clbm as 材料编码,C.f_clmc as 材料名称,C.f_zjf as 材料助记符,C.f_lxbm as 材料类型编码,L.f_lxmc as 材料类型名称, C.f_clcd as 材料纯度,C.f_bz as 材料备注,Y.f_gxbm as 工序编码,G.f_gxmc as 工序名称,G.f_zjf as 工序助记符, Y.f_qcsl as 期初数量,Y.f_rksl as 入库数量,Y.f_jgccsl as 加工产出数量,Y.f_tlsl as 退料数量,Y.f_jgtrsl as 加工投入数量,Y.f_llsl as 领料数量, Y.f_qcsl+Y.f_rksl+Y.f_jgccsl+Y.f_tlsl-Y.f_jgtrsl-Y.f_llsl as 期末数量  from tbhj_matmonthcount Y left outer  join tbda_cl C on Y.f_clbm=C.f_clbm left outer  join tbda_cllx L on C.f_lxbm=L.f_lxbm left outer  join tbda_gx G on Y.f_gxbm=G.f_gxbm) A )sql"));
    // clang-format on
    return t;
}
