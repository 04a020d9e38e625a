#include "TMatdaycountForm.h"

#include "TotalsTable.h"

const QueryTable &TMatdaycountForm::table()
{
    static const QueryTable t = totalsTable(
        QStringLiteral("TMatdaycountForm"), QStringLiteral("材料日数量合计查询"),
        TotalsSubject::Material, TotalsMeasure::Count, TotalsPeriod::Day,
        // clang-format off
        QStringLiteral(R"sql( from (select R.f_zq as 帐期,R.f_zdrq as 制单日期,R.f_clbm as 材料编码,C.f_clmc as 材料名称,C.f_zjf as 材料助记符,C.f_lxbm as 材料类型编码,L.f_lxmc as 材料类型名称, C.f_clcd as 材料纯度,C.f_bz as 材料备注,R.f_gxbm as 工序编码,G.f_gxmc as 工序名称,G.f_zjf as 工序助记符, coalesce((select Sum(f_rksl)+Sum(f_jgccsl)+Sum(f_tlsl)-Sum(f_jgtrsl)-Sum(f_llsl) from tbhj_matdaycount where f_zq=R.f_zq and f_zdrq<R.f_zdrq and f_clbm=R.f_clbm and f_gxbm=R.f_gxbm),0)+coalesce(Y.f_qcsl,0) as 期初数量, R.f_rksl as 入库数量,R.f_jgccsl as 加工产出数量,R.f_tlsl as 退料数量,R.f_jgtrsl as 加工投入数量,R.f_llsl as 领料数量, (select Sum(f_rksl)+Sum(f_jgccsl)+Sum(f_tlsl)-Sum(f_jgtrsl)-Sum(f_llsl) from tbhj_matdaycount where f_zq=R.f_zq and f_zdrq<=R.f_zdrq and f_clbm=R.f_clbm and f_gxbm=R.f_gxbm)+coalesce(Y.f_qcsl,0) as 期末数量  from tbhj_matdaycount R left outer  join tbhj_matmonthcount Y on Y.f_zq=R.f_zq and Y.f_clbm=R.f_clbm and Y.f_gxbm=R.f_gxbm left outer  join tbda_cl C on R.f_clbm=C.f_clbm left outer  join tbda_cllx L on C.f_lxbm=L.f_lxbm left outer  join tbda_gx G on R.f_gxbm=G.f_gxbm) A )sql"));
    // clang-format on
    return t;
}
