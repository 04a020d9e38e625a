/*
 * The slip window frame bound to the return kind, adding nothing else.
 */
#include "TBackslipForm.h"

TBackslipForm::TBackslipForm(Connection &conn, const QString &operatorCode, QWidget *parent)
    : TSlipForm(SlipKind::back(), conn, operatorCode, parent)
{
}
