/*
 * Builds the storeroom opening-balance window by giving the shared slip frame the store-opening
 * kind.
 */
#include "TStoreopeningForm.h"

TStoreopeningForm::TStoreopeningForm(Connection &conn, const QString &operatorCode, QWidget *parent)
    : TSlipForm(SlipKind::storeOpening(), conn, operatorCode, parent)
{
}
