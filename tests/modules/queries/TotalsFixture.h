#pragma once

#include "Connection.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

// Return slips of two periods approved through the slip logic, opening balances, loss rates
// and piece rates: the data the totals, wages and planned-loss windows are tested on. The
// master data are the slip tests' (materials M1 and M3 of type L1, M2 of L2; steps G1, G2;
// staff S01, S02; operator 0001), plus step G3. Loss methods: G1 fixed rate 0.02, G2 by
// material type (L1 0.05, no rate for L2), G3 actual loss. Piece rates: M1/G1 1.5, M3/G1 2.
namespace TotalsFixture {

struct Line
{
    QString material, step;
    double quantity;
    bool qualified = true;
};
struct ReturnSlip
{
    QString period, date, staff;
    double weight;
    QVector<Line> lines;
    bool approved = true;   // approved when saved
    bool withdrawn = false; // approved, then the approval withdrawn
};

// The slips, in the order they are saved.
const QVector<ReturnSlip> &slips();
// Opening balances: table -> (key joined by "/" -> amount), the key after the period, e.g.
// openings()["tbhj_matmonthcount"]["202612/M1/G1"].
const QMap<QString, QMap<QString, double>> &openings();
// The material type of a material.
QString typeOf(const QString &material);

// Seeds the master data, rates, openings and slips (approving through SlipBook). Leaves the
// accounting period at 202612.
void seed(Connection &conn);

// The expected day rows of a daily window, recomputed from slips() and openings():
// "period/date/key..." -> {opening, movement, closing}. A withdrawn slip leaves its rows
// with no movement.
struct DayRow
{
    double opening = 0, movement = 0, closing = 0;
};
QMap<QString, DayRow> expectedDays(const QString &window);

} // namespace TotalsFixture

class QDialog;
class TQueryForm;
struct QueryTable;

namespace TotalsFixture {

// The ten windows by plug-in name: Matdaycount, ..., Staffpay, Stafflossplan.
QStringList windowNames();
TQueryForm *makeWindow(const QString &name, Connection &conn, const QString &operatorCode);
// The table a window is built from.
const QueryTable &table(const QString &name);

} // namespace TotalsFixture
