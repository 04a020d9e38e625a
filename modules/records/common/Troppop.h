#pragma once

#include <QBrush>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include "Ropwin.h"

// The help-notice component a records window carries (as RopWin1): its brush, font, lines,
// close time and position are set on the window; Execute shows them in a fresh TRopInst.
class TRopWin : public QObject
{
    Q_OBJECT
public:
    explicit TRopWin(QObject *owner = nullptr);
    ~TRopWin() override;

    QBrush Brush = QBrush(Qt::white);
    QFont Font;
    QStringList Lines;
    int TimeClose = 0; // milliseconds; 0 or less: never closes by itself
    int xPos = 0;      // screen x of the left edge; 0: centred
    int yPos = 0;      // screen y of the top edge; 0: centred

    // Shows the notice modally until a key, a click or the close time ends it. With no
    // lines only the box "The Lines is empty" is shown.
    void Execute();

    // The notice while one is shown.
    TRopInst *instance() const { return m_inst; }

private:
    QPointer<TRopInst> m_inst;
};
