/*
 * Shows the help notice by copying this component's brush, font, lines, position and close time
 * into a fresh TRopInst, sizing it to its text and running it modally.
 */
#include "Troppop.h"

#include "Messages.h"
#include "Modal.h"
#include "Ropwin.h"

#include <memory>

TRopWin::TRopWin(QObject *owner) : QObject(owner) {}

TRopWin::~TRopWin() = default;

void TRopWin::Execute()
{
    if (Lines.isEmpty()) {
        Messages::messageBox(QStringLiteral("The Lines is empty"), QStringLiteral("Error"),
                             Messages::MbOk);
        return;
    }
    // A fresh notice per showing, freed however the showing ends.
    auto inst = std::make_unique<TRopInst>();
    m_inst = inst.get();
    inst->setFont(Font);
    inst->Brush = Brush;
    inst->Lines = Lines;
    inst->xPos = xPos;
    inst->yPos = yPos;
    inst->TimeClose = TimeClose;
    try {
        inst->FitToText();
        Modal::exec(*inst);
    } catch (...) {
        // Cleared before rethrowing, so instance() never points at the notice being freed.
        m_inst = nullptr;
        throw;
    }
    m_inst = nullptr;
}
