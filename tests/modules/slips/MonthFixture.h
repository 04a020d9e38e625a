#pragma once

#include "Connection.h"
#include "SlipBook.h"
#include "TestDb.h"

#include <QDate>

// A month for the month-end tests, on the slip tests' master data: loss rates, piece rates
// and the bonus rate of the settlement, and a month of every kind of slip.
namespace MonthFixture {

// G1 loses a fixed 2%, G2 by type (5% for L1); M1 at G1 pays 10 a piece, M3 at G2 pays 4;
// 5 per gram below plan. Seeds the slip fixture's master data first.
void seedRates(Connection &c);

// Both openings and one approved slip of every kind (S01: opening 10 g of L1, draws 30 g,
// returns 20 g of L1 and draws 8 g of L2 that S02 returns); a slip approved, withdrawn and
// deleted leaves its zero rows behind.
void fillMonth(Connection &c);

// Saves a new slip as operator 0001; a refusal throws.
QString saveNew(SlipBook &book, Slip s, bool approve);

// Stands the clock of record (every connection, both engines) on `day` while it lives;
// the clock it found comes back after.
class ClockOn
{
public:
    ClockOn(Connection &c, const QDate &day);
    ~ClockOn();
    ClockOn(const ClockOn &) = delete;
    ClockOn &operator=(const ClockOn &) = delete;

private:
    int m_before;
};

// The last day of the current period.
QDate periodEnd(Connection &c);

// S03 returns M1 and then M2 on one slip: the weight goes under L2, the planned loss is
// reckoned under L1, so S03/L1 is a settlement row without a staff weight month row.
void fillSplitType(Connection &c);

// A database of one engine with the rates seeded and, unless `filled` is false, the month
// filled: what every month-end test starts from. The clock stands on the period's last day,
// the first on which it may close; the slips of the month are dated that day, the one
// approved, withdrawn and deleted leaving its zero staff weight row there.
struct Month
{
    explicit Month(const QString &engine, bool filled = true);
    TestDatabase db;
    Connection &c;
    ClockOn clock;
};

} // namespace MonthFixture
