#pragma once

#include "Connection.h"

#include <QString>
#include <QStringList>
#include <QVector>

// The database schema: the 32 tables in creation order, their columns and keys. The
// same table gives the text widths that writes are checked against.
namespace Schema {

enum class Type
{
    Varchar,
    NVarchar,
    Int,
    Float,
    DateTime
};

struct Column
{
    QString name;
    Type type;
    int width = 0;        // varchar: GBK bytes; nvarchar: characters
    QString defaultValue; // SQL literal, empty for none
    bool code = false;    // compared without regard to letter case
};

struct Table
{
    QString name;
    QVector<Column> columns;
    QString keyName; // empty: no primary key
    QStringList keyColumns;
    // A secondary index: the day totals carry one on their key columns then the date, so
    // the balance of a day (all earlier days of its key in the period) is a range read.
    QString indexName; // empty: none
    QStringList indexColumns;
};

// All tables in the order the creation script makes them.
const QVector<Table> &tables();
const Table *findTable(const QString &name);

// The widths of every text column, for Connection::setColumnWidths.
ColumnWidths columnWidths();
// Gives the connection the width table; every writer's connection gets it.
void attach(Connection &conn);

// The CREATE TABLE text of one table for the connection's engine.
QString createStatement(const Table &table, Engine engine);

// The CREATE INDEX text of a table's secondary index; empty when it has none.
QString indexStatement(const Table &table);

// Creates every table and the three seed rows in one transaction: the periods JB_QYNY
// and JB_DQNY as the server's current "YYYYMM", and the administrator "0000". On any
// failure nothing is left behind and DbError is raised.
void createTables(Connection &conn);

// Brings a database made by an earlier build up to this one, in one transaction: adds to
// each existing table the columns the schema has gained since, with their defaults. Answers
// them as "table.column"; nothing when the database is current. Raises DbError on failure.
QStringList upgrade(Connection &conn);

} // namespace Schema
