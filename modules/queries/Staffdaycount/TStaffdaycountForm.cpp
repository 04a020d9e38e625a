#include "TStaffdaycountForm.h"

#include "TotalsTable.h"

const QueryTable &TStaffdaycountForm::table()
{
    static const QueryTable t = totalsTable(
        QStringLiteral("TStaffdaycountForm"), QStringLiteral("员工日数量合计查询"),
        TotalsSubject::Staff, TotalsMeasure::Count, TotalsPeriod::Day,
        // clang-format off
        QStringLiteral(R"sql( from (select R.f_zq as 帐期,R.f_zdrq as 制单日期,R.f_ygbm as 员工编码,Z.f_zymc as 员工名称, R.f_clbm as 材料编码,C.f_clmc as 材料名称,C.f_zjf as 材料助记符,C.f_lxbm as 材料类型编码,L.f_lxmc as 材料类型名称,C.f_clcd as 材料纯度,C.f_bz as 材料备注, coalesce((select Sum(f_llsl)-Sum(f_tlsl) from tbhj_staffdaycount where f_zq=R.f_zq and f_zdrq<R.f_zdrq and f_ygbm=R.f_ygbm and f_clbm=R.f_clbm),0)+coalesce(Y.f_qcsl,0) as 期初数量, R.f_llsl as 领料数量,R.f_tlsl as 退料数量, (select Sum(f_llsl)-Sum(f_tlsl) from tbhj_staffdaycount where f_zq=R.f_zq and f_zdrq<=R.f_zdrq and f_ygbm=R.f_ygbm and f_clbm=R.f_clbm)+coalesce(Y.f_qcsl,0) as 期末数量  from tbhj_staffdaycount R left outer  join tbhj_staffmonthcount Y on Y.f_zq=R.f_zq and Y.f_ygbm=R.f_ygbm and Y.f_clbm=R.f_clbm left outer  join tbZyda Z on R.f_ygbm=Z.f_zybm left outer  join tbda_cl C on R.f_clbm=C.f_clbm left outer  join tbda_cllx L on C.f_lxbm=L.f_lxbm ) A )sql"));
    // clang-format on
    return t;
}
