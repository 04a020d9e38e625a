#pragma once

#include <QMargins>
#include <QRect>

class QWidget;

// Places top-level windows so that they fit the available area of their screen (the screen
// less panels and task bars) together with their frame: the title bar stays on the screen,
// where it can be taken and dragged.
namespace ScreenFit {

// The client rectangle of a window whose frame fills `available`.
QRect filling(const QRect &available, const QMargins &frame);
// The client rectangle `client` made to fit `available` with its frame: made smaller where
// it is too large, then moved in as little as needed.
QRect fitting(const QRect &client, const QRect &available, const QMargins &frame);

// A window over the whole available area of its screen, frame included.
void fill(QWidget *window);
// A window kept inside the available area of its screen, frame included.
void fit(QWidget *window);
// A dialog put in the middle of the available area of its screen.
void centre(QWidget *dialog);

} // namespace ScreenFit
