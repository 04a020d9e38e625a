#pragma once

#include "QueryForm.h"

// "员工计划损耗查询": planned loss: each return slip's weight times the loss rate of its first
// line's step, on the query-window template.
class TStafflossplanForm : public TQueryForm
{
    Q_OBJECT
public:
    TStafflossplanForm(Connection &conn, const QString &operatorCode, QWidget *parent = nullptr)
        : TQueryForm(table(), conn, operatorCode, parent)
    {
    }

    static const QueryTable &table();
};
