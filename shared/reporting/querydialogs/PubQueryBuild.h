#pragma once

#include "Connection.h"
#include "PubField.h"

#include <QString>
#include <QStringList>
#include <QVector>

// Composing a query's condition and order from the rows of the query-conditions dialog,
// without widgets.
//
// The composed texts are safe to splice into a statement: column names come only from the
// caller's field list, brackets, operators and connectors only from the fixed lists below,
// and every typed value is a quoted literal (SqlDialect::textLiteral) or a formatted number. A
// condition never ends the statement or adds another, and its brackets balance. Callers
// must still splice it inside their own parentheses, "... where (filter) and (" + condition
// + ")", so that an OR inside it cannot widen their own filter; a window that uses the
// condition as its whole WHERE clause needs no more.

namespace PubQuery {

// The choices of the in-cell drop-downs; saved rows are checked against them.
const QStringList &leftBrackets();  // "(" .. "((((("
const QStringList &rightBrackets(); // ")" .. ")))))"
const QStringList &conditions();    // "=", "LIKE", "<>", ">", "<", ">=", "<="
const QStringList &logics();        // "", "AND", "OR", "XOR"
const QStringList &sortOrders();    // "升序", "降序"

// The six cells of one row of the condition grid.
struct ConditionRow
{
    QString Left;
    QString FieldName; // the caption chosen in "字段名称"
    QString Condition;
    QString Value;
    QString Right;
    QString Logic;
};

// The two cells of one row of the sort grid.
struct SortRow
{
    QString FieldName; // the caption
    QString Order;     // "升序" or "降序"
};

struct BuildResult
{
    bool ok = false;
    QString message; // the row message when the rows were refused
    QString condition;
    QString order;
};

// Checks the rows (data rows numbered from 1, in order) and composes the condition and
// the order text for the engine. A refusal carries the first failing check's message.
BuildResult BuildQuery(const TPubFieldList &fields, const QVector<ConditionRow> &rows,
                       const QVector<SortRow> &sorts, const SqlDialect &dialect);

} // namespace PubQuery
