#pragma once

#include "QueryForm.h"

// "员工领料明细查询": the requisition-slip lines on the query-window template.
class TDrawlinesForm : public TQueryForm
{
    Q_OBJECT
public:
    TDrawlinesForm(Connection &conn, const QString &operatorCode, QWidget *parent = nullptr)
        : TQueryForm(table(), conn, operatorCode, parent)
    {
    }

    static const QueryTable &table();
};
