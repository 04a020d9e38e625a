/*
 * The staff record dialog adds a new member or edits an existing one's name, type and password,
 * and writes the record itself before closing. Prepare must run before the dialog is shown: it
 * stores the connection that BtnOkClick uses and resets the fields, so one instance can be
 * prepared again. BtnOkClick checks the fields, then inserts or updates through StaffBook and
 * accepts only when the write returned. Cancel, Esc and the close box all pass through reject,
 * which empties the code so GetStaff answers 0.
 */
#include "TFrmStaffrights_Add.h"

#include "Connection.h"
#include "DialogFrame.h"
#include "DropDown.h"
#include "FieldKeys.h"
#include "Messages.h"
#include "StaffAccount.h"
#include "StaffBook.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFrmStaffrights_Add::TFrmStaffrights_Add(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmStaffrights_Add"));
    // No system border or caption: a green one-pixel frame on white.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setStyleSheet(
        QStringLiteral("#FrmStaffrights_Add { background: white; border: 1px solid green; }"));

    // Code and name are limited to 15 characters and the password to 20 at typing time.
    EdtZybm = DialogFrame::field(this, "EdtZybm");
    EdtZybm->setMaxLength(15);
    EdtZymc = DialogFrame::field(this, "EdtZymc");
    EdtZymc->setMaxLength(15);
    EdtZykl = DialogFrame::field(this, "EdtZykl");
    EdtZykl->setMaxLength(20);
    EdtZykl->setEchoMode(QLineEdit::Password);
    CmbZylx = new QComboBox(this);
    CmbZylx->setObjectName(QStringLiteral("CmbZylx"));
    // The item index is the staff type, 0 to 2, as GetStaff and the callers read it.
    CmbZylx->addItems({QStringLiteral("0 ---- 系统管理员"), QStringLiteral("1 ---- 系统操作员"),
                       QStringLiteral("2 ---- 普通员工")});
    DropDown::openBelow(CmbZylx);
    BtnOk = DialogFrame::button(this, QStringLiteral("确定(&O)"), "BtnOk");
    BtnCancel = DialogFrame::button(this, QStringLiteral("放弃(&C)"), "BtnCancel");
    DialogFrame::lay(this,
                     {{QStringLiteral("职员编码："), EdtZybm},
                      {QStringLiteral("职员名称："), EdtZymc},
                      {QStringLiteral("职员口令："), EdtZykl},
                      {QStringLiteral("职员类型："), CmbZylx}},
                     {BtnOk, BtnCancel});
    LblTitle = new QLabel(QStringLiteral("职员档案信息"), this);
    LblTitle->setObjectName(QStringLiteral("LblTitle"));
    QFont big = LblTitle->font();
    big.setPixelSize(20);
    LblTitle->setFont(big);
    LblTitle->setAlignment(Qt::AlignCenter);
    // DialogFrame::lay gave the dialog a vertical layout; the title goes above its rows.
    static_cast<QVBoxLayout *>(layout())->insertWidget(0, LblTitle);
    // The designed client area, whatever the fields would need at least.
    layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
    setFixedSize(324, 227);

    auto *keys = new FieldKeys(this);
    keys->add(EdtZybm);
    keys->add(EdtZymc);
    keys->add(EdtZykl);
    // Enter on the type list runs the OK command instead of moving to another field.
    keys->add(CmbZylx, FieldKeys::Enter::Action, [this] { BtnOkClick(); });

    connect(BtnOk, &QPushButton::clicked, this, &TFrmStaffrights_Add::BtnOkClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TFrmStaffrights_Add::BtnCancelClick);
    EdtZybm->setFocus();
}

void TFrmStaffrights_Add::Prepare(bool edit, const QString &code, int type, Connection &conn)
{
    // Kept for BtnOkClick, which dereferences it; the dialog must not be confirmed before Prepare.
    m_conn = &conn;
    m_edit = edit;
    EdtZybm->clear();
    EdtZymc->clear();
    EdtZykl->clear();
    // The edit path writes the password only when isModified is true, so a previous use of the
    // dialog must not leave the flag set.
    EdtZykl->setModified(false);
    if (!edit) {
        // A type outside 0 to 2 from the caller is clamped, so 7 selects item 2.
        CmbZylx->setCurrentIndex(qBound(0, type, 2));
        return;
    }
    // The member with code 0000 keeps its type: its list is disabled.
    CmbZylx->setEnabled(StaffCodeTrimmed(code) != QLatin1String("0000"));
    // The code is the key the update uses, so it cannot be changed while editing.
    EdtZybm->setEnabled(false);
    StaffBook::Member m;
    // When the member is not found the fields stay empty.
    if (StaffBook(conn).read(code, m)) {
        EdtZybm->setText(m.code);
        EdtZymc->setText(m.name);
        CmbZylx->setCurrentIndex(qBound(0, m.type, 2));
    }
    // The stored password stays unseen: the field starts empty and is written only when
    // edited.
    EdtZymc->setFocus();
}

int TFrmStaffrights_Add::GetStaff(QString &code, QString &name, int &type) const
{
    // The raw text is tested; reject clears it, so a cancelled dialog answers 0 here.
    if (EdtZybm->text().isEmpty())
        return 0;
    code = StaffCodeTrimmed(EdtZybm->text());
    name = EdtZymc->text();
    type = CmbZylx->currentIndex();
    return 1;
}

void TFrmStaffrights_Add::BtnOkClick()
{
    if (StaffCodeTrimmed(EdtZybm->text()).isEmpty()) {
        Messages::showMessage(QStringLiteral("职员编码不能为空！"), this);
        EdtZybm->setFocus();
        return;
    }
    if (EdtZymc->text().isEmpty()) {
        Messages::showMessage(QStringLiteral("职员名称不能为空！"), this);
        EdtZymc->setFocus();
        return;
    }
    StaffBook book(*m_conn);
    // The member carries the untrimmed code; StaffBook trims it before each statement.
    const StaffBook::Member m{EdtZybm->text(), EdtZymc->text(), CmbZylx->currentIndex()};
    try {
        if (!m_edit) {
            // Only a new member is checked for a duplicate code; an edit keeps the code it was
            // opened with.
            if (book.codeExists(m.code)) {
                Messages::showMessage(QStringLiteral("职员编码已经存在，请更换再试！"), this);
                EdtZybm->setFocus();
                return;
            }
            book.insert(m, EdtZykl->text());
        } else {
            // The password goes to the update only if the user typed in the field.
            book.update(m, EdtZykl->isModified(), EdtZykl->text());
        }
    } catch (const std::exception &e) {
        // The transaction rolled back: say so and keep the dialog open, so that nothing
        // reports a record that was not written.
        Messages::showError(QString::fromUtf8(e.what()), this);
        return;
    }
    // Reached only after the insert or update returned.
    accept();
}

void TFrmStaffrights_Add::BtnCancelClick()
{
    reject();
}

// Esc and the close box leave as "放弃(&C)" does: with the code emptied, so that GetStaff
// answers 0 and the caller reports nothing.
void TFrmStaffrights_Add::reject()
{
    EdtZybm->clear();
    QDialog::reject();
}
