#pragma once

#include "Slip.h"
#include "Totals.h"

#include <QString>
#include <QStringList>
#include <QVector>

// The running-total changes of one slip, one list per updater in the order they are
// applied; each list is applied in its canonical row order.
struct SlipTotals
{
    TotalsChanges materialQty, staffQty, materialWeight, staffWeight;
};

// A line column that a kind adds after the material (and process-step) columns: its
// visible column, its hidden column and its line-table column.
struct SlipLineColumn
{
    enum Field
    {
        Quantity,
        Weight,
        Qualified, // "合格" / "不合格"
        Nature,    // "投入" / "产出"
        Remark
    };
    enum Format
    {
        Text,
        QuantityDecimals,
        WeightDecimals
    };
    Field field;
    QString caption;     // header of the visible column
    QString tempCaption; // header of the hidden column, e.g. "6材料数量"
    int width;
    Format format;
    QString dbColumn; // line-table column
    // Toggled columns: the default, the other text, and what a space makes of any text
    // that is neither. Empty: the column is typed and taken when the cursor leaves it.
    QStringList toggle;
};

// A value cell of the head grid; its label stands in the column to its left.
struct SlipHeadCell
{
    enum Field
    {
        StaffCode,
        StaffName,
        StepCode,
        StepName,
        Weight,
        Remark,
        Qualified, // "合格" / "不合格" toggled by a space, for every line of the entry
        None       // a cell that exists but means nothing
    };
    int col;
    int row;
    QString label;
    Field field;
    int slip = 0;      // which of the entry's slips the value belongs to; -1: all of them
    int staffType = 2; // staff cells: the type the staff picker offers
};

// What one kind of slip window is: its texts, head, lines, commands, tables and the rule
// that turns an approved slip into running-total changes. The slip logic (SlipBook,
// OpeningBook) and the slip window frame (TSlipForm) only read this table, so another
// kind of slip is another instance of it.
struct SlipKind
{
    // What a save writes: one slip, a return and a requisition slip together, or
    // opening balances.
    enum Family
    {
        Single,
        Pair,
        Opening
    };
    Family family = Single;

    // Window and log texts.
    QString caption;    // window caption
    QString title;      // the large title over the head
    QString dateLabel;  // label before the date (and time) boxes; empty: no dates
    QString note;       // red note at the top left; empty: none
    QString logModule;  // operation-log row written on opening
    QString logContent; //
    bool showTime = false;

    // Number boxes at the right of the head, top to bottom: object name and label. One
    // per slip the entry writes; none for openings.
    struct NumberBox
    {
        QString name;
        QString label;
    };
    QVector<NumberBox> numberBoxes;

    // Commands beyond lines and save: "单号", browsing, "审核" and "删单".
    bool loadable = true;
    bool stepShowMode = true; // "选择工具条" has the process-step show mode
    bool showInfomation = true;

    // The head grid.
    int headRows = 2;
    QVector<SlipHeadCell> headCells; // in the order Enter and Down move through them

    // The lines.
    bool lineSteps = true;               // lines carry a process step
    QVector<int> materialWidths;         // widths of the material (and step) columns
    QVector<SlipLineColumn> lineColumns; // the columns after them
    int stretchColumn = 0;               // visible column that takes the free width

    // Tables and columns (single slips).
    QString masterTable;
    QString lineTable;
    QString dateColumn;   // master: the slip's own date (f_tlrq)
    QString timeColumn;   // master: the time; empty when the kind keeps none
    QString weightColumn; // master: the slip's weight; empty when the kind has none
    QString remarkColumn; // master: the slip's remark

    // Saving.
    QString staffMissing; // refusal when the head's staff code is unknown; empty: no check
    QString question;     // asked before saving
    bool checkPeriod = true;
    // The totals an approved slip moves: its lines' types are filled; withdrawal applies
    // the same changes negated.
    void (*totals)(const Slip &slip, const QString &date, SlipTotals &out) = nullptr;

    // Requisition-and-return: the kinds of the slips one entry writes, in the order of
    // the head's slip numbers (slip index of the head cells).
    QVector<const SlipKind *> members;

    // Openings: failure texts of the quantity and the weight rows, whether a save keeps
    // the head remark, and whether the storeroom's rows are meant (else the staff's).
    QString openingQtyFailure;
    QString openingWeightFailure;
    bool keepRemark = false;
    bool storeroom = false;

    // The line column of a field; -1 when the kind's lines have none.
    int lineColumnOf(SlipLineColumn::Field field) const;
    // First hidden and visible column of the kind's own line columns.
    int firstTempColumn() const { return lineSteps ? 6 : 3; }
    int firstGridColumn() const { return lineSteps ? 4 : 2; }
    // The head cell of a field and slip; null when there is none.
    const SlipHeadCell *headCell(SlipHeadCell::Field field, int slip = 0) const;

    static const SlipKind &back();  // return slips
    static const SlipKind &draw();  // requisition slips
    static const SlipKind &stock(); // stock-in slips
    static const SlipKind &work();  // processing slips
    static const SlipKind &swap();  // requisition and return at once
    static const SlipKind &staffOpening();
    static const SlipKind &storeOpening();
    // Every kind that writes slips of its own.
    static QVector<const SlipKind *> singleKinds();
};
