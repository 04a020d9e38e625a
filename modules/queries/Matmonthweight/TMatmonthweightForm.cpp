/*
 * Uses the shared totals table for material weights per period.
 */
#include "TMatmonthweightForm.h"

#include "TotalsTable.h"

const QueryTable &TMatmonthweightForm::table()
{
    return totalsWindowTable(TotalsWindow::MatMonthWeight);
}
