#pragma once

#include "QueryTable.h"

// The eight daily and monthly totals windows differ only by what they total (material or
// staff), in what (quantities or weights) and over what (days in a date range, or one
// period). Everything else of their tables follows from those three and the window's own
// class, title and FROM text.
enum class TotalsSubject
{
    Material, // the storeroom: per material and process step, or per material type
    Staff     // per staff member and material, or per staff member and material type
};
enum class TotalsMeasure
{
    Count, // quantities, keyed by material
    Weight // weights, keyed by material type
};
enum class TotalsPeriod
{
    // The day rows of a date range, each with its running balances. The balances stay within
    // the row's period; a key without a month row opens at 0.
    Day,
    Month // the month rows of one period
};

// The columns are 帐期, on a daily window 制单日期, the key columns, then the opening,
// the movements and the closing of the measure. The daily windows total the movements only;
// the monthly ones the balances too. The grouping options are the first key part, the second
// and both (a material weight has only its type).
// The FROM text stays each window's own, written out as the system words it (spacing and the
// case of a table name differ from window to window), rather than composed here.
QueryTable totalsTable(const QString &className, const QString &title, TotalsSubject subject,
                       TotalsMeasure measure, TotalsPeriod period, const QString &fromText);

// The eight windows built on it, in the order of totalsWindowTable's table.
enum class TotalsWindow
{
    MatDayCount,
    MatDayWeight,
    MatMonthCount,
    MatMonthWeight,
    StaffDayCount,
    StaffDayWeight,
    StaffMonthCount,
    StaffMonthWeight,
};

// The table of one of the eight windows, made once.
const QueryTable &totalsWindowTable(TotalsWindow window);
