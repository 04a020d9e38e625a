#pragma once

#include "QueryForm.h"

// "员工月重量合计查询": staff weights per staff member and material type in one period, on the
// query-window template.
class TStaffmonthweightForm : public TQueryForm
{
    Q_OBJECT
public:
    TStaffmonthweightForm(Connection &conn, const QString &operatorCode, QWidget *parent = nullptr)
        : TQueryForm(table(), conn, operatorCode, parent)
    {
    }

    static const QueryTable &table();
};
