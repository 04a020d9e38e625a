/*
 * Builds the stock-in slip window by giving the shared slip frame the stock kind.
 */
#include "TStockslipForm.h"

TStockslipForm::TStockslipForm(Connection &conn, const QString &operatorCode, QWidget *parent)
    : TSlipForm(SlipKind::stock(), conn, operatorCode, parent)
{
}
