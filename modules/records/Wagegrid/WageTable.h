#pragma once

#include "Connection.h"

#include <QString>
#include <QVector>

// One pair of process step and material with its piece wage, as the wage table lists it.
// The step columns are empty for a material listed while no step exists.
struct WagePair
{
    QString stepCode;
    QString stepName;
    QString materialCode;
    QString materialName;
    double wage = 0;
};

// One row as the window hands it back for saving: the wage as the cell holds it.
struct WageEntry
{
    QString stepCode;
    QString materialCode;
    QString wage;
};

// The wage table tbda_wagegrid: every step paired with every material, read at once and
// stored whole in one transaction. Plain logic on a borrowed connection.
class WageTable
{
public:
    explicit WageTable(Connection &conn) : m_conn(conn) {}

    // Every material paired with every step, ordered by step code; a pair without a stored
    // wage reads 0.
    QVector<WagePair> load();

    // Replaces the stored table by the entries with a step code, in one transaction.
    // Answers false, with the stored table as it was, when an entry's wage is not a valid
    // amount or a statement fails.
    bool save(const QVector<WageEntry> &entries);

private:
    Connection &m_conn;
};
