// Fills a year of running totals (200 materials x 5 process steps on every day: 365,000 rows
// of tbhj_matdaycount, with their month rows and openings) and a year of return slips (30
// staff, one slip of four lines per staff member and day, with a wage table), then runs the
// material daily-totals window for one day, one month and one month of one material, and the
// wages-payable window for one period, each through the template into its grid and bare
// through the engine's own client library. The two sides alternate, three rounds each; prints
// the median times and the median of the ratios. PostgreSQL is measured when a
// cluster is reachable (PGHOST/PGPORT, as tests/run.sh gives).

#include "../BenchRounds.h"
#include "BareQuery.h"
#include "KvStringGrid.h"
#include "TMatdaycountForm.h"
#include "TStaffpayForm.h"
#include "TestDb.h"

#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <cstdio>

namespace {

const int Materials = 200, Steps = 5, Staff = 30, LinesPerSlip = 4;
const QDate YearStart(2025, 1, 1);

QString material(int m)
{
    return QStringLiteral("M%1").arg(m, 3, 10, QChar('0'));
}

// Inserts the rows through the connection's own bulk insert.
void insertRows(Connection &c, const QString &table, const QStringList &columns,
                const QVector<QVariantList> &rows)
{
    QVariantList values;
    for (const QVariantList &row : rows)
        values += row;
    c.insertRows(table, columns, values);
}

long fill(Connection &c)
{
    Transaction t(c);
    for (int l = 0; l < 5; ++l)
        c.execute("insert into tbda_cllx (f_lxbm,f_lxmc,f_bz) values (?,?,'')",
                  {QStringLiteral("L%1").arg(l), QStringLiteral("类型%1").arg(l)});
    QVector<QVariantList> rows;
    for (int m = 1; m <= Materials; ++m)
        rows << QVariantList{material(m),
                             QStringLiteral("材料%1").arg(m),
                             QStringLiteral("Z%1").arg(m),
                             QStringLiteral("L%1").arg(m % 5),
                             0.75,
                             QString()};
    insertRows(c, "tbda_cl", {"f_clbm", "f_clmc", "f_zjf", "f_lxbm", "f_clcd", "f_bz"}, rows);
    for (int g = 1; g <= Steps; ++g)
        c.execute("insert into tbda_gx (f_gxbm,f_gxmc,f_zjf,f_shjsff,f_shl,f_gzdj,f_bz) "
                  "values (?,?,?,1,0.01,0,'')",
                  {QStringLiteral("G%1").arg(g), QStringLiteral("工序%1").arg(g),
                   QStringLiteral("G%1").arg(g)});
    for (int s = 1; s <= Staff; ++s)
        c.execute("insert into tbzyda (f_zybm,f_zymc,f_zykl,f_zylx) values (?,?,'',2)",
                  {QStringLiteral("S%1").arg(s), QStringLiteral("员工%1").arg(s)});
    rows.clear();
    for (int m = 1; m <= Materials; ++m)
        for (int g = 1; g <= Steps; ++g)
            if ((m + g) % 4) // a quarter of the pairs has no rate
                rows << QVariantList{material(m), QStringLiteral("G%1").arg(g), 0.5 + g};
    insertRows(c, "tbda_wagegrid", {"f_clbm", "f_gxbm", "f_gzdj"}, rows);

    // The totals: a month row with an opening per key and period, a day row per key and day.
    long dayRows = 0;
    for (int month = 1; month <= 12; ++month) {
        const QString period = QStringLiteral("2025%1").arg(month, 2, 10, QChar('0'));
        rows.clear();
        for (int m = 1; m <= Materials; ++m)
            for (int g = 1; g <= Steps; ++g)
                rows << QVariantList{period, material(m), QStringLiteral("G%1").arg(g),
                                     100.0,  0.0,         0.0,
                                     0.0,    0.0,         0.0};
        insertRows(c, "tbhj_matmonthcount",
                   {"f_zq", "f_clbm", "f_gxbm", "f_qcsl", "f_rksl", "f_jgccsl", "f_tlsl",
                    "f_jgtrsl", "f_llsl"},
                   rows);
    }
    for (QDate d = YearStart; d.year() == YearStart.year(); d = d.addDays(1)) {
        rows.clear();
        for (int m = 1; m <= Materials; ++m)
            for (int g = 1; g <= Steps; ++g)
                rows << QVariantList{d.toString("yyyyMM"),
                                     d.toString("yyyyMMdd"),
                                     material(m),
                                     QStringLiteral("G%1").arg(g),
                                     double(m % 7),
                                     double(g),
                                     1.0,
                                     double(m % 3),
                                     2.0};
        insertRows(c, "tbhj_matdaycount",
                   {"f_zq", "f_zdrq", "f_clbm", "f_gxbm", "f_rksl", "f_jgccsl", "f_tlsl",
                    "f_jgtrsl", "f_llsl"},
                   rows);
        dayRows += rows.size();
    }

    // The return slips the wages are drawn from.
    int serial = 0;
    QVector<QVariantList> heads, lines;
    for (QDate d = YearStart; d.year() == YearStart.year(); d = d.addDays(1)) {
        const QString day = d.toString("yyyyMMdd");
        for (int s = 1; s <= Staff; ++s) {
            const QString number =
                QStringLiteral("BEN%1-%2").arg(d.toString("yyMM")).arg(++serial, 7, 10, QChar('0'));
            heads << QVariantList{d.toString("yyyyMM"),
                                  number,
                                  day,
                                  day,
                                  QStringLiteral("S%1").arg(s),
                                  QStringLiteral("员工%1").arg(s),
                                  serial % 3 ? "0000" : "",
                                  serial % 3 ? "管理员" : ""};
            for (int n = 1; n <= LinesPerSlip; ++n)
                lines << QVariantList{number,
                                      n,
                                      material((serial * 7 + n) % Materials + 1),
                                      QStringLiteral("G%1").arg(n % Steps + 1),
                                      1 + n % 3,
                                      n == 4 ? 1 : 0,
                                      ""};
        }
    }
    for (QVariantList &h : heads)
        h << "090000"
          << "0000" << QStringLiteral("管理员") << 12.5 << "";
    insertRows(c, "tbnote_tlzb",
               {"f_zq", "f_djhm", "f_zdrq", "f_tlrq", "f_jsrbm", "f_jsrmc", "f_shrbm", "f_shrmc",
                "f_tlsj", "f_zdrbm", "f_zdrmc", "f_clzl", "f_tlbz"},
               heads);
    insertRows(c, "tbnote_tlcb", {"f_djhm", "f_dnxh", "f_clbm", "f_gxbm", "f_clsl", "f_hg", "f_bz"},
               lines);
    t.commit();
    return dayRows;
}

// Runs the window's statement bare and through the template into the grid; prints both.
void measure(const QString &engine, TestDatabase &db, TQueryForm *form, const char *what)
{
    const QueryStatement s =
        QueryBuild::statement(form->table(), form->Fields(), form->request(), db.conn().engine());
    BareQuery bare(engine, db.config());
    long rows = 0;
    const BenchRounds r =
        BenchRounds::run([&] { rows = bare.run(s, form->Fields()); }, [&] { form->RunQuery(); });
    std::printf("%s, %s, %s: %d rows through the template into the grid %.0f ms; "
                "%ld rows bare through %s %.0f ms; ratio %.2f (rounds %s)\n",
                qPrintable(engine), qPrintable(form->windowTitle()), what,
                form->Grid->RowCount() - 2, r.ours, rows, bare.library(), r.theirs, r.ratio,
                qPrintable(r.rounds));
}

void run(const QString &engine)
{
    TestDatabase db(engine);
    QElapsedTimer timer;
    timer.start();
    const long dayRows = fill(db.conn());
    if (engine == "postgresql")
        db.conn().execute("analyze");
    std::printf("%s: filled %ld day rows and %d return slips in %.1f s\n", qPrintable(engine),
                dayRows, Staff * YearStart.daysInYear(), timer.elapsed() / 1000.0);

    auto *daily = new TMatdaycountForm(db.conn(), "0000");
    daily->setAttribute(Qt::WA_DeleteOnClose, false);
    daily->show();
    const QDate june(2025, 6, 1);
    daily->DtDate1->setDate(june.addDays(14));
    daily->DtDate2->setDate(june.addDays(14));
    measure(engine, db, daily, "one day");
    daily->DtDate1->setDate(june);
    daily->DtDate2->setDate(june.addMonths(1).addDays(-1));
    measure(engine, db, daily, "one month");
    daily->edit("EdtClbm")->setText(material(42));
    measure(engine, db, daily, "one month of one material");
    delete daily;

    auto *pay = new TStaffpayForm(db.conn(), "0000");
    pay->setAttribute(Qt::WA_DeleteOnClose, false);
    pay->show();
    pay->DtDate->setDate(june);
    measure(engine, db, pay, "one period");
    delete pay;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home; // the windows' column options go here, not into the user's settings
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path()));
    QApplication app(argc, argv);
    run(QStringLiteral("sqlite"));
    if (TestDatabase::available(QStringLiteral("postgresql")))
        run(QStringLiteral("postgresql"));
    else
        std::printf("postgresql: no cluster reachable, not measured\n");
    return 0;
}
