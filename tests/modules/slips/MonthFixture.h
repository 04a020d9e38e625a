#pragma once

#include "Connection.h"
#include "SlipBook.h"
#include "TestDb.h"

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

// A database of one engine with the rates seeded and, unless `filled` is false, the month
// filled: what every month-end test starts from.
struct Month
{
    explicit Month(const QString &engine, bool filled = true);
    TestDatabase db;
    Connection &c;
};

} // namespace MonthFixture
