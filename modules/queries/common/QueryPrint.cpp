/*
 * Builds the print job for a query window's result. printHeadLine formats the span the result
 * covers according to the table's filter. printTable puts the table title, its headLine argument,
 * the operator and server-date feet and a copy of the result cells into one QueryPrint. It also
 * sets each printed column's width, whether it is shown, and its alignment.
 */
#include "QueryPrint.h"

namespace QueryBuild {

QString printHeadLine(const QueryTable &table, const QDate &date1, const QDate &date2,
                      const QTime &time1, const QTime &time2)
{
    const QString day = QStringLiteral("yyyy-MM-dd");
    // Range prints both full dates and Period only the year and month of date1. TimeRange leaves
    // the switch and gets the date-and-time form below, which is also what any other filter value
    // would get.
    switch (table.filter) {
    case QueryFilter::Range:
        return QStringLiteral("查询日期：从") + date1.toString(day) + QStringLiteral("到") +
               date2.toString(day);
    case QueryFilter::Period:
        return QStringLiteral("查询帐期：") + date1.toString(QStringLiteral("yyyy-MM"));
    case QueryFilter::TimeRange:
        break;
    }
    const QString time = QStringLiteral("HH:mm:ss");
    return QStringLiteral("查询时间：从") + date1.toString(day) + QLatin1Char(' ') +
           time1.toString(time) + QStringLiteral("到") + date2.toString(day) + QLatin1Char(' ') +
           time2.toString(time);
}

QueryPrint printTable(const QueryTable &table, const QVector<TFieldRec> &fields,
                      const QVector<QStringList> &cells, const QVector<int> &widths,
                      const QString &headLine, const QString &operatorName,
                      const QDateTime &serverDate)
{
    QueryPrint p;
    p.moduleName = table.title;
    p.lastShowTotal = true; // the log window's blank last row prints as the totals row too

    // Every head and foot line is visible and has no left or right spacing; only its top space,
    // alignment, text and font vary.
    auto line = [](double top, int align, const QString &text, const ReportFont &font) {
        HeadRec h;
        h.Visible = true;
        h.Font = font;
        h.TopSpace = top;
        h.LrSpace = 0;
        h.Align = align;
        h.Text = text;
        return h;
    };
    ReportFont title;
    title.Name = QStringLiteral("宋体");
    title.Size = 20;
    title.Bold = true;
    title.Underline = true;
    title.Color = 0x0000FF; // red, as 0x00BBGGRR
    ReportFont plain;
    plain.Name = QStringLiteral("宋体");
    plain.Size = 10;
    // The log window's head line is left-aligned, the others centred.
    const int headAlign = table.filter == QueryFilter::TimeRange ? AlignLeft : AlignCenter;
    p.heads << line(20.0, AlignCenter, table.title, title) << line(5.0, headAlign, headLine, plain);
    const QString dateText = serverDate.toString(QStringLiteral("yyyy-MM-dd"));
    p.foots << line(10.0, AlignLeft, QStringLiteral("制单人：") + operatorName, plain)
            << line(10.0, AlignRight, table.printDateLabel + dateText, plain)
            << line(10.0, AlignCenter, QStringLiteral("共%P页 第%p页"), plain);

    p.grid = ReportGrid(cells, 1);
    // The loop runs over the grid's columns, not over widths. A column with no entry in widths
    // counts as width 0. A width at or below 0 prints as 0 and hides the column. Only columns
    // whose field has FieldType 1 are right-aligned; columns beyond the field list are
    // left-aligned.
    for (int i = 0; i < p.grid.colCount(); ++i) {
        const int w = i < widths.size() ? widths.at(i) : 0;
        p.widths << (w > 0 ? w : 0);
        p.grid.setShown(i, w > 0);
        p.colAligns << (i < fields.size() && fields.at(i).FieldType == 1 ? AlignRight : AlignLeft);
    }
    return p;
}

} // namespace QueryBuild
