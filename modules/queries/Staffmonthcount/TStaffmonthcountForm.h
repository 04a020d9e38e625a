#pragma once

#include "QueryForm.h"

// "员工月数量合计查询": staff quantities per staff member and material in one period, on the
// query-window template.
class TStaffmonthcountForm : public TQueryForm
{
    Q_OBJECT
public:
    TStaffmonthcountForm(Connection &conn, const QString &operatorCode, QWidget *parent = nullptr)
        : TQueryForm(table(), conn, operatorCode, parent)
    {
    }

    static const QueryTable &table();
};
