#include "TStaffmonthweightForm.h"

#include "TotalsTable.h"

const QueryTable &TStaffmonthweightForm::table()
{
    return totalsWindowTable(TotalsWindow::StaffMonthWeight);
}
