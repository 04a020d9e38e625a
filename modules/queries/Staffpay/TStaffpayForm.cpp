/*
 * Describes the wages-payable query: the from text from StaffPayFromText, a period filter on 帐期,
 * seven text columns, quantity, rate and wages, two prefix filters and three groupings.
 */
#include "TStaffpayForm.h"

#include "StaffPayRules.h"

const QueryTable &TStaffpayForm::table()
{
    static const QueryTable t = [] {
        QueryTable t;
        t.className = QStringLiteral("TStaffpayForm");
        t.title = QStringLiteral("员工应发工资查询");
        t.fromText = StaffPayFromText();
        t.filter = QueryFilter::Period;
        t.dateColumn = QStringLiteral("帐期");
        // The piece rate is marked false and is never summed; quantity and wages are true and are
        // summed in every group.
        t.columns = QVector<TFieldRec>{} << textColumns({"帐期", "员工编码", "员工名称", "材料编码",
                                                         "材料名称", "工序编码", "工序名称"})
                                         << numberColumn("退料数量", "Jb_sljd", true)
                                         << numberColumn("工资单价", "2", false)
                                         << numberColumn("应发工资", "2", true);
        // Material and staff codes both match from their start, so 01 finds 01 and 012.
        t.conditions = {
            simpleField(QStringLiteral("EdtClbm"), QStringLiteral("材料编码"), LikeMatch::Prefix),
            simpleField(QStringLiteral("EdtYgbm"), QStringLiteral("员工编码"), LikeMatch::Prefix)};
        t.groups = {
            {"员工合计", {"员工编码", "员工名称"}, {{"退料数量", "Sum"}, {"应发工资", "Sum"}}},
            {"材料合计", {"材料编码", "材料名称"}, {{"退料数量", "Sum"}, {"应发工资", "Sum"}}},
            {"员工材料合计",
             {"员工编码", "员工名称", "材料编码", "材料名称"},
             {{"退料数量", "Sum"}, {"应发工资", "Sum"}}}};
        return t;
    }();
    return t;
}
