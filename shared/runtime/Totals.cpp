#include "Totals.h"

#include "PubUnitModule.h"

#include <algorithm>
#include <cmath>

namespace {

// One totals table: its name, its key columns (the period first), its amount columns, and
// for a month table the columns its closing balance adds and subtracts and its day table.
struct TotalsTable
{
    const char *name;
    const char *keys;
    const char *amounts;
    TotalsChanges::Updater updater;
    bool weights;
    const char *adds = "";
    const char *subtracts = "";
    const char *dayTable = "";
};

using U = TotalsChanges::Updater;

// In the order the rows of one transaction are touched (the canonical order of tables).
const TotalsTable kTables[] = {
    {"tbhj_staffdaycount", "f_zq,f_zdrq,f_ygbm,f_clbm", "f_llsl,f_tlsl", U::StaffQty, false},
    {"tbhj_staffdayweight", "f_zq,f_zdrq,f_ygbm,f_lxbm", "f_llzl,f_tlzl,f_shzl", U::StaffWeight,
     true},
    // What a staff member holds: drawn in, returned and lost out.
    {"tbhj_staffmonthcount", "f_zq,f_ygbm,f_clbm", "f_qcsl,f_llsl,f_tlsl", U::StaffQty, false,
     "f_qcsl,f_llsl", "f_tlsl", "tbhj_staffdaycount"},
    {"tbhj_staffmonthweight", "f_zq,f_ygbm,f_lxbm", "f_qczl,f_llzl,f_tlzl,f_shzl", U::StaffWeight,
     true, "f_qczl,f_llzl", "f_tlzl,f_shzl", "tbhj_staffdayweight"},
    {"tbhj_matdaycount", "f_zq,f_zdrq,f_clbm,f_gxbm", "f_rksl,f_jgccsl,f_tlsl,f_jgtrsl,f_llsl",
     U::MaterialQty, false},
    {"tbhj_matdayweight", "f_zq,f_zdrq,f_lxbm", "f_rkzl,f_jgcczl,f_tlzl,f_jgtrzl,f_llzl",
     U::MaterialWeight, true},
    // What the storeroom holds: stocked, processed out and returned in; processed in and
    // drawn out.
    {"tbhj_matmonthcount", "f_zq,f_clbm,f_gxbm", "f_qcsl,f_rksl,f_jgccsl,f_tlsl,f_jgtrsl,f_llsl",
     U::MaterialQty, false, "f_qcsl,f_rksl,f_jgccsl,f_tlsl", "f_jgtrsl,f_llsl", "tbhj_matdaycount"},
    {"tbhj_matmonthweight", "f_zq,f_lxbm", "f_qczl,f_rkzl,f_jgcczl,f_tlzl,f_jgtrzl,f_llzl",
     U::MaterialWeight, true, "f_qczl,f_rkzl,f_jgcczl,f_tlzl", "f_jgtrzl,f_llzl",
     "tbhj_matdayweight"},
};

QStringList columnList(const char *text)
{
    return *text ? QString::fromLatin1(text).split(',') : QStringList();
}

QStringList keyColumns(const TotalsTable &t)
{
    return QString::fromLatin1(t.keys).split(',');
}

QStringList amountColumns(const TotalsTable &t)
{
    return QString::fromLatin1(t.amounts).split(',');
}

// Creates a missing row with zero amounts; takes the key values in key-column order.
QString insertSql(const TotalsTable &t)
{
    const QStringList keys = keyColumns(t);
    QString zeros;
    for (int i = 0; i < amountColumns(t).size(); ++i)
        zeros += QStringLiteral(",0");
    return QStringLiteral("insert into %1 (%2,%3) values (%4%5) on conflict do nothing")
        .arg(QLatin1String(t.name), QLatin1String(t.keys), QLatin1String(t.amounts),
             Connection::placeholders(int(keys.size())), zeros);
}

// The condition that names one row; takes the key values in key-column order.
QString whereSql(const TotalsTable &t)
{
    QStringList parts;
    for (const QString &k : keyColumns(t))
        parts << k + QStringLiteral(" = ?");
    return parts.join(QStringLiteral(" and "));
}

enum TableIndex
{
    StaffDayCount,
    StaffDayWeight,
    StaffMonthCount,
    StaffMonthWeight,
    MatDayCount,
    MatDayWeight,
    MatMonthCount,
    MatMonthWeight
};

using Updater = TotalsChanges::Updater;

// The column a movement kind changes; the day and month tables name it alike. Empty:
// the kind changes no amount of this updater's tables.
const char *columnFor(Updater updater, TotalKind kind)
{
    switch (updater) {
    case Updater::MaterialQty:
        switch (kind) {
        case TotalKinds::StockIn:
            return "f_rksl";
        case TotalKinds::Return:
            return "f_tlsl";
        case TotalKinds::Requisition:
            return "f_llsl";
        case TotalKinds::ProcessOutput:
            return "f_jgccsl";
        case TotalKinds::ProcessInput:
            return "f_jgtrsl";
        }
        break;
    case Updater::MaterialWeight:
        switch (kind) {
        case TotalKinds::StockIn:
            return "f_rkzl";
        case TotalKinds::Return:
            return "f_tlzl";
        case TotalKinds::Requisition:
            return "f_llzl";
        case TotalKinds::ProcessOutput:
            return "f_jgcczl";
        case TotalKinds::ProcessInput:
            return "f_jgtrzl";
        }
        break;
    case Updater::StaffQty:
        switch (kind) {
        case TotalKinds::Return:
            return "f_tlsl";
        case TotalKinds::Requisition:
            return "f_llsl";
        }
        break;
    case Updater::StaffWeight:
        switch (kind) {
        case TotalKinds::Return:
            return "f_tlzl";
        case TotalKinds::Requisition:
            return "f_llzl";
        case TotalKinds::Loss:
            return "f_shzl";
        }
        break;
    }
    return "";
}

// A change of one totals row.
struct RowChange
{
    int table;
    QVariantList key;  // key values in key-column order, the period first
    QStringList order; // the key folded to lower case: codes compare without regard to case
    QStringList exact; // the key as given
    const char *column;
    double amount;
};

void addRows(QVector<RowChange> &rows, const QString &period, const TotalsChanges::Change &c)
{
    int day = 0, month = 0;
    QVariantList codes;
    switch (c.updater) {
    case Updater::MaterialQty:
        day = MatDayCount, month = MatMonthCount;
        codes = {c.code, c.step};
        break;
    case Updater::MaterialWeight:
        day = MatDayWeight, month = MatMonthWeight;
        codes = {c.code};
        break;
    case Updater::StaffQty:
        day = StaffDayCount, month = StaffMonthCount;
        codes = {c.staff, c.code};
        break;
    case Updater::StaffWeight:
        day = StaffDayWeight, month = StaffMonthWeight;
        codes = {c.staff, c.code};
        break;
    }
    const char *column = columnFor(c.updater, c.kind);
    const QVariantList dayKey = QVariantList{period, c.date} + codes;
    const QVariantList monthKey = QVariantList{period} + codes;
    QVector<std::pair<int, QVariantList>> targets{{day, dayKey}, {month, monthKey}};
    if (c.opening) {
        const bool qty = c.updater == Updater::MaterialQty || c.updater == Updater::StaffQty;
        column = qty ? "f_qcsl" : "f_qczl";
        targets = {{month, monthKey}};
    }
    for (const auto &[table, key] : targets) {
        QStringList order, exact;
        for (const QVariant &v : key) {
            exact << v.toString();
            order << exact.constLast().toLower();
        }
        rows.append({table, key, order, exact, column, c.amount});
    }
}

// Sorts the rows into canonical order: table, then folded key, then the key as given. The
// order is total, so that every transaction meets the same rows in the same order.
void sortRows(QVector<RowChange> &rows)
{
    std::stable_sort(rows.begin(), rows.end(), [](const RowChange &a, const RowChange &b) {
        if (a.table != b.table)
            return a.table < b.table;
        return a.order != b.order ? a.order < b.order : a.exact < b.exact;
    });
}

// The statements for the rows one by one, in canonical order: a row's creation when it may
// be missing, then the addition of its amount.
QVector<TotalsStatement> statementsFor(QVector<RowChange> rows)
{
    sortRows(rows);
    QVector<TotalsStatement> out;
    out.reserve(rows.size() * 2);
    const RowChange *previous = nullptr;
    for (const RowChange &row : rows) {
        const TotalsTable &t = kTables[row.table];
        // A row made or changed just before exists already. Only the very same key counts:
        // whether two spellings of a code name one row is the engine's to say (SQLite folds
        // only ASCII letters), and a skipped creation would lose the amount.
        if (!previous || previous->table != row.table || previous->exact != row.exact)
            out.append({insertSql(t), row.key});
        if (*row.column) {
            out.append({QStringLiteral("update %1 set %2 = %2 + ? where %3")
                            .arg(QLatin1String(t.name), QLatin1String(row.column), whereSql(t)),
                        QVariantList{row.amount} + row.key});
        }
        previous = &row;
    }
    return out;
}

// The rows of one table merged by exact key: one amount per amount column of the table.
struct MergedRow
{
    QVariantList key;
    QStringList order;
    QVector<double> amounts;
    bool changes = false; // some amount column is named
};

TotalsStatement upsertFor(const TotalsTable &t, const QVector<const MergedRow *> &rows)
{
    const QStringList keys = keyColumns(t);
    const QStringList amounts = amountColumns(t);
    const QString tuple = QLatin1Char('(') +
                          Connection::placeholders(int(keys.size() + amounts.size())) +
                          QLatin1Char(')');
    QStringList tuples;
    QVariantList values;
    values.reserve(rows.size() * (keys.size() + amounts.size()));
    bool changes = false;
    for (const MergedRow *row : rows) {
        tuples << tuple;
        values += row->key;
        for (double a : row->amounts)
            values << a;
        changes = changes || row->changes;
    }
    QString sql = QStringLiteral("insert into %1 (%2,%3) values %4 on conflict (%2) ")
                      .arg(QLatin1String(t.name), QLatin1String(t.keys), QLatin1String(t.amounts),
                           tuples.join(','));
    if (!changes) {
        sql += QStringLiteral("do nothing");
    } else {
        // Every amount column is added; a row adds zero to the columns it does not change.
        QStringList sets;
        for (const QString &c : amounts)
            sets << QStringLiteral("%1 = %2.%1 + excluded.%1").arg(c, QLatin1String(t.name));
        sql += QStringLiteral("do update set ") + sets.join(QStringLiteral(", "));
    }
    return {sql, values};
}

// The rows as one multi-row upsert per table, in canonical order. Rows of the same exact key
// are merged. Keys that fold alike but are spelled differently may name one row (the engine
// decides), and one statement must not reach a row twice: each such spelling goes to a
// later statement than the one before it.
QVector<TotalsStatement> batchedStatementsFor(QVector<RowChange> rows)
{
    sortRows(rows);
    QVector<TotalsStatement> out;
    for (int begin = 0; begin < rows.size();) {
        const int table = rows.at(begin).table;
        const TotalsTable &t = kTables[table];
        const QStringList amountNames = amountColumns(t);
        QVector<MergedRow> merged;
        QVector<int> layer;
        int end = begin;
        for (; end < rows.size() && rows.at(end).table == table; ++end) {
            const RowChange &row = rows.at(end);
            if (end == begin || rows.at(end - 1).exact != row.exact) {
                const bool sameFold = !merged.isEmpty() && merged.constLast().order == row.order;
                layer << (sameFold ? layer.constLast() + 1 : 0);
                merged.append({row.key, row.order, QVector<double>(amountNames.size(), 0.0)});
            }
            if (*row.column) {
                MergedRow &m = merged.last();
                m.amounts[amountNames.indexOf(QLatin1String(row.column))] += row.amount;
                m.changes = true;
            }
        }
        const int layers = *std::max_element(layer.cbegin(), layer.cend()) + 1;
        for (int l = 0; l < layers; ++l) {
            QVector<const MergedRow *> batch;
            for (int i = 0; i < merged.size(); ++i) {
                if (layer.at(i) != l)
                    continue;
                batch << &merged.at(i);
                // A longer list goes out in several statements, still in canonical order.
                if (batch.size() == Connection::MaxRowsPerStatement) {
                    out.append(upsertFor(t, batch));
                    batch.clear();
                }
            }
            if (!batch.isEmpty())
                out.append(upsertFor(t, batch));
        }
        begin = end;
    }
    return out;
}

// Runs the statements, one by one or (batched) together; a failing one ends the run with
// -1, the caller rolls back. The engine's message goes to `error` when asked for.
int execute(Connection &conn, const QVector<TotalsStatement> &statements, QString *error = nullptr,
            TotalsSending sending = TotalsSending::PerStatement)
{
    try {
        if (sending == TotalsSending::Batched) {
            conn.executeAll(statements);
        } else {
            for (const TotalsStatement &st : statements)
                conn.execute(st.sql, st.values);
        }
    } catch (const DbError &e) {
        if (error)
            *error = e.message();
        return -1;
    }
    return 1;
}

QString currentPeriod(Connection &conn)
{
    return ReadSysParam(conn, QStringLiteral("jb_dqny"), QString());
}

int applyOne(Connection &conn, const TotalsChanges::Change &change)
{
    QVector<RowChange> rows;
    addRows(rows, currentPeriod(conn), change);
    return execute(conn, statementsFor(std::move(rows)));
}

} // namespace

