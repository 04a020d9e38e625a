#pragma once

#include <QList>
#include <QPair>
#include <QString>

class QDialog;
class QLineEdit;
class QPushButton;
class QWidget;

// The frame the system's small dialogs share: labelled fields in rows (in `columns`
// pairs per row) over a right-aligned row of buttons, at a fixed size.
namespace DialogFrame {

QLineEdit *field(QDialog *dialog, const char *objectName);
QPushButton *button(QDialog *dialog, const QString &text, const char *objectName);
void lay(QDialog *dialog, const QList<QPair<QString, QWidget *>> &rows,
         const QList<QPushButton *> &buttons, int columns = 1);

} // namespace DialogFrame
