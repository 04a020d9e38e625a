/*
 * Describes the planned-loss query: the from text from StaffLossPlanFromText, a period filter on
 * 帐期, seven text columns, three number columns, two prefix filters and three groupings.
 */
#include "TStafflossplanForm.h"

#include "StaffPayRules.h"

const QueryTable &TStafflossplanForm::table()
{
    static const QueryTable t = [] {
        QueryTable t;
        t.className = QStringLiteral("TStafflossplanForm");
        t.title = QStringLiteral("员工计划损耗查询");
        t.fromText = StaffLossPlanFromText();
        t.filter = QueryFilter::Period;
        t.dateColumn = QStringLiteral("帐期");
        // The third argument is true for weight and planned loss, the two columns the groups sum,
        // and false for the rate.
        t.columns = QVector<TFieldRec>{}
                    << textColumns({"帐期", "员工编码", "员工名称", "材料类型编码", "材料类型名称",
                                    "工序编码", "工序名称"})
                    << numberColumn("材料重量", "Jb_zljd", true)
                    << numberColumn("损耗率", "Jb_bljd", false)
                    << numberColumn("计划损耗", "Jb_zljd", true);
        // Each box matches codes from their start, so 01 finds both 01 and 012.
        t.conditions = {
            simpleField(QStringLiteral("EdtLxbm"), QStringLiteral("材料类型编码"),
                        LikeMatch::Prefix),
            simpleField(QStringLiteral("EdtYgbm"), QStringLiteral("员工编码"), LikeMatch::Prefix)};
        // Every grouping sums weight and planned loss; the loss rate is a ratio and is left out of
        // all three.
        t.groups = {
            {"员工合计", {"员工编码", "员工名称"}, {{"材料重量", "Sum"}, {"计划损耗", "Sum"}}},
            {"材料类型合计",
             {"材料类型编码", "材料类型名称"},
             {{"材料重量", "Sum"}, {"计划损耗", "Sum"}}},
            {"员工材料类型合计",
             {"员工编码", "员工名称", "材料类型编码", "材料类型名称"},
             {{"材料重量", "Sum"}, {"计划损耗", "Sum"}}}};
        return t;
    }();
    return t;
}
