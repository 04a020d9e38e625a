/*
 * Builds the data for the totals query windows and the figures they should show. `seed` loads
 * SlipFixture's base data, adds step G3, loss settings and wage-grid rows, and writes the opening
 * balances from `openings`. It then saves each slip from `slips` through SlipBook under that
 * slip's own period and date, and finally sets the current period back to 202612. `expectedDays`
 * recomputes day rows from the same two lists. `windowNames`, `makeWindow` and `table` map plug-in
 * names to the ten query forms.
 */
#include "TotalsFixture.h"

#include "Schema.h"
#include "SlipBook.h"
#include "SlipFixture.h"
#include "TMatdaycountForm.h"
#include "TMatdayweightForm.h"
#include "TMatmonthcountForm.h"
#include "TMatmonthweightForm.h"
#include "TStaffdaycountForm.h"
#include "TStaffdayweightForm.h"
#include "TStafflossplanForm.h"
#include "TStaffmonthcountForm.h"
#include "TStaffmonthweightForm.h"
#include "TStaffpayForm.h"

#include <stdexcept>

namespace TotalsFixture {

// Built once and shared by `seed` and `expectedDays`, so expectations follow any change made here.
const QVector<ReturnSlip> &slips()
{
    static const QVector<ReturnSlip> all{
        // The earlier period: its balances never reach December.
        {"202611", "20261128", "S01", 3, {{"M1", "G1", 2}}},
        {"202612", "20261202", "S01", 5, {{"M1", "G1", 4}, {"M1", "G2", 1}}},
        {"202612", "20261202", "S02", 2, {{"M1", "G1", 3}}},
        // A disqualified first line: no wages for it, no planned loss for the slip.
        {"202612", "20261205", "S01", 7, {{"M1", "G1", 6, false}, {"M3", "G1", 1}}},
        {"202612", "20261207", "S01", 1, {{"M2", "G2", 2}}, false},
        {"202612", "20261209", "S02", 4, {{"M1", "G1", 1}}, true, true},
        {"202612", "20261210", "S01", 10, {{"M3", "G2", 1}, {"M1", "G1", 2}}},
        {"202612", "20261210", "S02", 3, {{"M2", "G3", 1}}},
    };
    return all;
}

// Grouped by month table, then by key. A key is the values of the table's non-float columns joined
// with '/' in column order. The 202611/L2 row affects only November.
const QMap<QString, QMap<QString, double>> &openings()
{
    static const QMap<QString, QMap<QString, double>> all{
        {"tbhj_matmonthcount", {{"202612/M1/G1", 100}, {"202612/M3/G2", 8}}},
        {"tbhj_staffmonthcount", {{"202612/S01/M1", 10}, {"202612/S02/M3", 5}}},
        {"tbhj_staffmonthweight", {{"202612/S01/L1", 20}}},
        {"tbhj_matmonthweight", {{"202612/L1", 50}, {"202611/L2", 7}}},
    };
    return all;
}

// M2 maps to L2; every other material, M1 and M3 included, maps to L1.
QString typeOf(const QString &material)
{
    return material == "M2" ? QStringLiteral("L2") : QStringLiteral("L1");
}

namespace {

// Sets the JB_DQNY system parameter that holds the current period.
void setPeriod(Connection &conn, const QString &period)
{
    conn.execute("update tbSysMsg set f_csz = ? where f_csmc = 'JB_DQNY'", {period});
}

// Adds an opening balance to a month row as the opening-balance windows do: the row is
// created with zeros when missing, then raised.
void addOpening(Connection &conn, const QString &table, const QString &key, double amount)
{
    // Each float column gets 0, and the first one found names the opening column. Each other
    // column is a key column that takes the next part of `key`. For tbhj_matmonthcount with
    // "202612/M1/G1", the key columns receive 202612, M1 and G1.
    const Schema::Table *t = Schema::findTable(table);
    const QStringList keyValues = key.split('/');
    QStringList cols, marks, where;
    QVariantList values;
    QString opening;
    for (const Schema::Column &c : t->columns) {
        cols << c.name;
        marks << "?";
        if (c.type == Schema::Type::Float) {
            values << 0.0;
            if (opening.isEmpty())
                opening = c.name; // f_qcsl or f_qczl comes first
        } else {
            where << c.name + " = ?";
            // where.size() - 1 is the index of the key column that was just added.
            values << keyValues.at(where.size() - 1);
        }
    }
    // An existing row is left as it is, so a second opening for the same key adds to it in the
    // update.
    conn.execute("insert into " + table + " (" + cols.join(',') + ") values (" + marks.join(',') +
                     ") on conflict do nothing",
                 values);
    QVariantList update{amount};
    for (const QString &v : keyValues)
        update << v;
    // The amount comes first, then the key parts in the same order as the `where` terms.
    conn.execute("update " + table + " set " + opening + " = " + opening + " + ? where " +
                     where.join(" and "),
                 update);
}

} // namespace

// The loss settings are G3 rate 0.3 with method 0, G1 method 1 with 0.02, and G2 method 2 with
// 0.9, overridden to 0.05 for type L1. Wage prices are 1.5 for M1/G1 and 2 for M3/G1. Openings are
// written before any slip.
void seed(Connection &conn)
{
    SlipFixture::seed(conn);
    conn.execute("insert into tbda_gx (f_gxbm,f_gxmc,f_zjf,f_shjsff,f_shl,f_gzdj,f_bz) "
                 "values ('G3','清洗','QX',0,0.3,0,'')");
    conn.execute("update tbda_gx set f_shjsff = 1, f_shl = 0.02 where f_gxbm = 'G1'");
    conn.execute("update tbda_gx set f_shjsff = 2, f_shl = 0.9 where f_gxbm = 'G2'");
    conn.execute("insert into tbda_gx_sh (f_gxbm,f_lxbm,f_shl) values ('G2','L1',0.05)");
    conn.execute("insert into tbda_wagegrid (f_clbm,f_gxbm,f_gzdj) values ('M1','G1',1.5)");
    conn.execute("insert into tbda_wagegrid (f_clbm,f_gxbm,f_gzdj) values ('M3','G1',2)");
    for (auto t = openings().cbegin(); t != openings().cend(); ++t)
        for (auto k = t.value().cbegin(); k != t.value().cend(); ++k)
            addOpening(conn, t.key(), k.key(), k.value());

    SlipBook book(conn, SlipKind::back());
    for (const ReturnSlip &r : slips()) {
        setPeriod(conn, r.period);
        QVector<SlipFixture::LineSpec> lines;
        for (const Line &l : r.lines)
            lines << SlipFixture::LineSpec{l.material, l.step, l.quantity, l.qualified};
        Slip s = SlipFixture::slip(lines, r.weight, r.staff);
        // The slip is dated as if saved on its day: the server's month need not match.
        SlipBook::SaveCheck check = book.check(s);
        if (!check.refusal.isEmpty() && check.refusal != SlipBook::periodMismatchText())
            throw std::runtime_error(check.refusal.toStdString());
        check.refusal.clear();
        check.date = r.date;
        check.period = r.period;
        book.save(s, check, nullptr, r.approved, "0001", "0001");
        if (r.withdrawn)
            book.withdraw(*book.load(s.number));
    }
    // Puts the period back so the windows open on December.
    setPeriod(conn, "202612");
}

// Rows are keyed "period/date/key". Unapproved slips are skipped, and a withdrawn slip still
// yields a row with movement 0. The opening is the month opening plus all earlier-dated movements
// of the same period and key. For Matdaycount M1/G1 on 20261202: opening 100, movement 4 + 3 = 7,
// closing 107. On 20261205 the disqualified 6 still counts: opening 107, closing 113.
QMap<QString, DayRow> expectedDays(const QString &window)
{
    // Each window's month table, and per slip its amounts: key after period and date, signed
    // movement (material totals rise on a return, staff totals fall).
    QString monthTable;
    std::function<QVector<std::pair<QString, double>>(const ReturnSlip &)> amounts;
    if (window == "Matdaycount") {
        monthTable = "tbhj_matmonthcount";
        amounts = [](const ReturnSlip &r) {
            QVector<std::pair<QString, double>> a;
            for (const Line &l : r.lines)
                a.append({l.material + "/" + l.step, l.quantity});
            return a;
        };
    } else if (window == "Staffdaycount") {
        monthTable = "tbhj_staffmonthcount";
        amounts = [](const ReturnSlip &r) {
            QVector<std::pair<QString, double>> a;
            for (const Line &l : r.lines)
                a.append({r.staff + "/" + l.material, -l.quantity});
            return a;
        };
    } else if (window == "Staffdayweight") {
        monthTable = "tbhj_staffmonthweight";
        amounts = [](const ReturnSlip &r) {
            return QVector<std::pair<QString, double>>{
                {r.staff + "/" + typeOf(r.lines.last().material), -r.weight}};
        };
    } else {
        monthTable = "tbhj_matmonthweight";
        amounts = [](const ReturnSlip &r) {
            return QVector<std::pair<QString, double>>{{typeOf(r.lines.last().material), r.weight}};
        };
    }
    // Movements per period/date/key.
    QMap<QString, double> moves;
    for (const ReturnSlip &r : slips()) {
        if (!r.approved)
            continue;
        for (const auto &[key, amount] : amounts(r))
            moves[r.period + "/" + r.date + "/" + key] += r.withdrawn ? 0.0 : amount;
    }
    QMap<QString, DayRow> rows;
    for (auto m = moves.cbegin(); m != moves.cend(); ++m) {
        const QStringList parts = m.key().split('/');
        const QString period = parts.at(0), date = parts.at(1);
        const QString key = parts.mid(2).join('/');
        DayRow row;
        // A key with no entry in `openings` starts from 0.
        row.opening = openings().value(monthTable).value(period + "/" + key);
        for (auto o = moves.cbegin(); o != moves.cend(); ++o) {
            const QStringList p = o.key().split('/');
            // Dates are yyyymmdd strings, so comparing the text orders them by day.
            if (p.at(0) == period && p.mid(2).join('/') == key && p.at(1) < date)
                row.opening += o.value();
        }
        row.movement = m.value();
        row.closing = row.opening + row.movement;
        rows.insert(m.key(), row);
    }
    return rows;
}

namespace {

// The ten windows by plug-in name, each with its maker and its table.
struct Window
{
    QString name;
    // A lambda without captures converts to this plain function pointer.
    TQueryForm *(*make)(Connection &, const QString &);
    const QueryTable &(*table)();
};
// `Form` needs a constructor taking (Connection &, const QString &) and a static `table()`.
template <typename Form> Window window(const char *name)
{
    return {QString::fromLatin1(name),
            [](Connection &conn, const QString &op) -> TQueryForm * { return new Form(conn, op); },
            &Form::table};
}
const QVector<Window> &windows()
{
    static const QVector<Window> all{window<TMatdaycountForm>("Matdaycount"),
                                     window<TStaffdaycountForm>("Staffdaycount"),
                                     window<TStaffdayweightForm>("Staffdayweight"),
                                     window<TMatdayweightForm>("Matdayweight"),
                                     window<TMatmonthcountForm>("Matmonthcount"),
                                     window<TStaffmonthcountForm>("Staffmonthcount"),
                                     window<TStaffmonthweightForm>("Staffmonthweight"),
                                     window<TMatmonthweightForm>("Matmonthweight"),
                                     window<TStaffpayForm>("Staffpay"),
                                     window<TStafflossplanForm>("Stafflossplan")};
    return all;
}
// A linear search; an unknown name gives null.
const Window *find(const QString &name)
{
    for (const Window &w : windows())
        if (w.name == name)
            return &w;
    return nullptr;
}

} // namespace

QStringList windowNames()
{
    QStringList names;
    for (const Window &w : windows())
        names << w.name;
    return names;
}

// The caller owns the new form; an unknown name gives null rather than an error.
TQueryForm *makeWindow(const QString &name, Connection &conn, const QString &operatorCode)
{
    const Window *w = find(name);
    return w ? w->make(conn, operatorCode) : nullptr;
}

// Unlike `makeWindow`, an unknown name throws std::invalid_argument.
const QueryTable &table(const QString &name)
{
    const Window *w = find(name);
    if (!w)
        throw std::invalid_argument(name.toStdString());
    return w->table();
}

} // namespace TotalsFixture
