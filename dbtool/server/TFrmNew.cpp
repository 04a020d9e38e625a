/*
 * The create window: the name, folder and starting size boxes in the shared grid, a folder picker
 * beside the path box, and keyboard moves through the boxes. Pressing "确定" checks the input with
 * DatabaseCreator::checkInput, connects with the window's login, then creates the database, each
 * reported line going to the memo through addLine. A failed check or connection leaves the window
 * as it was, so the user can correct the input and press again. Once creation has begun, "确定"
 * stays disabled even when it throws.
 */
#include "TFrmNew.h"

#include "FieldKeys.h"
#include "Messages.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

TFrmNew::TFrmNew(const ServerLogin &login, QWidget *parent)
    : ToolDialog(login, "TFrmNew", QStringLiteral("创建数据库"), parent)
{
    EdtDatabase = edit("EdtDatabase");
    // The client looks for its embedded databases in the per-user data folder.
    EdtPath = edit("EdtPath", Connection::dataFolder());
    // The size box is only checked: create receives just the name and the path.
    EdtSize = edit("EdtSize", QStringLiteral("100"));
    Btntree = pickButton("Btntree");

    fields->addWidget(new QLabel(QStringLiteral("数据库名称："), this), 0, 0);
    fields->addWidget(EdtDatabase, 0, 1, 1, 2);
    fields->addWidget(new QLabel(QStringLiteral("数据库路径："), this), 1, 0);
    fields->addWidget(EdtPath, 1, 1);
    fields->addWidget(Btntree, 1, 2);
    fields->addWidget(new QLabel(QStringLiteral("数据库起始容量："), this), 2, 0);
    fields->addWidget(EdtSize, 2, 1);
    fields->addWidget(new QLabel(QStringLiteral("MB"), this), 2, 2);
    // false: no progress bar, so PrbProgress stays null and beginWork skips it.
    finishLayout(false, 380);

    // Btntree is not in the Tab chain, because pickButton gives it no focus.
    setTabOrder(EdtDatabase, EdtPath);
    setTabOrder(EdtPath, EdtSize);
    setTabOrder(EdtSize, BtnOk);
    setTabOrder(BtnOk, BtnCancel);
    // Enter and Down move on, Up back; Enter in the last field creates.
    auto *keys = new FieldKeys(this);
    keys->add(EdtDatabase);
    keys->add(EdtPath);
    // Enter in the size box takes the same path as a click. It is guarded, so once a run has
    // disabled "确定" it does nothing.
    keys->add(EdtSize, FieldKeys::Enter::Action, [this] {
        if (BtnOk->isEnabled())
            BtnOkClick();
    });

    connect(BtnOk, &QPushButton::clicked, this, &TFrmNew::BtnOkClick);
    connect(Btntree, &QToolButton::clicked, this, &TFrmNew::BtntreeClick);
}

void TFrmNew::BtntreeClick()
{
    pickFolder(EdtPath);
}

void TFrmNew::BtnOkClick()
{
    const QString database = EdtDatabase->text();
    const QString path = EdtPath->text();
    const QString message =
        DatabaseCreator::checkInput(database, path, EdtSize->text(), m_login.embedded());
    if (!message.isEmpty()) {
        Messages::showMessage(message, this);
        return;
    }

    DatabaseCreator creator(m_login);
    try {
        creator.connect();
    } catch (const DbError &e) {
        Messages::showError(e.message(), this);
        return;
    }

    // One attempt per window: a second one needs the window closed and opened again.
    beginWork();
    try {
        // An error here leaves "确定" disabled, unlike a failed check or connection above.
        creator.create(database, path, [this](const QString &line) { addLine(line); });
    } catch (const DbError &e) {
        Messages::showError(e.message(), this);
    }
}
