#pragma once

#include "PubField.h"
#include "PubQueryScheme.h"

#include <QDialog>
#include <QVector>

class Connection;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QSplitter;
class QTabWidget;
class QToolBar;
class TKvStringGrid;

// The query-conditions dialog "查询": the user fills a condition grid, a sort grid and a
// tick list of the window's columns, and the dialog composes a condition and an order text
// (PubQuery::BuildQuery) that the calling window splices into its statement. Conditions,
// sort rows and ticks can be saved as named schemes per module (PubQueryScheme.h).
//
// The calling window creates it for one use: SetConnection, SetModuleName (its title),
// AddField once per column in column order, Modal::exec, then GetCondition: empty means
// the user left without a query and the caller does nothing; otherwise it takes
// GetCondition and GetOrder (possibly empty) and frees the dialog.
//
// The condition is safe to splice (see PubQueryBuild.h) but may hold OR: a query window
// appends it as " and (" + condition + ")" after its own filter, and " order by " + order
// when the order is not empty; a records window may use it as its whole WHERE clause.
class TFrmPubQuery : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmPubQuery(QWidget *owner = nullptr);
    ~TFrmPubQuery() override;

    void SetConnection(Connection &conn) { m_conn = &conn; }
    void SetModuleName(const QString &Name) { m_moduleName = Name; }
    const QString &ModuleName() const { return m_moduleName; }
    // Appends a column: a choice of both grids and an unticked item of the option list.
    void AddField(const QString &Caption, const QString &FieldName, int FieldType);
    const TPubFieldList &Fields() const { return m_fields; }
    // Position of the first column with this caption, or -1.
    int FindField(const QString &Caption) const { return ::FindField(m_fields, Caption); }

    QString GetCondition() const { return m_condition; }
    QString GetOrder() const { return m_order; }

    // Checks the condition rows and composes both texts; a refused row is reported.
    bool BuildQuery();
    // Writes the option ticks as the module's column options; refuses when none is ticked.
    bool SaveOptions();

    // The rows of the grids and the ticks, as a scheme.
    PubQuery::Scheme CurrentScheme() const;

    // Left: the saved schemes.
    QLabel *LblWay = nullptr;
    QListWidget *LvWay = nullptr;
    QSplitter *Splitter = nullptr;
    // Right: toolbar, check box and the three tabs.
    QToolBar *ToolBar = nullptr;
    QAction *TbQuery = nullptr;
    QAction *TbSave = nullptr;
    QAction *TbRead = nullptr;
    QAction *TbDelete = nullptr;
    QAction *TbView = nullptr;
    QAction *TbExit = nullptr;
    QCheckBox *ChkOption = nullptr;
    QTabWidget *PageControl = nullptr;
    QWidget *TabCon = nullptr;
    QWidget *TabSort = nullptr;
    QWidget *TabOption = nullptr;
    QAction *TbConClear = nullptr;
    QAction *TbConDelete = nullptr;
    QAction *TbSortClear = nullptr;
    QAction *TbSortDelete = nullptr;
    QAction *TbExecute = nullptr;
    QAction *TbSelectAll = nullptr;
    QAction *TbSelectNone = nullptr;
    QAction *TbStyle = nullptr;
    TKvStringGrid *GridCon = nullptr;
    TKvStringGrid *GridSort = nullptr;
    QListWidget *LvOption = nullptr;
    // In-cell editors, hidden until used.
    QComboBox *CmbLeft = nullptr;
    QComboBox *CmbField = nullptr;
    QComboBox *CmbCondition = nullptr;
    QLineEdit *EdtValue = nullptr;
    QComboBox *CmbRight = nullptr;
    QComboBox *CmbLogic = nullptr;
    QComboBox *CmbCaption = nullptr;
    QComboBox *CmbSort = nullptr;

    // Every way of closing passes here: the view style and the check box are written.
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void FormShow();
    void FormClose();
    // Answers true when the form took the key.
    bool FormKeyDown(int key, Qt::KeyboardModifiers shift);

    void ShowConditionEditor();
    void ShowSortEditor();
    // Hides the grid's editors and shows the one of the current cell over it.
    void ShowEditor(TKvStringGrid *grid, const QVector<QWidget *> &editors);
    void HideConditionEditors();
    void HideSortEditors();
    void ConditionChosen(QComboBox *combo, int index);
    void SortChosen(QComboBox *combo, int index);
    void ValueEdited(const QString &text);

    void RunQuery();
    void SaveWay();
    void ReadWay();
    void DeleteWay();
    void ClearGrid(TKvStringGrid *grid);
    void DeleteGridRow(TKvStringGrid *grid);
    void ResetGrid(TKvStringGrid *grid);
    void ShowEditorOf(TKvStringGrid *grid);
    QString SelectedWay() const;

    Connection *m_conn = nullptr;
    QString m_moduleName;
    TPubFieldList m_fields;
    QString m_condition;
    QString m_order;
    QVector<QWidget *> m_conEditors;  // by condition grid column
    QVector<QWidget *> m_sortEditors; // by sort grid column
    bool m_quiet = false;             // grid changes by the program show no editor
};
