#pragma once

#include "WageTable.h"

#include <QWidget>

class Connection;
class QAction;
class QLineEdit;
class QPushButton;
class QToolBar;
class TKvStringGrid;

// The wage table window: one grid row per pair of process step and material, only the
// wage column editable, the whole table stored at once. The window deletes itself when
// closed.
class TWagegridForm : public QWidget
{
    Q_OBJECT
public:
    TWagegridForm(Connection &conn, const QString &operatorCode, QWidget *parent = nullptr);

    void TbSaveClick();
    void TbExitClick();

protected:
    void showEvent(QShowEvent *event) override;
    void FormShow();

private:
    void loadGrid();

    Connection &m_conn;
    QString m_operatorCode;
    WageTable m_table;
    bool m_shown = false;

public:
    // Controls, named as the design names them.
    QToolBar *ToolBar;
    QAction *TbSave, *TbOption, *TbColWidth, *TbRefresh, *TbPreview, *TbPrint, *TbHelp, *TbExit;
    QLineEdit *EdtClbm, *EdtGxbm;
    QPushButton *BtnClbm, *BtnGxbm;
    TKvStringGrid *Grid, *GridPrint;
};
