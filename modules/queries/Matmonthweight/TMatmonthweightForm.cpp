#include "TMatmonthweightForm.h"

#include "TotalsTable.h"

const QueryTable &TMatmonthweightForm::table()
{
    static const QueryTable t = totalsTable(
        QStringLiteral("TMatmonthweightForm"), QStringLiteral("材料月重量合计查询"),
        TotalsSubject::Material, TotalsMeasure::Weight, TotalsPeriod::Month,
        // clang-format off
        QStringLiteral(R"sql( from (select Y.f_zq as 帐期,Y.f_lxbm as 材料类型编码,L.f_lxmc as 材料类型名称, Y.f_qczl as 期初重量,Y.f_rkzl as 入库重量,Y.f_jgcczl as 加工产出重量,Y.f_tlzl as 退料重量,Y.f_jgtrzl as 加工投入重量,Y.f_llzl as 领料重量, Y.f_qczl+Y.f_rkzl+Y.f_jgcczl+Y.f_tlzl-Y.f_jgtrzl-Y.f_llzl as 期末重量  from tbhj_matmonthweight Y left outer  join tbda_cllx L on Y.f_lxbm=L.f_lxbm) A )sql"));
    // clang-format on
    return t;
}
