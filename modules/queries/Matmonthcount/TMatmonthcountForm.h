#pragma once

#include "QueryForm.h"

// "材料月数量合计查询": material quantities per material and process step in one period, on the
// query-window template.
class TMatmonthcountForm : public TQueryForm
{
    Q_OBJECT
public:
    TMatmonthcountForm(Connection &conn, const QString &operatorCode, QWidget *parent = nullptr)
        : TQueryForm(table(), conn, operatorCode, parent)
    {
    }

    static const QueryTable &table();
};
