/*
 * Builds the slip window by handing TSlipForm the SlipKind::work() kind, passing connection,
 * operator and parent through unchanged.
 */
#include "TWorkslipForm.h"

TWorkslipForm::TWorkslipForm(Connection &conn, const QString &operatorCode, QWidget *parent)
    : TSlipForm(SlipKind::work(), conn, operatorCode, parent)
{
}
