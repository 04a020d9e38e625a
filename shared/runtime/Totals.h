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

// The column a movement kind changes in `updater`'s day and month tables (they name it
// alike); empty when the kind changes none of them.
QString totalsColumn(TotalsChanges::Updater updater, TotalKind kind);

// The eight totals tables: name, key columns (the period first) and amount columns, in the
// canonical order in which a transaction touches them; which updater writes them; for a
// month table its closing rule and the day table whose rows sum to its movements.
struct TotalsTableInfo
{
    QString name;
    QStringList keys;
    QStringList amounts;
    TotalsChanges::Updater updater;
    bool weights = false; // weights (decimals JB_ZLJD), else quantities (JB_SLJD)
    // Month tables: the closing balance is the sum of `adds` (the opening first) less the
    // sum of `subtracts`. Both empty for a day table.
    QStringList adds, subtracts;
    QString dayTable; // month tables: the day table of the same movements

    bool isMonth() const { return !adds.isEmpty(); }
    bool isDay() const { return adds.isEmpty(); }
    // The opening column of a month table (f_qcsl, f_qczl).
    QString opening() const { return adds.isEmpty() ? QString() : adds.first(); }
    // The movement columns: every amount but the opening.
    QStringList movements() const;
    // The closing balance as an SQL expression, "(f_qczl + f_llzl - f_tlzl - f_shzl)", the
    // columns qualified with `alias` when given.
    QString closingExpr(const QString &alias = QString()) const;
};
const QVector<TotalsTableInfo> &totalsTables();
const TotalsTableInfo *totalsTable(const QString &name);

// The decimals the workshop keeps amounts to (system parameters JB_SLJD for quantities and
// JB_ZLJD for weights, "2" when unset): an amount is zero, and two amounts are equal, when
// they are so at these decimals.
struct TotalsPrecision
{
    int quantity = 2;
    int weight = 2;

    static TotalsPrecision read(Connection &conn);
    int decimals(const TotalsTableInfo &t) const { return t.weights ? weight : quantity; }
    // Half a unit of the last decimal: an amount whose size is below it is zero.
    double halfUnit(const TotalsTableInfo &t) const;
    // The same as an SQL literal, for statements that compare with it.
    QString halfUnitSql(const TotalsTableInfo &t) const;
    bool isZero(const TotalsTableInfo &t, double amount) const;
};
