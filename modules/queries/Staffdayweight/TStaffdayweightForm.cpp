/*
 * Uses the shared totals table for daily staff weights.
 */
#include "TStaffdayweightForm.h"

#include "TotalsTable.h"

const QueryTable &TStaffdayweightForm::table()
{
    return totalsWindowTable(TotalsWindow::StaffDayWeight);
}
