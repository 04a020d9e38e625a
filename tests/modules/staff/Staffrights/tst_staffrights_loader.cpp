#include "ShellFixture.h"

#include <QAction>
#include <QComboBox>
#include <QTreeWidget>

using namespace ShellFixture;

// The staff window through the client: only system administrators reach it, and the
// passwords it stores are the ones the client's login checks.
class TstStaffrightsLoader : public QObject
{
    Q_OBJECT

    // Fills the staff dialog through its named controls and confirms it.
    static int staffDialog(QDialog *d, const QString &code, const QString &password,
                           QString *shownPassword = nullptr)
    {
        auto *code_ = d->findChild<QLineEdit *>("EdtZybm");
        auto *password_ = d->findChild<QLineEdit *>("EdtZykl");
        if (shownPassword)
            *shownPassword = password_->text();
        if (code_->isEnabled())
            code_->setText(code);
        d->findChild<QLineEdit *>("EdtZymc")->setText(QStringLiteral("新员工"));
        d->findChild<QComboBox *>("CmbZylx")->setCurrentIndex(1);
        if (!password.isNull()) {
            password_->setText(password);
            password_->setModified(true);
        }
        d->findChild<QPushButton *>("BtnOk")->click();
        return d->result();
    }

    static QTreeWidgetItem *member(QWidget *form, const QString &code)
    {
        QTreeWidgetItemIterator it(form->findChild<QTreeWidget *>("TvZy"));
        for (; *it; ++it)
            if ((*it)->text(0).startsWith(code + ' '))
                return *it;
        return nullptr;
    }

private slots:
    void init() { clearSettings(); }

    void onlyAdministrators_data() { TestDatabase::addEngineRows(); }
    void onlyAdministrators()
    {
        QUENDAL_ENGINE(e);
        TestDatabase db(e);
        completeParams(db.conn());
        addStaff(db.conn(), "A01", QStringLiteral("张三"), "pw", 1);
        writeServerConfig(db.config());
        MessageHook messages;
        TFrmMain frm;
        showMain(frm);
        QVERIFY(MainConnectionOpen());

        // An operator of type 1 is refused, and no window opens.
        loginAs(frm, "A01", "pw");
        QCOMPARE(OperatorCode, QStringLiteral("A01"));
        frm.action("MnuStaffrights")->trigger();
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("只有系统管理员才能使用本模块！")});
        QVERIFY(!frm.findModuleWindow("TStaffrightsForm"));
        frm.MnuEndOprateClick();

        // The administrator reaches the window and adds a member with a password.
        messages.clear();
        loginAs(frm, "0000", "");
        frm.action("MnuStaffrights")->trigger();
        QWidget *form = frm.findModuleWindow("TStaffrightsForm");
        QVERIFY(form);
        QCOMPARE(QString::fromLatin1(form->metaObject()->className()),
                 QStringLiteral("TStaffrightsform"));
        QVERIFY(messages.messages.isEmpty());
        withDialogs([](QDialog *d) { return staffDialog(d, "C01", "secret"); },
                    [&] { form->findChild<QAction *>("TbAdd")->trigger(); });
        QVERIFY(member(form, "C01"));
        QVERIFY(CheckLogin(*MainConnection, "C01", "secret").found);

        // The edit dialog shows no password; confirming it unchanged keeps it.
        auto *tree = form->findChild<QTreeWidget *>("TvZy");
        tree->setCurrentItem(member(form, "C01"));
        QString shown = "?";
        withDialogs([&](QDialog *d) { return staffDialog(d, "", QString(), &shown); },
                    [&] { form->findChild<QAction *>("TbEdit")->trigger(); });
        QCOMPARE(shown, QString());
        QVERIFY(CheckLogin(*MainConnection, "C01", "secret").found);

        // The new member logs in with the password through the client's login.
        frm.MnuEndOprateClick();
        QTRY_VERIFY(!frm.findModuleWindow("TStaffrightsForm"));
        loginAs(frm, "C01", "wrong");
        QCOMPARE(OperatorCode, QString());
        messages.clear();
        loginAs(frm, "C01", "secret");
        QCOMPARE(OperatorCode, QStringLiteral("C01"));
        frm.MnuEndOprateClick();

        // Cleared, the password is an empty field.
        loginAs(frm, "0000", "");
        frm.action("MnuStaffrights")->trigger();
        form = frm.findModuleWindow("TStaffrightsForm");
        QVERIFY(form);
        form->findChild<QTreeWidget *>("TvZy")->setCurrentItem(member(form, "C01"));
        QVERIFY(member(form, "C01"));
        form->findChild<QAction *>("MnuClear")->trigger();
        frm.MnuEndOprateClick();
        loginAs(frm, "C01", "");
        QCOMPARE(OperatorCode, QStringLiteral("C01"));
    }
};

QUENDAL_SHELL_TEST_MAIN(TstStaffrightsLoader)
#include "tst_staffrights_loader.moc"
