/*
 * Builds the widgets and the layout of the system's small dialogs. field and button create
 * children of the dialog that carry an object name. lay then places label and field pairs in a
 * grid above a button row and sets the dialog's top-level layout.
 */
#include "DialogFrame.h"

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace DialogFrame {

QLineEdit *field(QDialog *dialog, const char *objectName)
{
    auto *e = new QLineEdit(dialog);
    e->setObjectName(QString::fromLatin1(objectName));
    return e;
}

QPushButton *button(QDialog *dialog, const QString &text, const char *objectName)
{
    auto *b = new QPushButton(text, dialog);
    b->setObjectName(QString::fromLatin1(objectName));
    return b;
}

void lay(QDialog *dialog, const QList<QPair<QString, QWidget *>> &rows,
         const QList<QPushButton *> &buttons, int columns)
{
    auto *grid = new QGridLayout;
    for (int i = 0; i < rows.size(); ++i) {
        // Item i goes to grid row i / columns and to the column pair starting at (i % columns) *
        // 2; with columns 2, item 3 lands in row 1, its label in column 2 and its field in column
        // 3.
        grid->addWidget(new QLabel(rows.at(i).first, dialog), i / columns, (i % columns) * 2);
        grid->addWidget(rows.at(i).second, i / columns, (i % columns) * 2 + 1);
    }
    auto *row = new QHBoxLayout;
    // The stretch ahead of the buttons pushes them to the right edge.
    row->addStretch();
    for (QPushButton *b : buttons)
        row->addWidget(b);
    auto *layout = new QVBoxLayout(dialog);
    layout->addLayout(grid);
    layout->addLayout(row);
    // SetFixedSize holds the dialog at its layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

} // namespace DialogFrame
