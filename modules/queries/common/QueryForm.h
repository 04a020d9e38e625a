#pragma once

#include "QueryBuild.h"
#include "QueryPrint.h"

#include <QMap>
#include <QWidget>
#include <functional>

class QAction;
class QDateEdit;
class QFrame;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimeEdit;
class QToolBar;
class QToolButton;
class TKvStringGrid;

// The query window every statistics and detail window shares: toolbars, the date range or
// period, the simple-condition panel or the query-conditions dialog, grouping options, the
// result grid with its totals row, column options and printing. What differs between
// windows comes from the QueryTable; the statements from QueryBuild. The window deletes
// itself when closed; no query runs when it opens.
class TQueryForm : public QWidget
{
    Q_OBJECT
public:
    TQueryForm(const QueryTable &table, Connection &conn, const QString &operatorCode,
               QWidget *parent = nullptr);

    // Where a result goes to be previewed (preview true) or printed, for `owner`; when unset,
    // the report window TFrmPrint.
    static std::function<void(const QueryPrint &, bool, QWidget *)> &reportWindow();

    // Routines of the window.
    void InitFields();
    void AddFieldRec(const QString &Caption, const QString &FieldName, int FieldType,
                     const QString &Format, int SumFlag, const QString &OncePer = QString());
    void RunQuery();
    void SetColFormats();
    void ShowTotals();
    static double TextToFloat(const QString &text) { return QueryBuild::TextToFloat(text); }
    void FitColumns();
    // Puts "合计" into the totals row's first shown column without a sum.
    void placeTotalsLabel();
    void SetQueryMode(int Mode);
    void PrintGrid(bool Preview);
    // The print table of the shown result (what PrintGrid hands over).
    QueryPrint printTable();

    // Commands.
    void TbSubQueryClick();
    void TbSimpClick();
    void TbCompClick();
    void TbOptionClick();
    void TbColWidthClick() { FitColumns(); }
    void TbPreviewClick() { PrintGrid(true); }
    void TbPrintClick() { PrintGrid(false); }
    void TbClearClick();
    void TbExitClick();
    void BtnClbmClick();
    void BtnGxbmClick();
    void BtnYgbmClick();
    void BtnLxbmClick();

    const QVector<TFieldRec> &Fields() const { return m_fields; }
    const QString &FromText() const { return m_fromText; }
    int QueryMode() const { return m_queryMode; }
    const QueryTable &table() const { return m_table; }
    // The request the controls hold now.
    QueryRequest request() const;
    // A simple-condition box by its name (EdtDjh, EdtClbm, ...), or null.
    QLineEdit *edit(const QString &box) const { return m_edits.value(box); }

    // Controls, named as the design names them.
    QToolBar *ToolbarMain = nullptr;
    QToolButton *TbSubQuery = nullptr;
    QAction *TbSimp = nullptr, *TbComp = nullptr, *TbOption = nullptr, *TbColWidth = nullptr,
            *TbRefresh = nullptr, *TbPreview = nullptr, *TbPrint = nullptr, *TbClear = nullptr,
            *TbHelp = nullptr, *TbExit = nullptr;
    QToolBar *ToolbarDate = nullptr;
    QDateEdit *DtDate1 = nullptr, *DtDate2 = nullptr, *DtDate = nullptr;
    QTimeEdit *DtTime1 = nullptr, *DtTime2 = nullptr;
    QToolBar *ToolbarSum = nullptr;
    QRadioButton *RdoSum[4] = {};
    QFrame *PnlSimp = nullptr;
    QFrame *PnlResult = nullptr;
    TKvStringGrid *Grid = nullptr;
    TKvStringGrid *GridPrint = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void FormShow();

private:
    void buildToolbars();
    void buildSimplePanel();
    void buildGrid();
    QAction *addButton(const char *name, const QString &caption, const QString &hint = {});
    // Runs a command; a failure goes to the default error box and changes nothing shown.
    void guarded(const std::function<void()> &command);
    void fillGrid(QueryBuild::GridResult &result);

    const QueryTable &m_table;
    Connection &m_conn;
    QString m_operatorCode;
    QVector<TFieldRec> m_fields;
    QString m_fromText;
    int m_queryMode = 0;
    bool m_shown = false;
    QMap<QString, QLineEdit *> m_edits;
    QStringList m_readTotals; // summed while the last result was read, for ShowTotals
};
