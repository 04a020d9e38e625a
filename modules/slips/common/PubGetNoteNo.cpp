/*
 * A frameless dialog that asks for a slip number as a head and a serial, and joins the two into
 * one text. The caller sets the head and whether it may be edited before showing. Each showing
 * clears the result, enables the head and colours it, and puts the focus in the serial. OK needs a
 * serial and a seven-character head; it then stores the head, a dash and the serial zero-padded to
 * seven characters, and accepts. Cancel, the close button and Esc reject, leaving the result
 * empty.
 */
#include "PubGetNoteNo.h"

#include "FieldKeys.h"
#include "Messages.h"
#include "ScreenFit.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Shared by both edits: the serial gets it once here, while the head gets it on each showing with
// a text colour that tells whether it is editable.
const char *greenFrame = "border: 1px solid green;";
}

TFrmPubGetNoteNo::TFrmPubGetNoteNo(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("FrmPubGetNoteNo"));
    setWindowTitle(QStringLiteral("请输入单据号"));
    setFixedSize(272, 128);
    setFont(QFont(QStringLiteral("宋体"), 9));
    setStyleSheet(QStringLiteral("TFrmPubGetNoteNo { background: white; }"));

    auto *title = new QFrame(this);
    title->setObjectName(QStringLiteral("FlatTitlebar1"));
    title->setStyleSheet(QStringLiteral("#FlatTitlebar1 { background: green; }"));
    title->setFixedHeight(25);
    auto *label1 = new QLabel(QStringLiteral("请输入单据号"), title);
    label1->setObjectName(QStringLiteral("Label1"));
    QFont titleFont(QStringLiteral("宋体"));
    titleFont.setPixelSize(16);
    label1->setFont(titleFont);
    label1->setStyleSheet(QStringLiteral("color: white;"));
    BtnClose = new QPushButton(QStringLiteral("×"), title);
    BtnClose->setObjectName(QStringLiteral("BtnClose"));
    BtnClose->setFixedSize(17, 17);
    BtnClose->setFlat(true);
    BtnClose->setAutoDefault(false);
    BtnClose->setFocusPolicy(Qt::NoFocus);
    BtnClose->setStyleSheet(
        QStringLiteral("background: green; color: white; border: 1px solid white;"));
    auto *titleRow = new QHBoxLayout(title);
    titleRow->setContentsMargins(6, 0, 4, 0);
    titleRow->addWidget(label1);
    titleRow->addStretch();
    titleRow->addWidget(BtnClose);

    auto *panel2 = new QFrame(this);
    panel2->setObjectName(QStringLiteral("FlatPanel2"));
    panel2->setStyleSheet(QStringLiteral("#FlatPanel2 { border: 1px solid green; }"));
    auto *panel1 = new QFrame(panel2);
    panel1->setObjectName(QStringLiteral("FlatPanel1"));
    panel1->setStyleSheet(QStringLiteral("#FlatPanel1 { border: 1px solid green; }"));
    auto *label2 = new QLabel(QStringLiteral("单据号："), panel1);
    label2->setObjectName(QStringLiteral("Label2"));
    EdtHead = new QLineEdit(panel1);
    EdtHead->setObjectName(QStringLiteral("EdtHead"));
    // At most seven, and OK refuses fewer, so a head passes only with exactly seven characters.
    EdtHead->setMaxLength(7);
    auto *lblHead = new QLabel(QStringLiteral("-"), panel1);
    lblHead->setObjectName(QStringLiteral("LblHead"));
    EdtNo = new QLineEdit(panel1);
    EdtNo->setObjectName(QStringLiteral("EdtNo"));
    // At most seven, so the padding in BtnOkClick brings every accepted serial to exactly seven
    // characters.
    EdtNo->setMaxLength(7);
    EdtNo->setStyleSheet(QString::fromLatin1(greenFrame));
    auto *numberRow = new QHBoxLayout(panel1);
    numberRow->setContentsMargins(6, 4, 6, 4);
    numberRow->addWidget(label2);
    numberRow->addWidget(EdtHead, 1);
    numberRow->addWidget(lblHead);
    numberRow->addWidget(EdtNo, 1);

    const QString buttonStyle = QStringLiteral(
        "background: white; color: green; border: 1px solid green; padding: 2px 8px;");
    BtnOk = new QPushButton(QStringLiteral("确定(&O)"), panel2);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnCancel = new QPushButton(QStringLiteral("取消(&C)"), panel2);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    for (QPushButton *b : {BtnOk, BtnCancel}) {
        b->setAutoDefault(false);
        b->setStyleSheet(buttonStyle);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancel);
    auto *inner = new QVBoxLayout(panel2);
    inner->setContentsMargins(6, 6, 6, 6);
    inner->addWidget(panel1);
    inner->addLayout(buttons);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(title);
    outer->addWidget(panel2, 1);

    // Enter runs OK from every control; Esc is the dialog's own rejection, which leaves
    // the result empty as "取消" does.
    auto *keys = new FieldKeys(this);
    for (QWidget *field : std::initializer_list<QWidget *>{EdtHead, EdtNo, BtnOk, BtnCancel})
        keys->add(
            field, FieldKeys::Enter::Action, [this] { BtnOkClick(); }, false);

    connect(BtnOk, &QPushButton::clicked, this, &TFrmPubGetNoteNo::BtnOkClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TFrmPubGetNoteNo::BtnCancelClick);
    connect(BtnClose, &QPushButton::clicked, this, &TFrmPubGetNoteNo::BtnCloseClick);
}

void TFrmPubGetNoteNo::SetHead(const QString &head)
{
    EdtHead->setText(head);
}

void TFrmPubGetNoteNo::SetHeadEditable(bool editable)
{
    // Stored only; it takes effect at the next showing, when showEvent enables or disables the
    // head.
    m_headEditable = editable;
}

void TFrmPubGetNoteNo::showEvent(QShowEvent *event)
{
    // Cleared on every showing, so a dialog reused for another number never returns the previous
    // result when it is closed without OK.
    m_result.clear();
    EdtHead->setEnabled(m_headEditable);
    EdtHead->setStyleSheet(
        QString::fromLatin1(greenFrame) +
        (m_headEditable ? QStringLiteral("color: navy;") : QStringLiteral("color: green;")));
    // The serial is what is normally typed; the head usually comes from SetHead.
    EdtNo->setFocus();
    QDialog::showEvent(event);
    // Centred on the screen, not on the window that asks.
    ScreenFit::centre(this);
}

void TFrmPubGetNoteNo::BtnOkClick()
{
    const QString serial = EdtNo->text();
    if (serial.isEmpty()) {
        Messages::showMessage(QStringLiteral("请输入单据号！"), this);
        EdtNo->setFocus();
        return;
    }
    // Checked after the serial, so a missing serial is reported first; the focus stays where it
    // is, since the head may be disabled.
    if (EdtHead->text().size() < 7) {
        Messages::showMessage(QStringLiteral("单据前段设置错误！"), this);
        return;
    }
    // For example, head "ABC1234" and serial "56" give "ABC1234-0000056"; a seven-character serial
    // gets no zeros, and qMax keeps the fill from going below zero.
    m_result = EdtHead->text() + '-' + QString(qMax(0, 7 - int(serial.size())), '0') + serial;
    accept();
}

void TFrmPubGetNoteNo::BtnCancelClick()
{
    m_result.clear();
    reject();
}

void TFrmPubGetNoteNo::BtnCloseClick()
{
    reject(); // the result is still the empty text set on showing
}
