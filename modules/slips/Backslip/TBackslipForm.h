#pragma once

#include "SlipForm.h"

// The return-slip window: a staff member hands materials back, each line qualified or
// not. The slip window frame with the return kind.
class TBackslipForm : public TSlipForm
{
    Q_OBJECT
public:
    TBackslipForm(Connection &conn, const QString &operatorCode, QWidget *parent = nullptr);
};
