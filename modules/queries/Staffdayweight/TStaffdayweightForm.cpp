#include "TStaffdayweightForm.h"

#include "TotalsTable.h"

const QueryTable &TStaffdayweightForm::table()
{
    static const QueryTable t = totalsTable(
        QStringLiteral("TStaffdayweightForm"), QStringLiteral("员工日重量合计查询"),
        TotalsSubject::Staff, TotalsMeasure::Weight, TotalsPeriod::Day,
        // clang-format off
        QStringLiteral(R"sql( from (select R.f_zq as 帐期,R.f_zdrq as 制单日期,R.f_ygbm as 员工编码,Z.f_zymc as 员工名称, R.f_lxbm as 材料类型编码,L.f_lxmc as 材料类型名称, coalesce((select Sum(f_llzl)-Sum(f_tlzl)-Sum(f_shzl) from tbhj_staffdayweight where f_zq=R.f_zq and f_zdrq<R.f_zdrq and f_ygbm=R.f_ygbm and f_lxbm=R.f_lxbm),0)+coalesce(Y.f_qczl,0) as 期初重量, R.f_llzl as 领料重量,R.f_tlzl as 退料重量,R.f_shzl as 损耗重量, (select Sum(f_llzl)-Sum(f_tlzl)-Sum(f_shzl) from tbhj_staffdayweight where f_zq=R.f_zq and f_zdrq<=R.f_zdrq and f_ygbm=R.f_ygbm and f_lxbm=R.f_lxbm)+coalesce(Y.f_qczl,0) as 期末重量  from tbhj_staffdayweight R left outer  join tbhj_staffmonthweight Y on Y.f_zq=R.f_zq and Y.f_ygbm=R.f_ygbm and Y.f_lxbm=R.f_lxbm left outer  join tbZyda Z on R.f_ygbm=Z.f_zybm left outer  join tbda_cllx L on R.f_lxbm=L.f_lxbm ) A )sql"));
    // clang-format on
    return t;
}
