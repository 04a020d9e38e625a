/*
 * The slip window frame bound to the requisition kind, adding nothing else.
 */
#include "TDrawslipForm.h"

TDrawslipForm::TDrawslipForm(Connection &conn, const QString &operatorCode, QWidget *parent)
    : TSlipForm(SlipKind::draw(), conn, operatorCode, parent)
{
}
