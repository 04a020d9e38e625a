#pragma once

#include "SlipForm.h"

// The stock-in-slip window: an operator books materials into the storeroom. The slip
// window frame with the stock-in kind.
class TStockslipForm : public TSlipForm
{
    Q_OBJECT
public:
    TStockslipForm(Connection &conn, const QString &operatorCode, QWidget *parent = nullptr);
};
