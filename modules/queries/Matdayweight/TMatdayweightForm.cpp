#include "TMatdayweightForm.h"

#include "TotalsTable.h"

const QueryTable &TMatdayweightForm::table()
{
    static const QueryTable t = totalsTable(
        QStringLiteral("TMatdayweightForm"), QStringLiteral("材料日重量合计查询"),
        TotalsSubject::Material, TotalsMeasure::Weight, TotalsPeriod::Day,
        // clang-format off
        QStringLiteral(R"sql( from (select R.f_zq as 帐期,R.f_zdrq as 制单日期,R.f_lxbm as 材料类型编码,L.f_lxmc as 材料类型名称, coalesce((select Sum(f_rkzl)+Sum(f_jgcczl)+Sum(f_tlzl)-Sum(f_jgtrzl)-Sum(f_llzl) from tbhj_matdayweight where f_zq=R.f_zq and f_zdrq<R.f_zdrq and f_lxbm=R.f_lxbm),0)+coalesce(Y.f_qczl,0) as 期初重量, R.f_rkzl as 入库重量,R.f_jgcczl as 加工产出重量,R.f_tlzl as 退料重量,R.f_jgtrzl as 加工投入重量,R.f_llzl as 领料重量, (select Sum(f_rkzl)+Sum(f_jgcczl)+Sum(f_tlzl)-Sum(f_jgtrzl)-Sum(f_llzl) from tbhj_matdayweight where f_zq=R.f_zq and f_zdrq<=R.f_zdrq and f_lxbm=R.f_lxbm)+coalesce(Y.f_qczl,0) as 期末重量  from tbhj_matdayweight R left outer  join tbhj_matmonthweight Y on Y.f_zq=R.f_zq and Y.f_lxbm=R.f_lxbm left outer  join tbda_cllx L on R.f_lxbm=L.f_lxbm) A )sql"));
    // clang-format on
    return t;
}
