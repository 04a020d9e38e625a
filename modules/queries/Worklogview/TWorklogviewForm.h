#pragma once

#include "QueryForm.h"

// "操作日志": the operation log on the query-window template.
class TWorklogviewForm : public TQueryForm
{
    Q_OBJECT
public:
    TWorklogviewForm(Connection &conn, const QString &operatorCode, QWidget *parent = nullptr)
        : TQueryForm(table(), conn, operatorCode, parent)
    {
    }

    static const QueryTable &table();
};
