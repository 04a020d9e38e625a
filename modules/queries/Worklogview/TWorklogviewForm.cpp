/*
 * Describes the operation log window: Tb_WorkLog's own columns, a date-and-time range on f_czsj,
 * three prefix-match boxes without pickers, no totals row, and a 清除 button for emptying the log.
 */
#include "TWorklogviewForm.h"

const QueryTable &TWorklogviewForm::table()
{
    static const QueryTable t = [] {
        QueryTable t;
        t.className = QStringLiteral("TWorklogviewForm");
        // Also names the column options, "Software\Zorrel\PubOption\操作日志".
        t.title = QStringLiteral("操作日志");
        t.fromText = QStringLiteral("from Tb_WorkLog ");
        // TimeRange adds the two time edits and binds both bounds as yyyy-MM-dd HH:mm:ss texts.
        t.filter = QueryFilter::TimeRange;
        t.dateColumn = QStringLiteral("f_czsj");
        t.rangeLabel = QStringLiteral("操作时间：从 ");
        // The table's own columns, offered to the dialogs by these captions.
        t.columns = {namedColumn("操作员编码", "f_zybm"), namedColumn("操作员名称", "f_zymc"),
                     namedColumn("操作时间", "f_czsj", 2), namedColumn("操作模块", "f_czmk"),
                     namedColumn("操作内容", "f_cznr")};
        t.conditions = {
            {"EdtZybm", "操作员编码：", "f_zybm", LikeMatch::Prefix, QueryPicker::None},
            {"Edtmodule", "操作模块：", "f_czmk", LikeMatch::Prefix, QueryPicker::None},
            {"Edtcontent", "操作内容：", "f_cznr", LikeMatch::Prefix, QueryPicker::None}};
        // With totals off, no totals row is filled and no 合计 label is placed.
        t.totals = false;
        t.openLog = QStringLiteral("进入操作日志查询模块");
        t.clearLog = true;
        t.printDateLabel = QStringLiteral("打印日期：");
        return t;
    }();
    return t;
}
