#pragma once

#include "RecordsTable.h"

#include <QDate>
#include <QVariantMap>
#include <stdexcept>

// An update the table's own rule refuses (RecordsTable::updateRefusal); nothing was
// written, the text says why.
class RecordRefused : public std::runtime_error
{
public:
    explicit RecordRefused(const QString &text) : std::runtime_error(text.toStdString()) {}
    QString text() const { return QString::fromStdString(what()); }
};

// A record as the tree lists it.
struct RecordNode
{
    QString code;
    QString name;
};

// The data side of a records window, without widgets: list, read, check, insert, update,
// delete, query and the print list, all on the window's RecordsTable. A failing statement
// raises DbError; a value wider than its column raises WidthError before anything runs.
class RecordBook
{
public:
    RecordBook(const RecordsTable &table, Connection &conn) : m_table(table), m_conn(conn) {}

    // Every record, in the server's order.
    QVector<RecordNode> list();
    // The records the condition selects (spliced in parentheses), in `order` when given.
    QVector<RecordNode> query(const QString &condition, const QString &order);
    // The record with this code: its fields by lower-case name; empty when there is none.
    QVariantMap fetch(const QString &code);
    bool exists(const QString &code);
    // Insert: the values of the written columns in field order.
    void insert(const QVariantList &values);
    // Update: the values of the written columns but the code, the code last. Answers false
    // when no row has the code any more (deleted meanwhile at another workstation);
    // RecordRefused when the table's rule refuses it.
    bool update(const QVariantList &values);
    // Answers the number of rows deleted.
    int remove(const QString &code);

    // The list to print: the column lists' fields of every record, or of the query's.
    // `hidden` captions print with width 0.
    RecordsPrint printList(const QString &condition, const QString &order,
                           const QSet<QString> &hidden, const QDate &date);

    // The code proposed by "增加" from the code field's text: "001" when empty, the number
    // + 1 padded with "0" to the text's length (never cut) when it reads as a 64-bit
    // integer, otherwise the text itself.
    static QString proposeCode(const QString &text);
    // The process-step proposal: code + 1 padded to 4 digits; empty for 9999, a code that
    // is no number or no code at all.
    static QString proposeFourDigits(const QString &code);

    // Captions the module's column options hide (value present and not 1).
    static QSet<QString> hiddenColumns(const QString &moduleName, const QStringList &captions);

    // The statements, from the table, its key and the fields' columns.
    static QString listStatement(const RecordsTable &t);
    static QString selectStatement(const RecordsTable &t);
    static QString insertStatement(const RecordsTable &t);
    static QString updateStatement(const RecordsTable &t);
    static QString removeStatement(const RecordsTable &t);
    // Whether a save writes the field; the columns so written, in field order.
    static bool written(const RecordsField &f)
    {
        return !f.column.isEmpty() && f.role != RecordsField::Shown &&
               f.role != RecordsField::Choice;
    }
    static QStringList writtenColumns(const RecordsTable &table);

    const RecordsTable &table() const { return m_table; }
    Connection &conn() { return m_conn; }

private:
    QVector<RecordNode> nodes(const QString &sql);

    const RecordsTable &m_table;
    Connection &m_conn;
};
