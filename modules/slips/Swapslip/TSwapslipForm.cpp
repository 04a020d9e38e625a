/*
 * Builds the requisition-and-return window; beyond passing the swap kind to the slip frame, the
 * constructor adds nothing.
 */
#include "TSwapslipForm.h"

TSwapslipForm::TSwapslipForm(Connection &conn, const QString &operatorCode, QWidget *parent)
    : TSlipForm(SlipKind::swap(), conn, operatorCode, parent)
{
}
