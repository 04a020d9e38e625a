/*
 * Uses the shared totals table for daily material weights.
 */
#include "TMatdayweightForm.h"

#include "TotalsTable.h"

const QueryTable &TMatdayweightForm::table()
{
    return totalsWindowTable(TotalsWindow::MatDayWeight);
}
