#pragma once

#include "SlipForm.h"

// The requisition-slip window: a staff member draws materials for a process step. The
// slip window frame with the requisition kind.
class TDrawslipForm : public TSlipForm
{
    Q_OBJECT
public:
    TDrawslipForm(Connection &conn, const QString &operatorCode, QWidget *parent = nullptr);
};
