#pragma once

#include "QueryForm.h"

// "材料入库明细查询": the stock-in slip lines on the query-window template.
class TStocklinesForm : public TQueryForm
{
    Q_OBJECT
public:
    TStocklinesForm(Connection &conn, const QString &operatorCode, QWidget *parent = nullptr)
        : TQueryForm(table(), conn, operatorCode, parent)
    {
    }

    static const QueryTable &table();
};
