#pragma once

#include "Connection.h"
#include "FieldKeys.h"

#include <QColor>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

// What tells one records window from another: captions, module name, table, fields, root
// texts, keys, exit question, log rows, code proposal, query, print title and date. The
// frame (RecordBook for the data and its statements, TRecordsForm for the window and its
// field boxes) only iterates it, so another records window is another instance of it.

// One column of the window's column lists; field type 0 text, 1 number, 2 date.
struct RecordsColumn
{
    QString caption;
    QString field;
    int type = 0;
};

// One box of the field panel, in panel and tab order.
struct RecordsField
{
    enum Role
    {
        Code,    // the key: enabled in add mode only; first of an insert, the update's key
        Name,    // the name the tree shows; emptied by "增加"
        Cleared, // emptied by "增加"
        Kept,    // kept by "增加"
        Shown,   // read-only, filled by the window, never written
        Choice,  // a drop-down list of `items`, the window's own
    };
    QString objectName{};
    QString label{};  // the label of its row; empty: beside the box before it
    QString column{}; // the table's column; empty: neither shown nor written by the frame
    int maxLength = 0;
    Role role = Kept;
    FieldKeys::Enter enter = FieldKeys::Enter::Next; // Action: the window's fieldAction()
    QStringList items{};
};

struct RecordsTable
{
    enum class Proposal
    {
        SameLength, // code + 1 padded to the code's length; "001" when empty
        FourDigits, // code + 1 padded to 4 digits; none after 9999
    };
    enum class PrintDate
    {
        Server,     // the server's date, "yyyy-MM-dd"
        Workstation // the workstation's date in its short date format
    };

    QString className{};    // object name of the window
    QString caption{};      // window caption
    QString moduleName{};   // query, options, print and registry key
    QString logModule{};    // module of the operation-log rows
    QString openLog{};      // log content when the window is first shown
    QString closeLog{};     // log content when it closes (empty: none)
    QString treeHeading{};  // heading over the tree
    QString fieldHeading{}; // heading over the fields
    QString root{};         // root node of the full tree
    QString queryRoot{};    // root node of a query result
    QString nodeSeparator = QStringLiteral(" ");

    // The statements come from these (RecordBook); every value is a bound "?".
    QString codeField{}; // key column, e.g. f_clbm
    QString nameField{}; // name column, e.g. f_clmc
    QString table{};     // the records' table
    QString listAll{};   // the full tree; empty: every row of the table
    QString selectOne{}; // one record by its code; empty: every column of the table
    // Whether a code exists already (checked before an insert); empty: selectOne finds it.
    std::function<bool(Connection &, const QString &)> codeExists{};

    // Refusal of an update, asked inside the update's transaction with the record's code and
    // the written values by column: the text why it may not be saved, empty when it may.
    std::function<QString(Connection &, const QString &, const QVariantMap &)> updateRefusal{};

    QVector<RecordsField> fields{}; // the field panel; its columns are what a save writes
    QString fieldNote{};            // red note under the fields; empty: none

    QVector<RecordsColumn> columns{}; // column lists, in order

    // Keys of the window (Qt key codes), handled whatever control has the focus.
    QSet<int> keys{};
    QString exitQuestion{}; // empty: Esc and "退出" close without asking
    QString exitCaption{};
    Proposal proposal = Proposal::SameLength;
    bool query = true;              // F5 and "查询" run the query dialog
    bool refreshClearsQuery = true; // refresh forgets the query condition and order
    // The query's statement: querySelect + " where (" + condition + ")" + queryGroup, then
    // the order; an empty querySelect selects every column of the table. Its nodes read
    // trimmed code + queryNodeSeparator + trimmed name.
    QString querySelect{};
    QString queryGroup{};
    QString queryNodeSeparator = QStringLiteral(" ");

    QString printTitle{};
    PrintDate printDate = PrintDate::Server;
    // The full edition of the report window, initialised with reportMode; otherwise the
    // second edition (its maker line on every page).
    bool fullReport = false;
    int reportMode = 1;

    QStringList helpLines{};
};

// The function keys of the materials, material-types and permission-codes windows.
QSet<int> recordsKeysFull();

// One head or foot line of a printed list.
struct RecordsPrintLine
{
    QString text;
    QString fontFamily;
    int pointSize = 10;
    bool bold = false;
    bool underline = false;
    QColor color = Qt::black;
    int align = 0; // 0 left, 1 right, 2 centre
    int topSpace = 0;
    int lrSpace = 0;
};

// The list a records window hands to the report window: head and foot lines and the data
// grid (row 0 the captions, one fixed row, width 0 for a column hidden in the options).
struct RecordsPrint
{
    QString moduleName;
    bool lastShowTotal = false;
    bool fullReport = false; // the full edition, Initialize(reportMode)
    int reportMode = 1;
    QVector<RecordsPrintLine> heads;
    QVector<RecordsPrintLine> foots;
    QStringList captions;
    QVector<int> widths;
    QVector<QStringList> rows; // data rows; at least one (empty when nothing matched)

    // Captions of the columns that print (width above 0).
    QStringList visibleCaptions() const;
};

// A list with the records windows' head and foot lines: the title in 宋体 20 point, bold,
// underlined, red, centred; "打印日期:" + the date text right-aligned; "共%P页 第%p页"
// centred at the foot.
RecordsPrint recordsPrintFrame(const QString &moduleName, const QString &title,
                               const QString &dateText);
