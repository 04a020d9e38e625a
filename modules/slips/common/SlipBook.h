#pragma once

#include "Connection.h"
#include "Export.h"
#include "Slip.h"
#include "SlipKind.h"

#include <QString>
#include <optional>
#include <stdexcept>

// A command refused because the slip changed at another workstation since it was
// loaded (approved, withdrawn or deleted). Nothing was written; the text is shown in a
// plain message box.
class QUENDAL_VISIBLE SlipRefused : public std::runtime_error
{
public:
    explicit SlipRefused(const QString &text) : std::runtime_error(text.toStdString()) {}
    QString text() const { return QString::fromStdString(what()); }
};

// A running-total update that failed inside a slip transaction; the transaction was
// rolled back and the text goes to the default error box.
class QUENDAL_VISIBLE SlipFailure : public std::runtime_error
{
public:
    explicit SlipFailure(const QString &text) : std::runtime_error(text.toStdString()) {}
    // The failure's text, then the engine's message on the next line, so that a lost
    // connection or an overflow shows its cause.
    SlipFailure(const QString &text, const QString &cause)
        : SlipFailure(cause.isEmpty() ? text : text + '\n' + cause)
    {
    }
    QString text() const { return QString::fromStdString(what()); }
};

// The slips of one kind in the database: numbering, loading, browsing, and the save,
// approval, withdrawal and deletion transactions. Plain logic on a borrowed connection;
// the slip windows show and forward. Every command that writes runs in one transaction
// and re-checks the slip's state there under a lock on its master row.
class SlipBook
{
public:
    SlipBook(Connection &conn, const SlipKind &kind);

    const SlipKind &kind() const { return m_kind; }

    // How saves, approvals and withdrawals send a slip's lines and totals: batched (the
    // default: the lines as one multi-row insert, the totals as one upsert per totals
    // table) or one statement per line and per totals row, as the updaters do.
    void setSending(TotalsSending sending) { m_sending = sending; }
    TotalsSending sending() const { return m_sending; }

    // The first seven characters of this period's numbers: the billing-point code and
    // the last four characters of the accounting period.
    QString numberHead();
    // The next number of a head, "0000001" for the first. Only well-formed numbers of
    // the head (head, "-", seven digits) count; no value when the serial is used up.
    std::optional<QString> nextNumber(const QString &head);
    // The same, starting from `highest`, the head's highest number as read already.
    std::optional<QString> nextNumber(const QString &head, QString highest);

    // The slip with this number, lines in line order, each with its material's type as the
    // material table gives it now; no value when there is none. One statement.
    std::optional<Slip> load(const QString &number);
    bool exists(const QString &number);

    // Browsing the current period's slips by number; empty when there is none.
    QString firstNumber();
    QString previousNumber(const QString &number);
    QString followingNumber(const QString &number);
    QString lastNumber();

    // What the checks before a save found out.
    struct SaveCheck
    {
        QString refusal;  // the message when the slip may not be saved
        QString date;     // server date "YYYYMMDD" of the save
        QString time;     // server time "hhmmss"
        QString period;   // current accounting period
        QString billingCode; // billing-point code, read with the period
        QString typeCode; // material type of the last line whose material exists
    };
    // The checks of a save, in order: the staff code, the lines (a line whose material
    // is unknown loses its material code and so drops out; the others get their material
    // type), the amounts of the saved lines and the weight (isValidAmount), the server
    // month against the accounting period. Writes nothing.
    SaveCheck check(Slip &slip);
    // The line check alone: refuses when no line's material exists. Batched, the lines'
    // materials are looked up together in one statement instead of two per line.
    static void checkLines(Connection &conn, Slip &slip, SaveCheck &check,
                           TotalsSending sending = TotalsSending::Batched);
    // The amount check alone: quantities and weights of the saved lines, and the weight
    // of the head where the kind has one.
    static void checkAmounts(const SlipKind &kind, const Slip &slip, SaveCheck &check);

    // Writes the slip in one transaction, approved by `operatorCode` when `approve`.
    // A check that carries a refusal, or has no period or date, is refused (SlipRefused):
    // nothing is ever booked outside the current period.
    // A new slip (`loaded` null) draws its number inside the transaction and gets it in
    // slip.number; SlipRefused when the head is not seven characters or no number can be
    // drawn. A loaded slip is rewritten under its number (`loaded` is the slip as load()
    // answered it) only while it still exists unapproved and is still the slip that was
    // loaded (sameSlip), else SlipRefused. A failing update of the totals raises
    // SlipFailure, a failing statement DbError; either way nothing is left behind.
    // Names, values and totals are worked out before the transaction; inside it the
    // numbering lock (or the master row's) comes first, then the writes, then the commit.
    void save(Slip &slip, const SaveCheck &check, const Slip *loaded, bool approve,
              const QString &makerCode, const QString &operatorCode);
    // Whether the loaded slip may still be saved, read now without locks, so that a window
    // can refuse before it asks anything: the message save() would refuse with (the
    // slip's period no longer current, the slip gone or approved, or another slip under its
    // number), empty when it still stands as loaded. save() checks again under its locks.
    QString staleRefusal(const Slip &loaded, const QString &period);
    // Refuses (SlipRefused) a check that may not be saved: one that carries a refusal,
    // or one without a period or date.
    static void admit(const SaveCheck &check);

