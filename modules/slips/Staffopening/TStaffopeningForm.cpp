/*
 * Builds the staff opening-balance window by giving the shared slip frame the staff-opening kind.
 */
#include "TStaffopeningForm.h"

TStaffopeningForm::TStaffopeningForm(Connection &conn, const QString &operatorCode, QWidget *parent)
    : TSlipForm(SlipKind::staffOpening(), conn, operatorCode, parent)
{
}
