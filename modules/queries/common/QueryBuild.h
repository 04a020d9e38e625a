#pragma once

#include "KvPackedRow.h"
#include "QueryTable.h"

#include <QDate>
#include <QTime>
#include <QVariantList>
#include <vector>

// Building and reading a query window's statement, without widgets.
//
// Every typed text, date bound and period goes in as a bound value. A complex condition from
// the query-conditions dialog (composed there from the window's own column names and quoted
// values) is spliced inside its own parentheses after the filter, so that an OR in it can
// never widen the date or period filter.
//
// This is not a second PubQuery::BuildQuery: that one composes a condition and an order from
// the rows of the query-conditions dialog, for every window that offers the dialog (the
// records windows too). This one places such a condition, beside the window's own filter,
// simple boxes and grouping, in a query window's statement, and reads the result.

// What the window's controls hold when "查询" runs.
struct QueryRequest
{
    QDate date1, date2; // range; a period window uses date1
    QTime time1, time2; // the log window's times
    int group = 0;      // 0 "无合计", k the k-th grouping option
    bool complex = false;
    QStringList simpleTexts; // one per condition field, as typed
    QString condition;       // complex mode: from the query-conditions dialog
    QString order;
};

struct QueryStatement
{
    QString sql;
    QVariantList values;
};

namespace QueryBuild {

// The columns of a window, formats taken from the system parameters by `digits` (name ->
// digit count text).
QVector<TFieldRec> fields(const QueryTable &table,
                          const std::function<QString(const QString &)> &digits);

// False when the range starts after it ends (only the dates count, not the times).
bool rangeValid(const QueryTable &table, const QueryRequest &request);

// The filter text with its values, e.g. " (退料日期 between ? and ?)".
QueryStatement filter(const QueryTable &table, const QueryRequest &request);
// The simple condition with its values, e.g. "(单据号码 like ? and 材料编码 like ?)".
QueryStatement simpleCondition(const QueryTable &table, const QStringList &texts, Engine engine);
// The select list of a grouping option (1-based), and its " group by ... " tail.
QString selectList(const QVector<TFieldRec> &fields, const QueryGroup &group);
QString groupBy(const QVector<TFieldRec> &fields, const QueryGroup &group);

// The whole statement.
QueryStatement statement(const QueryTable &table, const QVector<TFieldRec> &fields,
                         const QueryRequest &request, Engine engine);

// The result as cell texts: NULL as the empty text, date-times as "yyyy-MM-dd HH:mm:ss"
// on both engines, numbers in their shortest form.
struct Result
{
    int columns = 0;
    QVector<QStringList> rows;
};
Result run(Connection &conn, const QueryStatement &statement);
QString cellText(const QVariant &value);

// The result read straight into grid rows: every value turned once into the text its column
// shows (the column's format applied as the grid's write rule applies it), the totals row
// summed on the way as totalsRow sums the shown texts.
struct GridResult
{
    int columns = 0;
    std::vector<TKvPackedRow> rows;
    QStringList totals; // as totalsRow answers for these rows
};
GridResult readIntoRows(Connection &conn, const QueryStatement &statement,
                        const QVector<TFieldRec> &fields);

// The text a grid column with value format `format` shows for a number: what writing the
// number's general text into the column gives.
QString shownNumber(double value, const QString &format);

// The words of the totals row.
inline const QString TotalsLabel = QStringLiteral("合计");

// The totals row over the data rows as the grid holds them: the sum of every summed column
// (a cell that is no number adds 0; a column with `OncePer` counts one value per key) as a
// general number, "合计" in column 0.
QStringList totalsRow(const QVector<TFieldRec> &fields, const QVector<QStringList> &rows);

// The number a cell reads as, 0 when it is not a number.
double TextToFloat(const QString &text);

} // namespace QueryBuild
