/*
 * Builds the SQL for a records table from its RecordsTable description, runs it on the borrowed
 * connection, and turns result sets into tree nodes, field maps and print lists. The static
 * builders give the window and the checks the same statement text, and the instance methods pair
 * them with the connection. Insert and update depend on writtenColumns: the caller's value list
 * must follow that column order, and for an update the code goes last to match "where code=?". The
 * file also holds the code proposals and the print frame that records windows share.
 */
#include "RecordBook.h"

#include "ColumnOptions.h"
#include "DateText.h"
#include "PubUnitModule.h"

#include <limits>

// These are Escape and F1 to F9 without F7, which are exactly the keys FormKeyDown maps to toolbar
// commands.
QSet<int> recordsKeysFull()
{
    return {Qt::Key_Escape, Qt::Key_F1, Qt::Key_F2, Qt::Key_F3, Qt::Key_F4,
            Qt::Key_F5,     Qt::Key_F6, Qt::Key_F8, Qt::Key_F9};
}

// A caption with no width entry reads width 0 through value(), so it counts as hidden like a
// zero-width column.
QStringList RecordsPrint::visibleCaptions() const
{
    QStringList shown;
    for (int c = 0; c < captions.size(); ++c)
        if (widths.value(c) > 0)
            shown << captions.at(c);
    return shown;
}

// Two head lines, the title and then the print date, and one foot line; the numbers are the line's
// size, bold, underline, colour and spacing fields in RecordsPrintLine order.
RecordsPrint recordsPrintFrame(const QString &moduleName, const QString &title,
                               const QString &dateText)
{
    RecordsPrint p;
    p.moduleName = moduleName;
    const QString song = QStringLiteral("宋体");
    p.heads << RecordsPrintLine{title, song, 20, true, true, Qt::red, 2, 20, 0};
    p.heads << RecordsPrintLine{
        QStringLiteral("打印日期:") + dateText, song, 10, false, false, Qt::black, 1, 5, 0};
    p.foots << RecordsPrintLine{
        QStringLiteral("共%P页 第%p页"), song, 10, false, false, Qt::black, 2, 10, 0};
    return p;
}

// Reads each row's code and name through the table's codeField and nameField names, so every
// statement passed here must return those columns; rows keep the server's order.
QVector<RecordNode> RecordBook::nodes(const QString &sql)
{
    QVector<RecordNode> result;
    Dataset ds = m_conn.query(sql);
    while (!ds.eof()) {
        result << RecordNode{ds.asString(m_table.codeField), ds.asString(m_table.nameField)};
        ds.next();
    }
    return result;
}

// Field order is kept, which is the order insertValues and updateValues produce, so values and
// columns line up.
QStringList RecordBook::writtenColumns(const RecordsTable &table)
{
    QStringList columns;
    for (const RecordsField &f : table.fields)
        if (written(f))
            columns << f.column;
    return columns;
}

QString RecordBook::listStatement(const RecordsTable &t)
{
    // A non-empty listAll replaces the default statement whole.
    return t.listAll.isEmpty() ? QStringLiteral("select * from ") + t.table : t.listAll;
}

QString RecordBook::selectStatement(const RecordsTable &t)
{
    // The default binds the code as its only parameter; a custom selectOne must take the same
    // single parameter.
    return t.selectOne.isEmpty()
               ? QStringLiteral("select * from ") + t.table + QStringLiteral(" where ") +
                     t.codeField + QStringLiteral("=?")
               : t.selectOne;
}

QString RecordBook::insertStatement(const RecordsTable &t)
{
    // Example: written columns code,name,memo give "insert into T (code,name,memo) values
    // (?,?,?)", one placeholder per column.
    const QStringList columns = writtenColumns(t);
    return QStringLiteral("insert into %1 (%2) values (%3)")
        .arg(t.table, columns.join(QLatin1Char(',')),
             QStringList(QVector<QString>(columns.size(), QStringLiteral("?")))
                 .join(QLatin1Char(',')));
}

QString RecordBook::updateStatement(const RecordsTable &t)
{
    // The key column is left out of the set list and bound in the where clause, so code,name,memo
    // give "update T set name=?,memo=? where code=?".
    QStringList sets;
    for (const QString &c : writtenColumns(t))
        if (c != t.codeField)
            sets << c + QStringLiteral("=?");
    return QStringLiteral("update %1 set %2 where %3=?")
        .arg(t.table, sets.join(QLatin1Char(',')), t.codeField);
}

QString RecordBook::removeStatement(const RecordsTable &t)
{
    return QStringLiteral("delete from %1 where %2=?").arg(t.table, t.codeField);
}

QVector<RecordNode> RecordBook::list()
{
    return nodes(listStatement(m_table));
}

QVector<RecordNode> RecordBook::query(const QString &condition, const QString &order)
{
    // The condition comes whole from the query dialog; the parentheses keep its OR terms
    // inside it.
    const QString select = m_table.querySelect.isEmpty()
                               ? QStringLiteral("select * from ") + m_table.table
                               : m_table.querySelect;
    // queryGroup is appended directly after the closing parenthesis, so it must carry its own
    // leading space and keyword.
    QString sql =
        select + QStringLiteral(" where (") + condition + QLatin1Char(')') + m_table.queryGroup;
    if (!order.trimmed().isEmpty())
        sql += QStringLiteral(" Order by ") + order;
    return nodes(sql);
}

