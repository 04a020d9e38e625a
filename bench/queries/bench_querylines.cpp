// Fills a year of return slips (30 staff, 200 materials, one slip of four lines per staff
// member and day), then runs the return-line window's query for one month and for the whole
// year through the template into its grid, and the same statement bare through the engine's
// own client library (sqlite3, libpq), turning every value once into its shown text. The two
// sides alternate, three rounds each; prints the median times and the median of the ratios.
// PostgreSQL is measured when a cluster is reachable (PGHOST/PGPORT, as tests/run.sh gives).

#include "../BenchRounds.h"
#include "BareQuery.h"
#include "KvStringGrid.h"
#include "TBacklinesForm.h"
#include "TestDb.h"

#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QToolButton>
#include <cstdio>

namespace {

const int Staff = 30, Materials = 200, LinesPerSlip = 4;
const QDate YearStart(2025, 1, 1);

void fill(Connection &c)
{
    Transaction t(c);
    for (int m = 1; m <= Materials; ++m)
        c.execute("insert into tbda_cl (f_clbm,f_clmc,f_zjf,f_lxbm,f_clcd,f_bz) "
                  "values (?,?,?,?,0.75,'')",
                  {QStringLiteral("M%1").arg(m, 3, 10, QChar('0')), QStringLiteral("材料%1").arg(m),
                   QStringLiteral("Z%1").arg(m), QStringLiteral("L%1").arg(m % 5)});
    for (int l = 0; l < 5; ++l)
        c.execute("insert into tbda_cllx (f_lxbm,f_lxmc,f_bz) values (?,?,'')",
                  {QStringLiteral("L%1").arg(l), QStringLiteral("类型%1").arg(l)});
    for (int g = 1; g <= 5; ++g)
        c.execute("insert into tbda_gx (f_gxbm,f_gxmc,f_zjf,f_shjsff,f_shl,f_gzdj,f_bz) "
                  "values (?,?,?,0,0,0,'')",
                  {QStringLiteral("G%1").arg(g), QStringLiteral("工序%1").arg(g),
                   QStringLiteral("G%1").arg(g)});
    int serial = 0;
    for (QDate d = YearStart; d.year() == YearStart.year(); d = d.addDays(1)) {
        const QString day = d.toString("yyyyMMdd");
        for (int s = 1; s <= Staff; ++s) {
            const QString number =
                QStringLiteral("BEN%1-%2").arg(d.toString("yyMM")).arg(++serial, 7, 10, QChar('0'));
            c.execute("insert into tbnote_tlzb (f_zq,f_djhm,f_zdrq,f_tlrq,f_tlsj,f_jsrbm,f_jsrmc,"
                      "f_zdrbm,f_zdrmc,f_shrbm,f_shrmc,f_clzl,f_tlbz) "
                      "values (?,?,?,?,'090000',?,?,'0000','管理员',?,?,12.5,'')",
                      {d.toString("yyyyMM"), number, day, day, QStringLiteral("S%1").arg(s),
                       QStringLiteral("员工%1").arg(s), serial % 3 ? "0000" : "",
                       serial % 3 ? "管理员" : ""});
            for (int n = 1; n <= LinesPerSlip; ++n)
                c.execute(
                    "insert into tbnote_tlcb (f_djhm,f_dnxh,f_clbm,f_gxbm,f_clsl,f_hg,f_bz) "
                    "values (?,?,?,?,?,0,'')",
                    {number, n,
                     QStringLiteral("M%1").arg((serial * 7 + n) % Materials + 1, 3, 10, QChar('0')),
                     QStringLiteral("G%1").arg(n % 5 + 1), 1 + n % 3});
        }
    }
    t.commit();
}

void run(const QString &engine)
{
    TestDatabase db(engine);
    QElapsedTimer timer;
    timer.start();
    fill(db.conn());
    std::printf("%s: filled %d slips of %d lines in %.1f s\n", qPrintable(engine),
                Staff * YearStart.daysInYear(), LinesPerSlip, timer.elapsed() / 1000.0);

    BareQuery bare(engine, db.config());
    auto *form = new TBacklinesForm(db.conn(), "0000");
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    form->show();
    const struct
    {
        const char *name;
        QDate from, to;
    } ranges[] = {{"one month", YearStart, YearStart.addMonths(1).addDays(-1)},
                  {"whole year", YearStart, YearStart.addYears(1).addDays(-1)}};
    for (const auto &range : ranges) {
        form->DtDate1->setDate(range.from);
        form->DtDate2->setDate(range.to);
        const QueryStatement s =
            QueryBuild::statement(form->table(), form->Fields(), form->request(), db.conn().engine());
        long rows = 0;
        const BenchRounds r = BenchRounds::run([&] { rows = bare.run(s, form->Fields()); },
                                               [&] { form->RunQuery(); });
        std::printf("%s, %s: %d rows through the template into the grid %.0f ms; "
                    "%ld rows bare through %s %.0f ms; ratio %.2f (rounds %s)\n",
                    qPrintable(engine), range.name, form->Grid->RowCount() - 2, r.ours, rows,
                    bare.library(), r.theirs, r.ratio, qPrintable(r.rounds));
    }
    delete form;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home; // the window's column options go here, not into the user's settings
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path()));
    QApplication app(argc, argv);
    run(QStringLiteral("sqlite"));
    if (TestDatabase::available(QStringLiteral("postgresql")))
        run(QStringLiteral("postgresql"));
    else
        std::printf("postgresql: no cluster reachable, not measured\n");
    return 0;
}
