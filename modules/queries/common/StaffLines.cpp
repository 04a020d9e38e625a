/*
 * Builds the table of a slip-line query window whose date, time, staff and remark columns share a
 * prefix word. For example, word W yields the columns "W日期" and "W人编码". The caller supplies the
 * window's names, title, range label, FROM text and the caption of the per-staff grouping.
 */
#include "StaffLines.h"

QueryTable staffLinesTable(const QString &className, const QString &title, const QString &word,
                           const QString &rangeLabel, const QString &staffTotal,
                           const QString &fromText)
{
    const QString date = word + QStringLiteral("日期"), time = word + QStringLiteral("时间"),
                  staffCode = word + QStringLiteral("人编码"),
                  staffName = word + QStringLiteral("人名称"),
                  remark = word + QStringLiteral("备注");
    QueryTable t;
    t.className = className;
    t.title = title;
    t.fromText = fromText;
    t.filter = QueryFilter::Range;
    // The range filter tests the derived date column, so that column must exist in the FROM text.
    t.dateColumn = date;
    t.rangeLabel = rangeLabel;
    t.columns = textColumns({"帐期", "单据号码", "制单日期", date, time, staffCode, staffName,
                             "制单人编码", "制单人名称", "审核人编码", "审核人名称"});
    // The slip's weight is repeated on each of its lines; it totals once per slip.
    t.columns << numberColumn("材料重量", "Jb_zljd", true, "单据号码") << textColumn(remark)
              << textColumns({"材料编码", "材料名称", "材料助记符", "材料类型编码", "材料类型名称"})
              << numberColumn("材料纯度", "Jb_bljd", false)
              << textColumns({"材料备注", "工序编码", "工序名称", "工序助记符"})
              << numberColumn("材料数量", "Jb_sljd", true) << textColumn("备注");
    t.conditions = slipLineConditions();
    // There are three grouping options, in the order RdoSum1 to RdoSum3. In the per-slip option
    // the weight is averaged rather than summed. Because every line of a slip repeats the same
    // weight, the average returns that single value, while a sum would multiply it by the number
    // of lines. The material and per-staff options sum only the quantity.
    t.groups = {{"单据合计",
                 {"帐期", "单据号码", "制单日期", date, time, staffCode, staffName, "制单人编码",
                  "制单人名称", "审核人编码", "审核人名称", remark},
                 {{"材料重量", "Avg"}, {"材料数量", "Sum"}}},
                {"材料数量合计",
                 {"材料编码", "材料名称", "材料助记符", "材料类型编码", "材料类型名称", "材料纯度",
                  "材料备注"},
                 {{"材料数量", "Sum"}}},
                {staffTotal, {staffCode, staffName}, {{"材料数量", "Sum"}}}};
    return t;
}
