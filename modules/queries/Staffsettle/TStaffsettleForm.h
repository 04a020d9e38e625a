#pragma once

#include "QueryForm.h"

// "员工工资结算查询": the settlement of a closed period, one row per staff member and material
// type (wages and planned loss per type) with the staff member's totals of the close beside
// them (weights, actual loss, loss above plan, bonus or penalty, wage paid), on the
// query-window template.
class TStaffsettleForm : public TQueryForm
{
    Q_OBJECT
public:
    TStaffsettleForm(Connection &conn, const QString &operatorCode, QWidget *parent = nullptr)
        : TQueryForm(table(), conn, operatorCode, parent)
    {
    }

    static const QueryTable &table();
};
