#pragma once

#include "SlipForm.h"

// The staff opening-balance window: what one staff member holds at the start of the
// period, added to the staff month totals' opening columns.
class TStaffopeningForm : public TSlipForm
{
    Q_OBJECT
public:
    TStaffopeningForm(Connection &conn, const QString &operatorCode, QWidget *parent = nullptr);
};
