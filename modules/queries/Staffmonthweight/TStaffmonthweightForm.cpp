#include "TStaffmonthweightForm.h"

const QueryTable &TStaffmonthweightForm::table()
{
    static const QueryTable t = [] {
        QueryTable t;
        t.className = QStringLiteral("TStaffmonthweightForm");
        t.title = QStringLiteral("员工月重量合计查询");
        // clang-format off
        t.fromText = QStringLiteral(R"sql( from (select Y.f_zq as 帐期,Y.f_ygbm as 员工编码,Z.f_zymc as 员工名称,Y.f_lxbm as 材料类型编码,L.f_lxmc as 材料类型名称, Y.f_qczl as 期初重量,Y.f_llzl as 领料重量,Y.f_tlzl as 退料重量,Y.f_shzl as 损耗重量,Y.f_qczl+Y.f_llzl-Y.f_tlzl-Y.f_shzl as 期末重量  from tbhj_staffmonthweight Y left outer  join tbzyda Z on Y.f_ygbm=Z.f_zybm left outer  join tbda_cllx L on Y.f_lxbm=L.f_lxbm) A )sql");
        // clang-format on
        t.filter = QueryFilter::Period;
        t.dateColumn = QStringLiteral("帐期");
        t.columns = QVector<QueryColumn>{}
                    << textColumns({"帐期", "员工编码", "员工名称", "材料类型编码", "材料类型名称"})
                    << numberColumn("期初重量", "Jb_zljd", true)
                    << numberColumn("领料重量", "Jb_zljd", true)
                    << numberColumn("退料重量", "Jb_zljd", true)
                    << numberColumn("损耗重量", "Jb_zljd", true)
                    << numberColumn("期末重量", "Jb_zljd", true);
        t.conditions = {
            simpleField(QStringLiteral("EdtLxbm"), QStringLiteral("材料类型编码"),
                        LikeMatch::Prefix),
            simpleField(QStringLiteral("EdtYgbm"), QStringLiteral("员工编码"), LikeMatch::Prefix)};
        t.groups = {{"材料类型合计",
                     {"材料类型编码", "材料类型名称"},
                     {{"期初重量", "Sum"},
                      {"领料重量", "Sum"},
                      {"退料重量", "Sum"},
                      {"损耗重量", "Sum"},
                      {"期末重量", "Sum"}}},
                    {"员工合计",
                     {"员工编码", "员工名称"},
                     {{"期初重量", "Sum"},
                      {"领料重量", "Sum"},
                      {"退料重量", "Sum"},
                      {"损耗重量", "Sum"},
                      {"期末重量", "Sum"}}},
                    {"材料类型员工合计",
                     {"员工编码", "员工名称", "材料类型编码", "材料类型名称"},
                     {{"期初重量", "Sum"},
                      {"领料重量", "Sum"},
                      {"退料重量", "Sum"},
                      {"损耗重量", "Sum"},
                      {"期末重量", "Sum"}}}};
        return t;
    }();
    return t;
}
