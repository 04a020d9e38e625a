#pragma once

#include "QueryForm.h"

// "员工日重量合计查询": staff weights per staff member and material type, day by day, on the
// query-window template.
class TStaffdayweightForm : public TQueryForm
{
    Q_OBJECT
public:
    TStaffdayweightForm(Connection &conn, const QString &operatorCode, QWidget *parent = nullptr)
        : TQueryForm(table(), conn, operatorCode, parent)
    {
    }

    static const QueryTable &table();
};
