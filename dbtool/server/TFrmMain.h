#pragma once

#include "DatabaseCreator.h"

#include <QMainWindow>
#include <memory>

class QAction;
class QMdiArea;

// The main window, hidden until a login succeeds. It keeps the login and opens the
// create window with it; closing it in any way ends the program.
class TFrmMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit TFrmMain(QWidget *parent = nullptr);
    ~TFrmMain() override;

    // Takes over the login connection (none on the embedded engine) and the login texts.
    void setLogin(std::unique_ptr<Connection> conn, const ServerLogin &login);
    const ServerLogin &login() const { return m_login; }

    // "创建数据库": the modal create window with the login.
    void createDatabase();
    // "备份数据库" and "恢复数据库": their modal windows with the login.
    void backupDatabase();
    void restoreDatabase();

private:
    QAction *action(const char *name, const QString &text, const QString &hint = {});

    QMdiArea *m_area;
    std::unique_ptr<Connection> m_conn;
    ServerLogin m_login;
};