int AddMaterialQtyTotals(Connection &conn, const QString &date, const QString &material,
                         const QString &step, TotalKind kind, double quantity)
{
    return applyOne(conn, {Updater::MaterialQty, date, {}, material, step, kind, quantity});
}

int AddMaterialWeightTotals(Connection &conn, const QString &date, const QString &materialType,
                            TotalKind kind, double weight)
{
    return applyOne(conn, {Updater::MaterialWeight, date, {}, materialType, {}, kind, weight});
}

int AddStaffQtyTotals(Connection &conn, const QString &staff, const QString &date,
                      const QString &material, TotalKind kind, double quantity)
{
    return applyOne(conn, {Updater::StaffQty, date, staff, material, {}, kind, quantity});
}

int AddStaffWeightTotals(Connection &conn, const QString &staff, const QString &date,
                         const QString &materialType, TotalKind kind, double weight)
{
    return applyOne(conn, {Updater::StaffWeight, date, staff, materialType, {}, kind, weight});
}

void TotalsChanges::addMaterialQty(const QString &date, const QString &material,
                                   const QString &step, TotalKind kind, double quantity)
{
    m_changes.append({Updater::MaterialQty, date, {}, material, step, kind, quantity});
}

void TotalsChanges::addMaterialWeight(const QString &date, const QString &materialType,
                                      TotalKind kind, double weight)
{
    m_changes.append({Updater::MaterialWeight, date, {}, materialType, {}, kind, weight});
}

