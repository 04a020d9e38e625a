#pragma once

#include "Connection.h"

#include <QString>
#include <QStringList>
#include <QVector>

// Running totals: the day and month rows that approving a slip raises and withdrawing
// the approval lowers again. Every change runs inside the caller's transaction; rows are
// created with zero amounts when missing, and amounts change only by "c = c + ?" in SQL,
// so workstations approving at the same time never lose each other's amounts.

// The movement of an amount; it selects the column the updaters change. Any other value
// creates the missing rows and changes no amount.
using TotalKind = int;
namespace TotalKinds {
constexpr TotalKind StockIn = 1;
constexpr TotalKind Return = 3;
constexpr TotalKind Requisition = -3;
constexpr TotalKind ProcessOutput = 5;
constexpr TotalKind ProcessInput = -5;
constexpr TotalKind Loss = -7;
} // namespace TotalKinds

// The four updaters. Each adds `amount` (negative to withdraw) to the day row of
// (current period, date, key) and to the month row of (current period, key), where the
// current period is the parameter JB_DQNY at the time of the call. They answer 1, or -1
// when an insert or update fails (the caller then rolls back its transaction); a failing
// read of the period raises DbError.
int AddMaterialQtyTotals(Connection &conn, const QString &date, const QString &material,
                         const QString &step, TotalKind kind, double quantity);
int AddMaterialWeightTotals(Connection &conn, const QString &date, const QString &materialType,
                            TotalKind kind, double weight);
int AddStaffQtyTotals(Connection &conn, const QString &staff, const QString &date,
                      const QString &material, TotalKind kind, double quantity);
int AddStaffWeightTotals(Connection &conn, const QString &staff, const QString &date,
                         const QString &materialType, TotalKind kind, double weight);

// How a list of changes reaches the server. PerStatement: the updaters' own statements,
// per row a creation when missing and an addition. Batched: one multi-row upsert per
// totals table ("insert ... on conflict (key) do update set c = t.c + excluded.c"), the
// rows merged by exact key and sent in the same canonical order, so that the rows are
// locked in the same order and every amount lands; the upserts of one list go to the
// server together (Connection::executeAll).
enum class TotalsSending
{
    PerStatement,
    Batched
};

// One statement of a totals change, with its bound values.
using TotalsStatement = SqlStatement;

// All the totals changes of one slip, gathered first and then applied in one canonical
// order (table, then key), so that two transactions touching the same rows take their
// row locks in the same order and cannot deadlock. Slip approval and withdrawal build
// one of these per slip (withdrawal: the same list, negated()).
class TotalsChanges
{
public:
    enum class Updater
    {
        MaterialQty,
        MaterialWeight,
        StaffQty,
        StaffWeight
    };

    void addMaterialQty(const QString &date, const QString &material, const QString &step,
                        TotalKind kind, double quantity);
    void addMaterialWeight(const QString &date, const QString &materialType, TotalKind kind,
                           double weight);
    void addStaffQty(const QString &staff, const QString &date, const QString &material,
                     TotalKind kind, double quantity);
    void addStaffWeight(const QString &staff, const QString &date, const QString &materialType,
                        TotalKind kind, double weight);

    // An opening balance: `amount` added to the opening column (f_qcsl, f_qczl) of the
    // month row of `updater`'s tables; no day row is touched. Staff updaters take the
    // staff code, quantities the material code (and, for materials, the step), weights
    // the material-type code.
    void addOpening(Updater updater, const QString &staff, const QString &code, const QString &step,
                    double amount);

    // The same changes with every amount negated: what withdrawing an approval applies.
    TotalsChanges negated() const;
    bool isEmpty() const { return m_changes.isEmpty(); }
    int size() const { return int(m_changes.size()); }

    // Reads the current period once and applies every change. Answers 1, or -1 when an
    // insert or update fails, with the engine's message in `error` when given; a failing
    // read of the period raises DbError.
    int apply(Connection &conn, QString *error = nullptr,
              TotalsSending sending = TotalsSending::PerStatement) const;
    // apply() with the current period read already: one read serves several lists.
    int applyInPeriod(Connection &conn, const QString &period, QString *error = nullptr,
                      TotalsSending sending = TotalsSending::PerStatement) const;
    // The statements apply() sends after reading the period, in the order it sends them.
    QVector<TotalsStatement> statements(const QString &period,
                                        TotalsSending sending = TotalsSending::PerStatement) const;

    // Every amount apply() would add, row by row (day and month rows alike), unmerged and
    // unsorted: what a recomputation of the totals from slips sums up.
    struct RowAmount
    {
        QString table;
        QVariantList key; // key values in the order of the table's key columns
        QString column;   // empty: the kind changes no amount of this table
        double amount;
    };
    QVector<RowAmount> rowAmounts(const QString &period) const;

    struct Change
    {
        Updater updater;
        QString date;
        QString staff; // staff updaters only
        QString code;  // material (quantities) or material type (weights)
        QString step;  // material quantities only
        TotalKind kind;
        double amount;
        bool opening = false; // the month row's opening column instead of `kind`'s
    };
    const QVector<Change> &changes() const { return m_changes; }

private:
    QVector<Change> m_changes;
};

// The eight totals tables: name, key columns (the period first) and amount columns, in the
// canonical order in which a transaction touches them.
struct TotalsTableInfo
{
    QString name;
    QStringList keys;
    QStringList amounts;
};
const QVector<TotalsTableInfo> &totalsTables();
