#include "TStaffmonthcountForm.h"

#include "TotalsTable.h"

const QueryTable &TStaffmonthcountForm::table()
{
    static const QueryTable t = totalsTable(
        QStringLiteral("TStaffmonthcountForm"), QStringLiteral("员工月数量合计查询"),
        TotalsSubject::Staff, TotalsMeasure::Count, TotalsPeriod::Month,
        // clang-format off
        QStringLiteral(R"sql( from (select Y.f_zq as 帐期,Y.f_ygbm as 员工编码,Z.f_zymc as 员工名称,Y.f_clbm as 材料编码,C.f_clmc as 材料名称, C.f_zjf as 材料助记符,C.f_lxbm as 材料类型编码,L.f_lxmc as 材料类型名称,C.f_clcd as 材料纯度,C.f_bz as 材料备注, Y.f_qcsl as 期初数量,Y.f_llsl as 领料数量,Y.f_tlsl as 退料数量,Y.f_qcsl+Y.f_llsl-Y.f_tlsl as 期末数量  from tbhj_staffmonthcount Y left outer  join tbzyda Z on Y.f_ygbm=Z.f_zybm left outer  join tbda_cl C on Y.f_clbm=C.f_clbm left outer  join tbda_cllx L on C.f_lxbm=L.f_lxbm) A )sql"));
    // clang-format on
    return t;
}
