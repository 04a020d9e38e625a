/*
 * Uses the shared totals table for daily staff quantities.
 */
#include "TStaffdaycountForm.h"

#include "TotalsTable.h"

const QueryTable &TStaffdaycountForm::table()
{
    return totalsWindowTable(TotalsWindow::StaffDayCount);
}
