#pragma once

#include "QueryForm.h"

// "员工日数量合计查询": staff quantities per staff member and material, day by day, on the
// query-window template.
class TStaffdaycountForm : public TQueryForm
{
    Q_OBJECT
public:
    TStaffdaycountForm(Connection &conn, const QString &operatorCode, QWidget *parent = nullptr)
        : TQueryForm(table(), conn, operatorCode, parent)
    {
    }

    static const QueryTable &table();
};
