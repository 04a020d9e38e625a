/*
 * Uses the shared totals table for material quantities per period.
 */
#include "TMatmonthcountForm.h"

#include "TotalsTable.h"

const QueryTable &TMatmonthcountForm::table()
{
    return totalsWindowTable(TotalsWindow::MatMonthCount);
}
