#pragma once

// What the client's tests share: server settings pointing at a test database, staff rows,
// and driving the client's modal windows through the hooks.

#include "Application.h"
#include "Messages.h"
#include "Modal.h"
#include "Password.h"
#include "PubUnitModule.h"
#include "Registry.h"
#include "TFrmMain.h"
#include "TestDb.h"
#include "UntPublic.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

namespace ShellFixture {

inline void writeServerConfig(const ServerConfig &c)
{
    Registry reg(QString::fromLatin1(ServerConfigKey));
    reg.writeString("ServerName", c.ServerName);
    reg.writeString("DatabaseName", c.DatabaseName);
    reg.writeString("LoginName", c.LoginName);
    reg.writeString("LoginPass", c.LoginPass);
    reg.writeInteger("RequireTls", c.RequireTls ? 1 : 0);
}

inline void clearSettings()
{
    QFile::remove(Registry(QString::fromLatin1(ServerConfigKey)).filePath());
}

// The parameters a working database has.
inline void completeParams(Connection &c)
{
    c.execute("insert into tbsysmsg(f_csmc,f_csz) values (?,?)",
              {"DW_DWMC", QStringLiteral("测试单位")});
    c.execute("insert into tbsysmsg(f_csmc,f_csz) values (?,?)", {"JB_KPDH", "AAA"});
}

inline void addStaff(Connection &c, const QString &code, const QString &name,
                     const QString &password, int type)
{
    c.execute("insert into tbzyda(f_zybm,f_zymc,f_zykl,f_zylx) values (?,?,?,?)",
              {code, name, Password::hash(password), type});
}

// Runs `command` with every modal window answered by `handler`.
inline int withDialogs(const std::function<int(QDialog *)> &handler,
                       const std::function<void()> &command)
{
    ModalHook hook(handler);
    command();
    return hook.shown;
}

// Fills and confirms the login window; cancels it when it stays open (a refused login).
inline int loginHandler(QDialog *d, const QString &code, const QString &password)
{
    d->findChild<QComboBox *>("CmbGh")->setEditText(code);
    d->findChild<QLineEdit *>("EdtKl")->setText(password);
    d->findChild<QPushButton *>("BtnOk")->click();
    if (d->result() != QDialog::Accepted)
        d->findChild<QPushButton *>("BtnCancel")->click();
    return d->result();
}

// A main window connected to `db` with the complete parameters.
inline void connectMain(TFrmMain &frm)
{
    withDialogs([](QDialog *d) { return d->result(); }, [&] { frm.ConnectServer(); });
}

// The client as the user starts it: the main window shown, which connects to the
// configured database once it is up.
inline void showMain(TFrmMain &frm)
{
    withDialogs([](QDialog *d) { return d->result(); },
                [&] {
                    frm.show();
                    QCoreApplication::processEvents();
                });
}

// Module windows of the test plug-in that exist now, from what it reported.
inline int liveModuleWindows()
{
    const QStringList log = qApp->property("testModuleLog").toStringList();
    return int(log.filter(QRegularExpression("^open ")).size() -
               log.filter(QRegularExpression("^close ")).size());
}

inline void loginAs(TFrmMain &frm, const QString &code, const QString &password)
{
    withDialogs([&](QDialog *d) { return loginHandler(d, code, password); },
                [&] { frm.MnuBeginOprateClick(); });
}

} // namespace ShellFixture

// The client's application object, so that exceptions end in the default error box as
// they do in the program. Settings and data go to a folder of this run alone, so test
// programs running side by side never share a settings file.
#define QUENDAL_SHELL_TEST_MAIN(TestClass)                                                         \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        QTemporaryDir home_;                                                                       \
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home_.filePath("config")));                   \
        qputenv("XDG_DATA_HOME", QFile::encodeName(home_.filePath("data")));                       \
        Application app(argc, argv);                                                               \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                   \
        TestClass tc;                                                                              \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }
