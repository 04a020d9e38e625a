#pragma once

#include "Library.h"

#include <QMainWindow>
#include <QVector>

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;
class TFrmLoginSystem;

// The client's main window: menu, toolbar, status bar and the MDI area that hosts the
// module windows of the plug-ins. It owns the connection and the loaded plug-ins for the
// whole run and lets them go, in that order reversed, when it is destroyed.
class TFrmMain : public QMainWindow
{
    Q_OBJECT
public:
    // A module command: its menu entry, plug-in file and window class.
    struct Module
    {
        QString entry;
        QString file;
        QString formClass;
    };
    static const QVector<Module> &moduleTable();

    explicit TFrmMain(QWidget *parent = nullptr);
    ~TFrmMain() override;

    QMdiArea *MdiArea;
    QToolBar *ToolBar1;
    TFrmLoginSystem *FrmLoginSystem;

    // Status panels 0 to 5.
    QString panelText(int panel) const;
    void setPanelText(int panel, const QString &text);
    // The action of a menu entry or toolbar button by its object name.
    QAction *action(const QString &objectName) const;

    // Connects MainConnection from the server settings and fills the status bar.
    void ConnectServer();
    // The common guard of the module commands: open connection and a logged-in operator.
    bool CheckOperator();
    // A module command: guard, then the window of the plug-in.
    void RunModule(const QString &file, const QString &formClass);
    void OpenModule(const QString &fileName, const QString &formClass);
    void RegisterDll(const QString &formClass, Library::Handle handle);
    // The open module window whose class name equals formClass without regard to case.
    QWidget *findModuleWindow(const QString &formClass) const;

public slots:
    void MnuBeginOprateClick();
    void MnuEndOprateClick();
    void MnuServerConfigClick();
    void MnuDisConnectionClick();
    void MnuConectionClick();
    void MnuChangePasswordClick();
    void MnuXtcsszClick();
    void MnuQuitClick();
    void MnuCascadeClick();
    void MnuTileClick();
    void MnuArrangeClick();
    void MnuHelpTopicsClick();
    void MnuAboutClick();
    // F1: the help page of the focused module window, or the contents.
    void ShowWindowHelp();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Reads the accounting period again into the status bar, so that another workstation's
    // close or reopen shows. A failed read raises, as the command's own reads would.
    void ReadPeriod();
    void buildMenu();
    void buildToolBar();
    void buildStatusBar();
    void fillWindowMenu();
    void closeModuleWindows();
    void maintenanceGesture();
    void unloadPlugins();
    // The module window holding the focus, else the active one.
    QWidget *focusedModuleWindow() const;

    QVector<QLabel *> m_panels;
    QMenu *m_windowMenu = nullptr;
    QVector<QAction *> m_windowActions;
    bool m_shown = false;
};
