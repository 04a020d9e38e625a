/*
 * Gives the slip tests their shared setup and checks: `seed` inserts the master data, `slip`
 * builds an unsaved `Slip` from line specs, and `totals`, `sameTotals` and `amount` read the
 * running-total tables so a test can compare them before and after a command. `together` runs a
 * body on `n` threads, each with its own connection that has the schema attached. All bodies are
 * held at a latch until every connection is ready. A thrown exception is caught and stored under
 * that thread's index, so `together` returns error texts instead of throwing.
 */
#include "SlipFixture.h"

#include "Schema.h"

#include <QtMath>
#include <latch>
#include <thread>
#include <vector>

namespace SlipFixture {

int count(Connection &conn, const QString &sql, const QVariantList &values)
{
    return conn.scalar(sql, values).toInt();
}

QStringList together(const ServerConfig &config, int n,
                     const std::function<void(Connection &, int)> &body)
{
    // One slot per thread, sized up front so each thread writes only its own index; an empty entry
    // means that body returned normally.
    QStringList errors(n);
    // The latch counts `n` arrivals, so no `body` starts until all `n` connections are open and
    // attached.
    std::latch start(n);
    std::vector<std::thread> threads;
    for (int i = 0; i < n; ++i) {
        threads.emplace_back([&, i] {
            try {
                Connection c;
                c.open(config);
                Schema::attach(c);
                start.arrive_and_wait();
                body(c, i);
            } catch (const std::exception &e) {
                errors[i] = QString::fromUtf8(e.what());
            }
        });
    }
    for (auto &t : threads)
        t.join();
    return errors;
}

void seed(Connection &conn)
{
    conn.execute("insert into tbSysMsg (f_csmc, f_csz) values (?, ?)", {"JB_KPDH", "ABC"});
    conn.execute("insert into tbda_cllx (f_lxbm, f_lxmc, f_bz) values (?, ?, ?)",
                 {"L1", "足金", ""});
    conn.execute("insert into tbda_cllx (f_lxbm, f_lxmc, f_bz) values (?, ?, ?)",
                 {"L2", "铂金", ""});
    const QVariantList materials[] = {
        {"M1", "戒指", "JZ", "L1"}, {"M2", "项链", "XL", "L2"}, {"M3", "手镯", "SZ", "L1"}};
    for (const QVariantList &m : materials)
        conn.execute("insert into tbda_cl (f_clbm, f_clmc, f_zjf, f_lxbm, f_clcd, f_bz) "
                     "values (?, ?, ?, ?, 0, '')",
                     m);
    conn.execute("insert into tbda_gx (f_gxbm, f_gxmc, f_zjf, f_shjsff, f_shl, f_gzdj, f_bz) "
                 "values (?, ?, ?, 0, 0, 0, '')",
                 {"G1", "抛光", "PG"});
    conn.execute("insert into tbda_gx (f_gxbm, f_gxmc, f_zjf, f_shjsff, f_shl, f_gzdj, f_bz) "
                 "values (?, ?, ?, 0, 0, 0, '')",
                 {"G2", "镶嵌", "XQ"});
    const QVariantList staff[] = {{"S01", "张三", 2}, {"S02", "李四", 2}, {"0001", "王五", 1}};
    for (const QVariantList &s : staff)
        conn.execute("insert into tbzyda (f_zybm, f_zymc, f_zykl, f_zylx) values (?, ?, '', ?)", s);
}

QString head(Connection &conn)
{
    // The last four characters of the current period follow the fixed billing-point code, e.g.
    // period "199901" gives "ABC9901".
    return "ABC" +
           conn.scalar("select f_csz from tbSysMsg where f_csmc = 'JB_DQNY'").toString().right(4);
}

Slip slip(const QVector<LineSpec> &lines, double weight, const QString &staff)
{
    Slip s;
    s.staffCode = staff;
    // Only "S01" gets a name; any other staff code leaves the name empty.
    s.staffName = staff == "S01" ? QStringLiteral("张三") : QString();
    s.weight = weight;
    s.remark = QStringLiteral("备注");
    for (const LineSpec &l : lines) {
        SlipLine line;
        line.materialCode = l.material;
        line.stepCode = l.step;
        line.quantity = l.quantity;
        line.qualified = l.qualified;
        s.lines.append(line);
    }
    return s;
}

Totals totals(Connection &conn)
{
    Totals out;
    for (const Schema::Table &t : Schema::tables()) {
        // Only `tbhj_` tables are read, and those starting with `tbhj_yg` are left out.
        if (!t.name.startsWith("tbhj_") || t.name.startsWith("tbhj_yg"))
            continue;
        Dataset ds = conn.query("select * from " + t.name);
        for (; !ds.eof(); ds.next()) {
            // A key reads like "tbhj_matmonthcount/m1/g1", with each float column appended as
            // ".f_tlsl". Key values are lowercased, so rows differing only in case map to one
            // entry, and the last row read wins.
            QStringList key{t.name};
            for (const QString &k : t.keyColumns)
                key << ds.asString(k).toLower();
            for (const Schema::Column &c : t.columns)
                if (c.type == Schema::Type::Float)
                    out.insert(key.join('/') + '.' + c.name, ds.asFloat(c.name));
        }
    }
    return out;
}

bool sameTotals(const Totals &a, const Totals &b, bool warn)
{
    bool same = true;
    QStringList keys = a.keys() + b.keys();
    keys.removeDuplicates();
    for (const QString &k : keys) {
        // `value()` yields 0 for a missing key, so a row absent from one snapshot compares as all
        // zeros.
        if (qAbs(a.value(k) - b.value(k)) > 1e-9) {
            if (warn)
                qWarning("totals differ at %s: %g vs %g", qPrintable(k), a.value(k), b.value(k));
            same = false;
        }
    }
    return same;
}

double amount(Connection &conn, const QString &table, const QString &column, const QStringList &key)
{
    const Schema::Table *t = Schema::findTable(table);
    QStringList where;
    QVariantList values;
    int i = 0;
    // Key values are taken in order and skip `f_zq` and `f_zdrq`, so {"M1", "G1"} binds to the
    // first two remaining key columns.
    for (const QString &k : t->keyColumns) {
        if (k == "f_zq" || k == "f_zdrq")
            continue; // the period is the current one; day rows: any date (tests use one day)
        where << k + " = ?";
        values << key.value(i++);
    }
    const QVariant v = conn.scalar(
        QStringLiteral("select sum(%1) from %2 where %3").arg(column, table, where.join(" and ")),
        values);
    // `sum` over no matching rows is null, which reads as 0.
    return v.isNull() ? 0.0 : v.toDouble();
}

} // namespace SlipFixture
