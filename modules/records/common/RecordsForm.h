#pragma once

#include "RecordBook.h"

#include <QHash>
#include <QWidget>
#include <functional>

class QAction;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QTableWidget;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class TRopWin;

// Previews (true) or prints a list through the report window TFrmPrint; with the test hook
// TRecordsForm::reportWindow() set, the list goes to the hook instead.
void printRecordsList(const RecordsPrint &list, bool preview, QWidget *owner);

// The records window frame the materials, material-types, permission-codes and
// process-step windows share: the tree of records on the left (each node keeps its record's
// code), the fields of the selected record on the right, the toolbar, the function keys,
// add mode with a proposed code, query, column options, print list and help notice. What
// differs comes from the window's RecordsTable and from the few virtual routines below; the
// data work is RecordBook's. The window deletes itself when closed.
class TRecordsForm : public QWidget
{
    Q_OBJECT
public:
    TRecordsForm(const RecordsTable &table, Connection &conn, const QString &operatorCode,
                 QWidget *parent = nullptr);
    ~TRecordsForm() override;

    // Toolbar commands, also reached through the function keys of the table.
    virtual void TbAddClick();
    virtual void TbSaveClick();
    virtual void TbDeleteClick();
    virtual void TbQueryClick();
    virtual void TbRefreshClick();
    virtual void TbOptionClick();
    virtual void TbPreviewClick() { PrintReport(true); }
    virtual void TbPrintClick() { PrintReport(false); }
    virtual void TbHelpClick();
    virtual void TbExitClick();

    // Shows the record of the selected node (also after a delete).
    virtual void TrVwChange();
    // Empties the tree and lists every record under the root.
    virtual void Showtrvw();
    // Appends a column to the column lists.
    void AddToArray(const QString &caption, const QString &field, int type);
    // Saves the fields: an insert in add mode, an update in browse mode. Answers true when
    // the record was written.
    virtual bool SaveDan(bool insert);
    // Builds the print list and hands it to the report window.
    void PrintReport(bool preview);
    // The print list as the report window gets it (the hidden grid Grid is filled from it).
    virtual RecordsPrint printList();

    // Add mode: the code field is enabled.
    bool addMode() const;

    // Node helpers: every node keeps its record's code (the root none).
    QTreeWidgetItem *addNode(QTreeWidgetItem *parent, const QString &code, const QString &text);
    static QString nodeCode(const QTreeWidgetItem *node);
    QTreeWidgetItem *findNode(const QString &code) const;
    QTreeWidgetItem *rootNode() const;
    QString nodeText(const QString &code, const QString &name) const;

    // Takes the print list instead of the report window when set (tests); unset, the list
    // is previewed (true) or printed directly through the report window TFrmPrint.
    static std::function<void(const RecordsPrint &, bool preview, QWidget *owner)> &reportWindow();

    const RecordsTable &table() const { return m_table; }
    // A line-edit box of the table's fields, by object name (null for another name).
    QLineEdit *edit(const QString &objectName) const;
    QString QueryCondition;
    QString QueryOrder;
    QStringList Captions, FieldNames;
    QVector<int> FieldTypes;

    // Controls, named as designed.
    QToolBar *Toolbar = nullptr;
    QAction *TbAdd, *TbSave, *TbDelete, *TbRefresh, *TbQuery, *TbOption, *TbPreview, *TbPrint,
        *TbHelp, *TbExit;
    QFrame *PnlTree = nullptr;
    QLabel *LblTree = nullptr;
    QTreeWidget *TrVw = nullptr;
    QFrame *PnlFields = nullptr;
    QLabel *LblFields = nullptr;
    QTableWidget *Grid = nullptr;
    TRopWin *RopWin1 = nullptr;

protected:
    // The boxes of the table's fields, by object name (null for another name).
    QWidget *box(const QString &objectName) const { return m_boxes.value(objectName); }
    QLineEdit *codeField() const { return m_code; }
    QLineEdit *nameField() const { return m_name; }
    // Fills the boxes that have a column from a record (fields by lower-case name).
    virtual void showFields(const QVariantMap &row);
    // Empties every box.
    virtual void clearFields();
    // Empties what a new record must not inherit (add mode): the name and Cleared boxes.
    void clearForAdd();
    // The value a save writes for a field: its box's text unless the window says otherwise.
    virtual QVariant fieldValue(const RecordsField &field) const;
    // Enter in a field whose table entry asks for an action.
    virtual void fieldAction(const RecordsField &) {}
    // The values of the insert and update statements (the code last for an update).
    QVariantList insertValues() const;
    QVariantList updateValues() const;
    // Checks of the window's own fields after the common ones; false refuses (with a message).
    virtual bool checkFields() { return true; }

    // The field panel's grid, for the window's own controls below the fields.
    QGridLayout *fieldLayout() const { return m_fields; }

    // Builds the tree as at creation and selects its root; each window calls it at the end
    // of its constructor, once its own controls exist.
    void FormCreate();

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;
    virtual void FormShow();
    // Runs a command; an input refusal of the database (an over-wide value) is shown as a
    // message, any other failure goes to the default error box.
    void guarded(const std::function<void()> &command);
    void writeLog(const QString &content);
    // The type of a text in the code field: trailing blanks dropped.
    static QString typedCode(const QString &text);

    // The query-conditions and column-options dialogs.
    virtual bool runQueryDialog(QString &condition, QString &order);
    virtual void runOptionsDialog();

    const RecordsTable &m_table;
    Connection &m_conn;
    QString m_operatorCode;
    RecordBook m_book;

private:
    QAction *addAction(const char *name, const QString &text, const QString &hint);
    // Builds the field panel from the table: a labelled row a field (a field without a
    // label beside the one before it), the note below, the field keys.
    void buildFields();
    void buildTree();
    bool FormKeyDown(int key);

    QGridLayout *m_fields = nullptr;
    QHash<QString, QWidget *> m_boxes;
    QLineEdit *m_code = nullptr;
    QLineEdit *m_name = nullptr;
    bool m_shown = false;
};