    // The steps of save(), for callers that write several slips in one transaction.
    // The head of the check's new numbers; SlipRefused when it is not seven characters.
    static QString headOf(const SaveCheck &check);
    // Fills in the slip's date, time, maker and checker with their names (read now), and
    // when approving adds its totals changes to `totals`. Writes nothing.
    void prepare(Slip &slip, const SaveCheck &check, bool approve, const QString &makerCode,
                 const QString &operatorCode, SlipTotals &totals);
    // Serialises the numbering of this kind's new slips of `head` until the transaction
    // ends. Callers that number slips of several kinds take the locks in lockOrder().
    void lockNumbering(const QString &head);
    static bool lockOrder(const SlipKind *a, const SlipKind *b);
    // The next number of the head, under its numbering lock; SlipRefused when none is left.
    QString drawNumber(const QString &head);
    // The same, from `highest`, what highestNumberRead() answered under the lock.
    QString drawNumber(const QString &head, const QString &highest);
    // The read of the head's highest number, for sending along with the numbering lock.
    SqlStatement highestNumberRead(const QString &head) const;

    // The statements that store the prepared slip: master and lines (a loaded slip's
    // master updated, its lines replaced).
    // With `head` (PostgreSQL only, under the numbering lock), a new slip's number is drawn
    // by the server in these statements instead of bound: the first statement then draws
    // it and answers it.
    QVector<SqlStatement> writes(const Slip &slip, const QString &period, bool isNew,
                                 const QString &head = QString()) const;
    // Runs the totals changes of `period` in their fixed order, then `writes`; batched,
    // all of them together, and with `commit` the commit of that transaction too. A
    // failing write (or commit) raises DbError, a failing totals change SlipFailure naming
    // the totals that could not be updated.
    static void send(Connection &conn, const QVector<SqlStatement> &writes,
                     const SlipTotals &totals, const QString &period,
                     TotalsSending sending = TotalsSending::Batched,
                     Transaction *commit = nullptr,
                     QVector<std::optional<QString>> *answers = nullptr);
    // The totals changes alone, sent ahead of a numbering lock that is taken by a round
    // trip of its own, and then emptied: every slip transaction takes the totals rows
    // before the numbering lock.
    static void sendTotals(Connection &conn, SlipTotals &totals, const QString &period,
                           TotalsSending sending);

    // Withdraws the approval of the loaded slip: subtracts what the approval added, with
    // the slip's stored date, and empties the checker. SlipRefused when the slip is no
    // longer approved, no longer exists or is no longer the slip loaded.
    void withdraw(const Slip &loaded);

    // Whether the database holds exactly one unapproved slip with this number.
    bool isDeletable(const QString &number);
    // Deletes the loaded slip with its lines; SlipRefused when it is no longer an
    // unapproved slip or no longer the slip loaded.
    void remove(const Slip &loaded);

    // Whether two readings of a slip (load()) are of the same stored slip: number, dates
    // and time, staff, weight, remark, maker and every line as stored. A number freed by
    // a deletion and drawn again by a new slip gives another slip. The checker does not
    // count (each command tests the state itself), nor do names read from the master
    // tables.
    static bool sameSlip(const Slip &a, const Slip &b);

    // The totals changes of every approved slip of `period`, through the kind's own rule
    // with each slip's stored date, added to `out`: what the approvals added.
    void approvedTotals(const QString &period, SlipTotals &out);

    // Messages of the commands.
    static QString noLinesText();
    static QString periodMismatchText();
    static QString lineAmountText(int line); // line numbered from 1
    static QString lineWeightText(int line);
    static QString weightAmountText();
    static QString saveRefusedText();
    static QString headRefusedText();
    static QString numberingRefusedText();
    static QString withdrawRefusedText();
    static QString deleteRefusedText();
    static QString periodClosedText();
    static QString slipChangedText();

private:
    QString currentPeriod();
    // Refuses the command when the slip stored under the loaded slip's number is another
    // one; a slip gone meanwhile is left to the command's own test.
    void holdLoaded(const Slip &loaded);
    // Takes the period lock and refuses a slip whose period is no longer the current one;
    // `number`: a stored slip, whose own period counts; empty: a new slip of `period`.
    void holdPeriod(const QString &number, const QString &period = QString());
    QString browse(const QString &aggregate, const QString &condition, const QString &number);

    QVector<SqlStatement> lineInserts(const Slip &slip, const QString &numberHead) const;
    SqlStatement serverNumber(const QString &head) const;
    QString drawnSetting() const;

    Connection &m_conn;
    const SlipKind &m_kind;
    TotalsSending m_sending = TotalsSending::Batched;
};

// Requisition and return entered at once: one requisition and one return slip of the
// same lines, checked, numbered and written together in one transaction.
namespace SlipPair {

// The checks of SlipBook::check for both slips: the returner, the requisitioner, the
// lines (dropped from both), the period. `slips` in the order of SlipKind::swap().members.
SlipBook::SaveCheck check(Connection &conn, QVector<Slip> &slips,
                          TotalsSending sending = TotalsSending::Batched);
// Writes both slips as new ones in one transaction, both numbers drawn under their
// numbering locks; either failing leaves neither.
void save(Connection &conn, QVector<Slip> &slips, const SlipBook::SaveCheck &check, bool approve,
          const QString &makerCode, const QString &operatorCode,
          TotalsSending sending = TotalsSending::Batched);

} // namespace SlipPair
