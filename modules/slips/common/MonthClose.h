#pragma once

#include "Connection.h"
#include "Export.h"
#include "Totals.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <stdexcept>

// A month end refused: the text says why; nothing was written.
class QUENDAL_VISIBLE MonthRefused : public std::runtime_error
{
public:
    explicit MonthRefused(const QString &text) : std::runtime_error(text.toStdString()) {}
    QString text() const { return QString::fromStdString(what()); }
};

// What stands in the way of closing a period.
struct MonthCheck
{
    // Unapproved slips of one kind in the period.
    struct Unapproved
    {
        QString kind; // the slip kind's window caption
        QStringList numbers;
    };
    // One amount of one totals row that disagrees.
    struct Difference
    {
        QString table;
        QString key; // the row key after the period, "/"-joined
        QString column;
        double stored = 0;
        double expected = 0;
        QString against; // dayRowsText() or slipsText(): what the amount was checked against
    };
    QString period;
    QVector<Unapproved> unapproved;
    QVector<Difference> differences;

    bool passed() const { return unapproved.isEmpty() && differences.isEmpty(); }
    // The refusal: the unapproved slips per kind, then the count of differing amounts.
    QString text() const;
};

// One weigh-in and settlement row: a staff member and material type of the period.
struct SettlementRow
{
    QString staff, staffName, type, typeName;
    double opening = 0, drawn = 0, returned = 0;
    double lossBooked = 0;   // loss already in the staff weight totals
    double weighed = 0;      // typed; starts equal to books()
    double planned = 0;      // planned loss of the period's return slips
    double basis = 0;        // the weight the planned loss is reckoned on (qualified weight)
    double wages = 0;        // wages payable of the qualified returned lines
    double rateQuantity = 0; // the quantity of those lines that have a piece rate
    double bonus = 0;        // typed; proposed as -(abovePlan()) x the rate per gram
    // Weighed and bonus as the close of this period stored them, the close having been
    // reopened since: the bonus counts as typed.
    bool fromSettlement = false;
    // That close's weigh-in was kept, but the books are no longer those it was weighed
    // against: weighed and bonus are proposed from the books again.
    bool reproposed = false;

    double books() const { return opening + drawn - returned - lossBooked; }
    double actualLoss() const { return books() - weighed; }
    double abovePlan() const { return actualLoss() - planned; }
    double paid() const { return wages + bonus; }
    double pieceRate() const { return rateQuantity != 0 ? wages / rateQuantity : 0; }
    double plannedRate() const { return basis != 0 ? planned / basis : 0; }
};

// The month end of the current accounting period: the checks, the weigh-in and settlement
// rows, the close that books the loss, writes the settlement and carries the closing
// balances into the next period, and the reopening of the last closed period. Plain logic
// on a borrowed connection; the month-end window shows and forwards.
class MonthClose
{
public:
    explicit MonthClose(Connection &conn);

    QString currentPeriod();
    // "202612" -> "202701"; "202601" -> "202512"; "202602" -> "20260228".
    static QString nextPeriod(const QString &period);
    static QString previousPeriod(const QString &period);
    static QString lastDay(const QString &period);

    // The checks of the current period; writes nothing.
    MonthCheck check();

    // One row per staff member and material type with a staff weight month row, wages or a
    // planned loss in the current period, weighed as the books say, the bonus or penalty
    // proposed; a row the reopened close of the period settled is weighed as it was then,
    // with its bonus (fromSettlement), when its books are what they were at that close (at
    // the weight decimals), and otherwise proposed from the books (reproposed). Sorted by
    // staff and type.
    QVector<SettlementRow> rows();
    // The bonus or penalty per gram of loss below plan (system parameter, 0 when unset).
    double bonusRate();
    // Stores the rate as typed when it is a number of at least 0; MonthRefused
    // (bonusRateText) otherwise, or when the operator is no administrator.
    void setBonusRate(const QString &text, const QString &operatorCode);

    // Whether the operator may close and reopen (staff type 0).
    bool mayClose(const QString &operatorCode);

