#include "TStaffmonthweightForm.h"

#include "TotalsTable.h"

const QueryTable &TStaffmonthweightForm::table()
{
    static const QueryTable t = totalsTable(
        QStringLiteral("TStaffmonthweightForm"), QStringLiteral("员工月重量合计查询"),
        TotalsSubject::Staff, TotalsMeasure::Weight, TotalsPeriod::Month,
        // clang-format off
        QStringLiteral(R"sql( from (select Y.f_zq as 帐期,Y.f_ygbm as 员工编码,Z.f_zymc as 员工名称,Y.f_lxbm as 材料类型编码,L.f_lxmc as 材料类型名称, Y.f_qczl as 期初重量,Y.f_llzl as 领料重量,Y.f_tlzl as 退料重量,Y.f_shzl as 损耗重量,Y.f_qczl+Y.f_llzl-Y.f_tlzl-Y.f_shzl as 期末重量  from tbhj_staffmonthweight Y left outer  join tbzyda Z on Y.f_ygbm=Z.f_zybm left outer  join tbda_cllx L on Y.f_lxbm=L.f_lxbm) A )sql"));
    // clang-format on
    return t;
}
