#include "TStaffmonthcountForm.h"

#include "TotalsTable.h"

const QueryTable &TStaffmonthcountForm::table()
{
    return totalsWindowTable(TotalsWindow::StaffMonthCount);
}
