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
    void TbPreviewClick() { PrintGrid(true); }
    void TbPrintClick() { PrintGrid(false); }
    void BtnClbmClick();
    void BtnGxbmClick();
    // Shows the pairs whose material code and step code begin with the filter texts
    // (letter case aside); wages typed into the rows shown so far are kept.
    void ApplyFilter();
    // Enter in a filter box: the filter applied, the keyboard in the first wage cell.
    void FilterEntered();
    // The shown rows through the report window: preview (true) or direct print.
    void PrintGrid(bool preview);

protected:
    void showEvent(QShowEvent *event) override;
    void FormShow();

private:
    // One pair as the window holds it: the wage as its cell shows it.
    struct Row
    {
        QString stepCode, stepName, materialCode, materialName, wage;
    };

    void loadGrid();
    // Takes the wages of the shown rows (the one being typed included) into m_rows.
    void takeTyped();

    Connection &m_conn;
    QString m_operatorCode;
    WageTable m_table;
    bool m_shown = false;
    QVector<Row> m_rows;   // every pair, in the order loaded
    QVector<int> m_listed; // grid row r shows m_rows[m_listed[r - 1]]

public:
    // Controls, named as the design names them.
    QToolBar *ToolBar;
    QAction *TbSave, *TbOption, *TbColWidth, *TbRefresh, *TbPreview, *TbPrint, *TbHelp, *TbExit;
    QLineEdit *EdtClbm, *EdtGxbm;
    QPushButton *BtnClbm, *BtnGxbm;
    TKvStringGrid *Grid, *GridPrint;
};