void TotalsChanges::addStaffQty(const QString &staff, const QString &date, const QString &material,
                                TotalKind kind, double quantity)
{
    m_changes.append({Updater::StaffQty, date, staff, material, {}, kind, quantity});
}

void TotalsChanges::addStaffWeight(const QString &staff, const QString &date,
                                   const QString &materialType, TotalKind kind, double weight)
{
    m_changes.append({Updater::StaffWeight, date, staff, materialType, {}, kind, weight});
}

void TotalsChanges::addOpening(Updater updater, const QString &staff, const QString &code,
                               const QString &step, double amount)
{
    m_changes.append({updater, {}, staff, code, step, 0, amount, true});
}

TotalsChanges TotalsChanges::negated() const
{
    TotalsChanges out = *this;
    for (Change &c : out.m_changes)
        c.amount = -c.amount;
    return out;
}

QVector<TotalsStatement> TotalsChanges::statements(const QString &period,
                                                   TotalsSending sending) const
{
    QVector<RowChange> rows;
    rows.reserve(m_changes.size() * 2);
    for (const Change &c : m_changes)
        addRows(rows, period, c);
    return sending == TotalsSending::Batched ? batchedStatementsFor(std::move(rows))
                                             : statementsFor(std::move(rows));
}

QVector<TotalsChanges::RowAmount> TotalsChanges::rowAmounts(const QString &period) const
{
    QVector<RowChange> rows;
    rows.reserve(m_changes.size() * 2);
    for (const Change &c : m_changes)
        addRows(rows, period, c);
    QVector<RowAmount> out;
    out.reserve(rows.size());
    for (const RowChange &r : rows)
        out.append({QLatin1String(kTables[r.table].name), r.key, QLatin1String(r.column), r.amount});
    return out;
}

