#pragma once

#include "QueryForm.h"

// "材料日重量合计查询": storeroom weights per material type, day by day, on the query-window
// template.
class TMatdayweightForm : public TQueryForm
{
    Q_OBJECT
public:
    TMatdayweightForm(Connection &conn, const QString &operatorCode, QWidget *parent = nullptr)
        : TQueryForm(table(), conn, operatorCode, parent)
    {
    }

    static const QueryTable &table();
};
