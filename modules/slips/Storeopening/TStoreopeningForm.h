#pragma once

#include "SlipForm.h"

// The storeroom opening-balance window: what the storeroom holds at the start of the
// period, added to the material month totals' opening columns.
class TStoreopeningForm : public TSlipForm
{
    Q_OBJECT
public:
    TStoreopeningForm(Connection &conn, const QString &operatorCode, QWidget *parent = nullptr);
};
