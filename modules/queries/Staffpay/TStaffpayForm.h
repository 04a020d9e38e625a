#pragma once

#include "QueryForm.h"

// "员工应发工资查询": wages payable: approved qualified returned quantities times the piece rate,
// on the query-window template.
class TStaffpayForm : public TQueryForm
{
    Q_OBJECT
public:
    TStaffpayForm(Connection &conn, const QString &operatorCode, QWidget *parent = nullptr)
        : TQueryForm(table(), conn, operatorCode, parent)
    {
    }

    static const QueryTable &table();
};
