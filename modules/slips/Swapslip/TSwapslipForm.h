#pragma once

#include "SlipForm.h"

// The requisition-and-return window: one entry writes a return slip and a requisition
// slip of the same lines in one transaction. The slip window frame with the pair kind.
class TSwapslipForm : public TSlipForm
{
    Q_OBJECT
public:
    TSwapslipForm(Connection &conn, const QString &operatorCode, QWidget *parent = nullptr);
};
