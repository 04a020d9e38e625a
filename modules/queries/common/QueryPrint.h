#pragma once

#include "QueryTable.h"
#include "ReportGrid.h"
#include "ReportSettings.h"

#include <QDateTime>

// What a query window hands to the report window: the title and head line, the feet, a
// copy of the result grid (header, data and totals rows) and per column the printed width
// (0 for a hidden column) and alignment.
struct QueryPrint
{
    QString moduleName;
    QVector<HeadRec> heads;
    QVector<HeadRec> foots;
    ReportGrid grid;
    QVector<int> widths;
    QVector<int> colAligns; // ReportAlign
    bool lastShowTotal = true;
};

namespace QueryBuild {

// The head line under the title: the range or period the result covers.
QString printHeadLine(const QueryTable &table, const QDate &date1, const QDate &date2,
                      const QTime &time1, const QTime &time2);

// The print table of a result: `cells` row by row as the grid holds them, `widths` the
// grid's column widths (a column at or below 0 prints with width 0).
QueryPrint printTable(const QueryTable &table, const QVector<TFieldRec> &fields,
                      const QVector<QStringList> &cells, const QVector<int> &widths,
                      const QString &headLine, const QString &operatorName,
                      const QDateTime &serverDate);

} // namespace QueryBuild
