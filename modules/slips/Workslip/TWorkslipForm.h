#pragma once

#include "SlipForm.h"

// The processing-slip window: materials go into a process step and come out of it, each
// line with quantity, weight and nature. The slip window frame with the processing kind.
class TWorkslipForm : public TSlipForm
{
    Q_OBJECT
public:
    TWorkslipForm(Connection &conn, const QString &operatorCode, QWidget *parent = nullptr);
};
