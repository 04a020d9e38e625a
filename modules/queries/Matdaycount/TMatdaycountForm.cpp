/*
 * Uses the shared totals table for daily material quantities.
 */
#include "TMatdaycountForm.h"

#include "TotalsTable.h"

const QueryTable &TMatdaycountForm::table()
{
    return totalsWindowTable(TotalsWindow::MatDayCount);
}
