#pragma once

#include "QueryForm.h"

// "员工退料明细查询": the return-slip lines on the query-window template.
class TBacklinesForm : public TQueryForm
{
    Q_OBJECT
public:
    TBacklinesForm(Connection &conn, const QString &operatorCode, QWidget *parent = nullptr)
        : TQueryForm(table(), conn, operatorCode, parent)
    {
    }

    static const QueryTable &table();
};