QVariantMap RecordBook::fetch(const QString &code)
{
    QVariantMap row;
    Dataset ds = m_conn.query(selectStatement(m_table), {code});
    if (ds.isEmpty())
        return row;
    for (int i = 0; i < ds.fieldCount(); ++i)
        row.insert(ds.fieldName(i).toLower(), ds.value(i));
    return row;
}

bool RecordBook::exists(const QString &code)
{
    // A table's codeExists hook, when set, decides on its own; otherwise any row returned by the
    // select counts as existing.
    return m_table.codeExists ? m_table.codeExists(m_conn, code)
                              : !m_conn.query(selectStatement(m_table), {code}).isEmpty();
}

void RecordBook::insert(const QVariantList &values)
{
    m_conn.execute(insertStatement(m_table), values);
}

bool RecordBook::update(const QVariantList &values)
{
    // Without a refusal rule this is a plain update, true when at least one row changed.
    if (!m_table.updateRefusal)
        return m_conn.execute(updateStatement(m_table), values) > 0;
    // This pairs every written column except the code with the values in order, giving the rule a
    // column-to-value map; the code is read from the last value.
    QVariantMap written;
    int i = 0;
    for (const QString &c : writtenColumns(m_table))
        if (c != m_table.codeField && i < values.size())
            written.insert(c, values.at(i++));
    Transaction tran(m_conn);
    const QString refusal = m_table.updateRefusal(m_conn, values.value(values.size() - 1).toString(),
                                                  written);
    // The rule runs inside the transaction before the update statement, so a refusal leaves the
    // update unexecuted and the transaction uncommitted.
    if (!refusal.isEmpty())
        throw RecordRefused(refusal);
    const bool updated = m_conn.execute(updateStatement(m_table), values) > 0;
    tran.commit();
    return updated;
}

int RecordBook::remove(const QString &code)
{
    return m_conn.execute(removeStatement(m_table), {code});
}

RecordsPrint RecordBook::printList(const QString &condition, const QString &order,
                                   const QSet<QString> &hidden, const QDate &date)
{
    // A server date prints as yyyy-MM-dd; any other setting goes through DateText.
    const QString dateText = m_table.printDate == RecordsTable::PrintDate::Server
                                 ? date.toString(QStringLiteral("yyyy-MM-dd"))
                                 : DateText::date(date);
    RecordsPrint p = recordsPrintFrame(m_table.moduleName, m_table.printTitle, dateText);
    p.fullReport = m_table.fullReport;
    p.reportMode = m_table.reportMode;

    QStringList fields;
    for (const RecordsColumn &c : m_table.columns) {
        p.captions << c.caption;
        // Hidden captions get width 0 and every other column gets 100.
        p.widths << (hidden.contains(c.caption) ? 0 : 100);
        fields << c.field;
    }
    QString sql = QStringLiteral("select ") + fields.join(QLatin1Char(',')) +
                  QStringLiteral(" from ") + m_table.table;
    if (!condition.trimmed().isEmpty())
        sql += QStringLiteral(" where (") + condition + QLatin1Char(')');
    if (!order.trimmed().isEmpty())
        sql += QStringLiteral(" order by ") + order;

    Dataset ds = m_conn.query(sql);
    while (!ds.eof()) {
        QStringList row;
        for (int i = 0; i < fields.size(); ++i)
            row << ds.value(i).toString();
        p.rows << row;
        ds.next();
    }
    // When nothing matches, one row of empty cells, one per field, still goes to the report.
    if (p.rows.isEmpty())
        p.rows << QStringList(QVector<QString>(fields.size()));
    return p;
}

QString RecordBook::proposeCode(const QString &text)
{
    // Examples: "007" gives "008", "099" gives "100", "999" gives "1000" (longer, never cut), and
    // "A01" gives "A01" unchanged.
    if (text.isEmpty())
        return QStringLiteral("001");
    bool ok = false;
    const qlonglong n = text.toLongLong(&ok);
    // At the largest 64-bit value, adding 1 would overflow, so the text is returned as it is.
    if (!ok || n == std::numeric_limits<qlonglong>::max())
        return text;
    return QString::number(n + 1).rightJustified(text.size(), QLatin1Char('0'));
}

QString RecordBook::proposeFourDigits(const QString &code)
{
    bool ok = false;
    const qlonglong n = code.toLongLong(&ok);
    // Examples: "0042" gives "0043", "12" gives "0013", and "9999", "", "ab" give an empty string.
    if (code.isEmpty() || !ok || n == 9999)
        return QString();
    return QString::number(n + 1).rightJustified(4, QLatin1Char('0'));
}

QSet<QString> RecordBook::hiddenColumns(const QString &moduleName, const QStringList &captions)
{
    QSet<QString> hidden;
    const ColumnOptions options(moduleName);
    // Each caption is checked against the module's column options; printList receives the result
    // as its hidden set.
    for (const QString &caption : captions)
        if (!options.isShown(caption))
            hidden << caption;
    return hidden;
}