    // What stands in the way of closing `period` by `operatorCode`, each as the refusal the
    // close gives, in the order it meets them: the operator no administrator
    // (notAdministratorText), the period closed before (closedBeforeText), the system date
    // before the period's last day (tooEarlyText), the check failing (MonthCheck::text; the
    // check itself in `check`). Empty when nothing does; writes nothing.
    QStringList refusals(const QString &period, const QString &operatorCode, MonthCheck &check);
    // Whether the system date is the period's last day: the close may go on, but slips are
    // saved again only from the first day of the new period.
    bool onLastDay(const QString &period);

    // Closes `period`, which must still be the current one, in one transaction: the checks
    // again, each row's actual loss booked (the weighed weight and bonus of `typed` by staff
    // and type, at the weight and money decimals; rows not given are weighed as the books
    // say), the loss being what takes the books to the weighed weight, the settlement of the
    // period
    // written, every non-zero closing carried into the next period's openings, the next
    // period made current, a log row. MonthRefused when the operator is no administrator,
    // the period has moved or was closed before, a check fails or a typed amount is out of
    // bounds.
    void close(const QString &period, const QVector<SettlementRow> &typed,
               const QString &operatorCode);

    // The last closed period, which reopen would make current again; MonthRefused
    // (nothingToReopenText) when the current period is the first one.
    QString reopenablePeriod();
    // Reopens the last closed period when the current one has no slips, no movement and
    // exactly the carried openings: removes the openings, the booked loss (with the staff
    // weight rows the close added for it, and no others) and the settlement, keeping only
    // each row's weighed weight and bonus for the next close to propose, and makes the
    // closed period current again. MonthRefused says why not; also when the reopened period
    // would fail its check, as after a change of a material's type since the close.
    void reopen(const QString &operatorCode);

    // The embedded engine: copies the database with SQLite's online backup into the folder
    // "备份" beside it, named after the database and the current period, never over an
    // earlier copy (the next one of a period is "<db>_<period>_2.db", and so on); answers
    // the file. PostgreSQL: copies nothing and answers an empty text.
    QString backup();

    // The statements that carry the closing balances of a period into the next one's
    // openings, a closing that is zero at `precision` carried as none; a staff weight row
    // that the period's settlement weighed carries the weight as weighed. Each takes the
    // next period and the period as its two values.
    static QStringList carryStatements(const TotalsPrecision &precision);

    // Texts of the month end.
    static QString moduleText();
    static QString notAdministratorText();
    static QString periodMovedText();
    static QString unapprovedText();
    static QString differencesText(int count);
    // A weighed weight or bonus (column: weighedCaption or bonusCaption) that is no number or
    // too large to store, as typed.
    static QString amountText(const QString &staff, const QString &type, const QString &column,
                              const QString &typed);
    static QString negativeWeightText(const QString &staff, const QString &type);
    static QString nothingToReopenText();
    static QString nextHasSlipsText(const QString &period);
    static QString nextHasMovementText(const QString &period);
    static QString nextOpeningsChangedText(const QString &period);
    static QString tooEarlyText(const QString &period);
    static QString closedBeforeText(const QString &period);
    static QString bonusRateText();
    static QString reopenUnclosableText(const QString &period, int count, const QStringList &types);
    // The backup folder that cannot be made, and why (a sentence naming what is in the way).
    static QString backupFolderText(const QString &path, const QString &why);
    static QString dayRowsText();
    static QString slipsText();
    // The captions of the two figures typed at the month end.
    static QString weighedCaption();
    static QString bonusCaption();
    // The rate parameter's name.
    static QString bonusRateParam();

private:
    void checkIn(const QString &period, MonthCheck &out);
    // A period closed before (its settlement is written, or the next period holds openings a
    // close carried) is never closed again, whatever the current period says: its openings
    // would be carried twice.
    bool closedBefore(const QString &period);
    // A period closes on its last day at the earliest, by the system date the slips are
    // dated with: closed before, no slip could be saved until the calendar reached the new
    // period.
    bool tooEarly(const QString &period);
    QVector<SettlementRow> rowsOf(const QString &period);
    // `booked` per row: what the close recorded of it (f_jzjl).
    void writeSettlement(const QString &period, const QVector<SettlementRow> &rows,
                         const QVector<int> &booked);
    void carry(const QString &period, const QString &next);
    void setCurrentPeriod(const QString &period);
    // Reopen's last step: MonthRefused when the reopened period no longer passes its check
    // (a material of its slips changed type since the close), which no close could mend.
    void refuseUnclosable(const QString &period);

    Connection &m_conn;
};