QString totalsColumn(TotalsChanges::Updater updater, TotalKind kind)
{
    return QLatin1String(columnFor(updater, kind));
}

QStringList TotalsTableInfo::movements() const
{
    QStringList out = amounts;
    out.removeOne(opening());
    return out;
}

QString TotalsTableInfo::closingExpr(const QString &alias) const
{
    const QString prefix = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
    QString out = QStringLiteral("(") + prefix + adds.join(QStringLiteral(" + ") + prefix);
    for (const QString &c : subtracts)
        out += QStringLiteral(" - ") + prefix + c;
    return out + QLatin1Char(')');
}

const QVector<TotalsTableInfo> &totalsTables()
{
    static const QVector<TotalsTableInfo> tables = [] {
        QVector<TotalsTableInfo> out;
        for (const TotalsTable &t : kTables)
            out.append({QLatin1String(t.name), keyColumns(t), amountColumns(t), t.updater,
                        t.weights, columnList(t.adds), columnList(t.subtracts),
                        QLatin1String(t.dayTable)});
        return out;
    }();
    return tables;
}

const TotalsTableInfo *totalsTable(const QString &name)
{
    for (const TotalsTableInfo &t : totalsTables())
        if (t.name == name)
            return &t;
    return nullptr;
}

TotalsPrecision TotalsPrecision::read(Connection &conn)
{
    auto decimals = [&](const QString &name) {
        bool ok = false;
        const int d = ReadSysParam(conn, name, QStringLiteral("2")).trimmed().toInt(&ok);
        return ok ? qBound(0, d, 15) : 2;
    };
    return {decimals(QStringLiteral("Jb_sljd")), decimals(QStringLiteral("Jb_zljd"))};
}

double TotalsPrecision::halfUnit(const TotalsTableInfo &t) const
{
    return 0.5 * std::pow(10.0, -decimals(t));
}

QString TotalsPrecision::halfUnitSql(const TotalsTableInfo &t) const
{
    // "5e-3": a literal both engines read as the number.
    return QStringLiteral("5e-%1").arg(decimals(t) + 1);
}

bool TotalsPrecision::isZero(const TotalsTableInfo &t, double amount) const
{
    return std::fabs(amount) < halfUnit(t);
}

int TotalsChanges::apply(Connection &conn, QString *error, TotalsSending sending) const
{
    if (m_changes.isEmpty())
        return 1;
    return applyInPeriod(conn, currentPeriod(conn), error, sending);
}

int TotalsChanges::applyInPeriod(Connection &conn, const QString &period, QString *error,
                                 TotalsSending sending) const
{
    if (m_changes.isEmpty())
        return 1;
    return execute(conn, statements(period, sending), error, sending);
}
