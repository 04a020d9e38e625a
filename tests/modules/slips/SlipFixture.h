#pragma once

#include "Connection.h"
#include "Slip.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>

// The master data the slip tests work on: billing-point code "ABC", the current period
// as the schema seeds it, materials M1 and M3 of type L1 and M2 of type L2, steps G1
// and G2, ordinary staff S01 "张三" and S02 "李四", and operator 0001 "王五".
namespace SlipFixture {

void seed(Connection &conn);

// The head of this period's numbers, e.g. "ABC0301".
QString head(Connection &conn);

// A return slip of staff S01 with the given lines (material, step, quantity).
struct LineSpec
{
    QString material;
    QString step;
    double quantity;
    bool qualified = true;
};
Slip slip(const QVector<LineSpec> &lines, double weight,
          const QString &staff = QStringLiteral("S01"));

// Every amount of every running-total row, keyed by table and row key; a missing row
// reads as zeros when compared through sameTotals.
using Totals = QMap<QString, double>;
Totals totals(Connection &conn);
// Whether two snapshots agree, a row missing in one counting as all zeros.
bool sameTotals(const Totals &a, const Totals &b, bool warn = true);
// One amount: table, column and the row key values after the period, e.g.
// amount(conn, "tbhj_matmonthcount", "f_tlsl", {"M1", "G1"}).
double amount(Connection &conn, const QString &table, const QString &column,
              const QStringList &key);

int count(Connection &conn, const QString &sql, const QVariantList &values = {});

// Runs `body` on `n` workstations at once, each with its own connection and thread.
// Answers each workstation's error text (empty when it succeeded).
QStringList together(const ServerConfig &config, int n,
                     const std::function<void(Connection &, int)> &body);

} // namespace SlipFixture
