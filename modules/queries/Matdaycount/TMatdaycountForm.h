#pragma once

#include "QueryForm.h"

// "材料日数量合计查询": material quantities per material and process step, day by day, on the
// query-window template.
class TMatdaycountForm : public TQueryForm
{
    Q_OBJECT
public:
    TMatdaycountForm(Connection &conn, const QString &operatorCode, QWidget *parent = nullptr)
        : TQueryForm(table(), conn, operatorCode, parent)
    {
    }

    static const QueryTable &table();
};
