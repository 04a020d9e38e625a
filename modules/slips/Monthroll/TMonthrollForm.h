#pragma once

#include "Connection.h"
#include "MonthClose.h"

#include <QPoint>
#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class ReportGrid;
class TKvStringGrid;

// "结转下月": the month end of the current period. Shows the period and the next one, the
// weigh-in and settlement grid (the weighed weight and the bonus or penalty typed), what
// stands in the way of closing, and closes or reopens through MonthClose. The window
// deletes itself when closed.
class TMonthrollForm : public QWidget
{
    Q_OBJECT
public:
    TMonthrollForm(Connection &conn, const QString &operatorCode, QWidget *parent = nullptr);

    // Where the grid goes to be previewed (preview true) or printed; when unset, the report
    // window TFrmPrint.
    static std::function<void(const ReportGrid &, bool, QWidget *)> &reportWindow();

    // Commands.
    void BtnCheckClick();
    void BtnCloseClick();
    void BtnReopenClick();
    // Stores the rate per gram typed in EdtJfdj; the proposed bonuses follow it.
    void BtnRateClick();
    void BtnPreviewClick() { PrintGrid(true); }
    void BtnPrintClick() { PrintGrid(false); }
    void PrintGrid(bool preview);
    // Reads the period and the rows again.
    void Refresh();

    // Grid columns.
    enum Column
    {
        ColStaff,
        ColStaffName,
        ColType,
        ColTypeName,
        ColOpening,
        ColDrawn,
        ColReturned,
        ColBooks,
        ColWeighed, // typed
        ColActual,
        ColPlanned,
        ColAbove,
        ColBonus, // typed
        ColWages,
        ColPaid,
        ColumnCount
    };

    // Texts of the window.
    static QString title();
    static QString confirmCloseText(const QString &period, const QString &next);
    // Added to the confirmation on the period's last day.
    static QString lastDayText(const QString &next);
    static QString confirmReopenText(const QString &period);
    static QString serverBackupText();
    static QString backupText(const QString &file);
    static QString closedText(const QString &next);
    static QString reopenedText(const QString &period);
    static QString checkPassedText();
    static QString decimalsText(const QString &staff, const QString &type, int decimals);
    // Rows ("staff/type") whose weigh-in, kept by a reopened close, was proposed from the
    // books again because the books have changed since.
    static QString reproposedText(const QStringList &rows);

    // Controls, by name.
    QLabel *LblPeriod = nullptr;
    QLabel *LblNext = nullptr;
    QLineEdit *EdtJfdj = nullptr; // the bonus or penalty per gram below plan
    QPushButton *BtnRate = nullptr;
    QLabel *LblReproposed = nullptr; // shown when some rows were proposed from the books again
    QPushButton *BtnCheck = nullptr, *BtnClose = nullptr, *BtnReopen = nullptr,
                *BtnPreview = nullptr, *BtnPrint = nullptr, *BtnExit = nullptr;
    TKvStringGrid *Grid = nullptr;      // weigh-in and settlement, a totals row last
    TKvStringGrid *GridCheck = nullptr; // differing totals, shown when there are any

protected:
    void showEvent(QShowEvent *event) override;

private:
    void guarded(const std::function<void()> &command);
    void showRow(int row, const SettlementRow &r, int typedCol = -1);
    void showTotals();
    void showDifferences(const MonthCheck &check);
    void cellEdited(int col, int row, const QString &value);
    // Every refusal 结转 meets now, in its order: the month end's (MonthClose::refusals, the
    // differences shown below the grid), then each typed figure the close cannot take (no
    // number or too large, a weight below zero, more decimals than its column shows).
    // `rows`: the rows with the typed figures read in. 检查 lists the same.
    QStringList closeRefusals(QVector<SettlementRow> &rows);
    // Whether `row` is a staff member's (neither the header nor the totals row).
    bool staffRow(int row) const;
    // Whether (col, row) takes text: the weighed weight or the bonus of a staff row.
    bool typedCell(int col, int row) const;
    // The value format of a typed column: its digit count.
    QString typedFormat(int col) const;
    // Shows a typed number at its column's decimals; a text the close would refuse stays.
    void showTyped(int col, int row);
    // The editor has moved: the cell it left shows its number at its decimals.
    void editorMoved();
    // Puts the editor on the first weighed weight or, with no staff rows, turns typing off.
    void placeEditor();
    // Takes the editor to (col, row), a cell that takes text, its text selected to be typed
    // over.
    void moveEditor(int col, int row);
    // Selects the editor's text, so that a figure typed replaces it.
    void selectEditor();
    // The keys whose move the grid would refuse or that would scroll the editor's cell out
    // of view: PageDown and Ctrl+End past the last staff row stop on it, Ctrl+Home goes to
    // the first, a Ctrl+arrow leaves the editor where it is. The editor stays in view, its
    // text selected, so that what is typed next shows where it goes. Other keys are the
    // grid's.
    void keyMove(int &key, Qt::KeyboardModifiers shift);
    // Enter: the typed figure taken, and down to the next staff row's cell.
    void takeTyped();
    // After a command: the keyboard back on the weighed weight of the row the editor is on.
    void backToGrid();
    // The bonus of row i (from 0) as the rate proposes it.
    double proposedBonus(int i) const;

    Connection &m_conn;
    QString m_operatorCode;
    MonthClose m_month;
    QString m_period;
    QVector<SettlementRow> m_rows;
    QVector<bool> m_bonusTyped; // per row: the bonus no longer follows the weigh-in
    QVector<bool> m_weighedTyped; // per row: a weight was typed
    double m_rate = 0;          // bonus or penalty per gram below plan
    QString m_weightFormat;     // the weights' column format (a digit count)
    bool m_shown = false;
    bool m_placing = false;    // the window moves the editor: any cell may be passed
    QPoint m_editCell{-1, -1}; // the cell the editor stood on when last seen
};
