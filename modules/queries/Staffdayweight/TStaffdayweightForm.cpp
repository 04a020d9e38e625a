#include "TStaffdayweightForm.h"

const QueryTable &TStaffdayweightForm::table()
{
    static const QueryTable t = [] {
        QueryTable t;
        t.className = QStringLiteral("TStaffdayweightForm");
        t.title = QStringLiteral("员工日重量合计查询");
        // Balances stay within the period; a key without a month row opens at 0.
        // clang-format off
        t.fromText = QStringLiteral(R"sql( from (select R.f_zq as 帐期,R.f_zdrq as 制单日期,R.f_ygbm as 员工编码,Z.f_zymc as 员工名称, R.f_lxbm as 材料类型编码,L.f_lxmc as 材料类型名称, coalesce((select Sum(f_llzl)-Sum(f_tlzl)-Sum(f_shzl) from tbhj_staffdayweight where f_zq=R.f_zq and f_zdrq<R.f_zdrq and f_ygbm=R.f_ygbm and f_lxbm=R.f_lxbm),0)+coalesce(Y.f_qczl,0) as 期初重量, R.f_llzl as 领料重量,R.f_tlzl as 退料重量,R.f_shzl as 损耗重量, (select Sum(f_llzl)-Sum(f_tlzl)-Sum(f_shzl) from tbhj_staffdayweight where f_zq=R.f_zq and f_zdrq<=R.f_zdrq and f_ygbm=R.f_ygbm and f_lxbm=R.f_lxbm)+coalesce(Y.f_qczl,0) as 期末重量  from tbhj_staffdayweight R left outer  join tbhj_staffmonthweight Y on Y.f_zq=R.f_zq and Y.f_ygbm=R.f_ygbm and Y.f_lxbm=R.f_lxbm left outer  join tbZyda Z on R.f_ygbm=Z.f_zybm left outer  join tbda_cllx L on R.f_lxbm=L.f_lxbm ) A )sql");
        // clang-format on
        t.filter = QueryFilter::Range;
        t.dateColumn = QStringLiteral("制单日期");
        t.rangeLabel = QStringLiteral("制单日期：从 ");
        t.columns = QVector<QueryColumn>{}
                    << textColumns({"帐期", "制单日期", "员工编码", "员工名称", "材料类型编码",
                                    "材料类型名称"})
                    << numberColumn("期初重量", "Jb_zljd", false)
                    << numberColumn("领料重量", "Jb_zljd", true)
                    << numberColumn("退料重量", "Jb_zljd", true)
                    << numberColumn("损耗重量", "Jb_zljd", true)
                    << numberColumn("期末重量", "Jb_zljd", false);
        t.conditions = {
            simpleField(QStringLiteral("EdtLxbm"), QStringLiteral("材料类型编码"),
                        LikeMatch::Prefix),
            simpleField(QStringLiteral("EdtYgbm"), QStringLiteral("员工编码"), LikeMatch::Prefix)};
        t.groups = {{"材料类型合计",
                     {"材料类型编码", "材料类型名称"},
                     {{"领料重量", "Sum"}, {"退料重量", "Sum"}, {"损耗重量", "Sum"}}},
                    {"员工合计",
                     {"员工编码", "员工名称"},
                     {{"领料重量", "Sum"}, {"退料重量", "Sum"}, {"损耗重量", "Sum"}}},
                    {"材料类型员工合计",
                     {"员工编码", "员工名称", "材料类型编码", "材料类型名称"},
                     {{"领料重量", "Sum"}, {"退料重量", "Sum"}, {"损耗重量", "Sum"}}}};
        return t;
    }();
    return t;
}
