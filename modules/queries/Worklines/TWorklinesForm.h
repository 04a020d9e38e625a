#pragma once

#include "QueryForm.h"

// "材料加工明细查询": the processing-slip lines on the query-window template.
class TWorklinesForm : public TQueryForm
{
    Q_OBJECT
public:
    TWorklinesForm(Connection &conn, const QString &operatorCode, QWidget *parent = nullptr)
        : TQueryForm(table(), conn, operatorCode, parent)
    {
    }

    static const QueryTable &table();
};
