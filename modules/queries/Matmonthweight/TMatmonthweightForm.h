#pragma once

#include "QueryForm.h"

// "材料月重量合计查询": storeroom weights per material type in one period, on the query-window
// template.
class TMatmonthweightForm : public TQueryForm
{
    Q_OBJECT
public:
    TMatmonthweightForm(Connection &conn, const QString &operatorCode, QWidget *parent = nullptr)
        : TQueryForm(table(), conn, operatorCode, parent)
    {
    }

    static const QueryTable &table();
};
