// Opens the report window ("预览") of the return-line window twice over 30 rows and once over
// 10,000 rows, and prints how long each takes until the first page has been painted. Then the
// report window alone over a 10,000-row grid. Each round is a fresh process, so that "first"
// pays for fonts and the platform as a user's first preview does; three rounds alternate the
// engines and the median of each figure is printed. The SQLite side always; PostgreSQL when a
// cluster is reachable (PGHOST/PGPORT, as tests/run.sh gives). Runs under the platform the
// environment names (QT_QPA_PLATFORM), offscreen when none.

#include "Application.h"
#include "KvStringGrid.h"
#include "Modal.h"
#include "Print.h"
#include "TBacklinesForm.h"
#include "TestDb.h"

#include <QDateEdit>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <map>

namespace {

const QDate Small(2025, 1, 1), LargeFrom(2025, 2, 1), LargeTo(2025, 2, 28);

// Inserts the rows through the connection's own bulk insert.
void insertRows(Connection &c, const QString &table, const QStringList &columns,
                const QVector<QVariantList> &rows)
{
    QVariantList values;
    for (const QVariantList &row : rows)
        values += row;
    c.insertRows(table, columns, values);
}

// 30 one-line slips on the first day; 2,500 four-line slips over February.
void fill(Connection &c)
{
    Transaction t(c);
    QVector<QVariantList> rows;
    for (int m = 1; m <= 200; ++m)
        rows << QVariantList{QStringLiteral("M%1").arg(m, 3, 10, QChar('0')),
                             QStringLiteral("材料%1").arg(m),
                             QStringLiteral("Z%1").arg(m),
                             QStringLiteral("L%1").arg(m % 5),
                             0.75,
                             QString()};
    insertRows(c, "tbda_cl", {"f_clbm", "f_clmc", "f_zjf", "f_lxbm", "f_clcd", "f_bz"}, rows);
    for (int g = 1; g <= 5; ++g)
        c.execute("insert into tbda_gx (f_gxbm,f_gxmc,f_zjf,f_shjsff,f_shl,f_gzdj,f_bz) "
                  "values (?,?,?,0,0,0,'')",
                  {QStringLiteral("G%1").arg(g), QStringLiteral("工序%1").arg(g),
                   QStringLiteral("G%1").arg(g)});
    QVector<QVariantList> heads, lines;
    int serial = 0;
    auto slip = [&](const QDate &d, int lineCount) {
        const QString day = d.toString("yyyyMMdd");
        const QString number =
            QStringLiteral("BEN%1-%2").arg(d.toString("yyMM")).arg(++serial, 7, 10, QChar('0'));
        const int s = serial % 30 + 1;
        heads << QVariantList{d.toString("yyyyMM"),
                              number,
                              day,
                              day,
                              "090000",
                              QStringLiteral("S%1").arg(s),
                              QStringLiteral("员工%1").arg(s),
                              "0000",
                              QStringLiteral("管理员"),
                              "0000",
                              QStringLiteral("管理员"),
                              12.5,
                              ""};
        for (int n = 1; n <= lineCount; ++n)
            lines << QVariantList{
                number,
                n,
                QStringLiteral("M%1").arg((serial * 7 + n) % 200 + 1, 3, 10, QChar('0')),
                QStringLiteral("G%1").arg(n % 5 + 1),
                1 + n % 3,
                0,
                ""};
    };
    for (int i = 0; i < 30; ++i)
        slip(Small, 1);
    for (int i = 0; i < 2500; ++i)
        slip(LargeFrom.addDays(i % 28), 4);
    insertRows(c, "tbnote_tlzb",
               {"f_zq", "f_djhm", "f_zdrq", "f_tlrq", "f_tlsj", "f_jsrbm", "f_jsrmc", "f_zdrbm",
                "f_zdrmc", "f_shrbm", "f_shrmc", "f_clzl", "f_tlbz"},
               heads);
    insertRows(c, "tbnote_tlcb", {"f_djhm", "f_dnxh", "f_clbm", "f_gxbm", "f_clsl", "f_hg", "f_bz"},
               lines);
    t.commit();
}

QElapsedTimer clock;

// The report window's hook: lets the window show and paints its first page, then closes it.
int showFirstPage(QDialog *dialog)
{
    QCoreApplication::processEvents();
    if (QWidget *page = dialog->findChild<QWidget *>(QStringLiteral("PntBx")))
        page->repaint();
    return QDialog::Rejected;
}

// Prints one figure for the parent: "figure <name> <ms>".
void figure(const QString &name, double ms)
{
    std::printf("figure %s %.1f\n", qPrintable(name), ms);
    std::fflush(stdout);
}

void previewMs(TBacklinesForm *form, const QString &name)
{
    clock.start();
    form->TbPreviewClick();
    figure(name, clock.nsecsElapsed() / 1e6);
}

void run(const QString &engine)
{
    TestDatabase db(engine);
    fill(db.conn());
    auto *form = new TBacklinesForm(db.conn(), "0000");
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    form->show();
    form->DtDate1->setDate(Small);
    form->DtDate2->setDate(Small);
    form->RunQuery();
    const QString small = QStringLiteral("%1/%2-rows").arg(engine).arg(form->Grid->RowCount() - 2);
    previewMs(form, small + QStringLiteral("/first"));
    previewMs(form, small + QStringLiteral("/again"));
    form->DtDate1->setDate(LargeFrom);
    form->DtDate2->setDate(LargeTo);
    form->RunQuery();
    previewMs(form,
              QStringLiteral("%1/%2-rows/first-page").arg(engine).arg(form->Grid->RowCount() - 2));
    delete form;
}

// The report window alone over a grid of 10,000 rows.
void reportOnly()
{
    QVector<QStringList> rows;
    rows << QStringList{"材料编码", "材料名称", "数量", "重量", "金额", "备注"};
    for (int r = 1; r <= 10000; ++r)
        rows << QStringList{QStringLiteral("M%1").arg(r, 5, 10, QChar('0')),
                            QStringLiteral("黄金饰品加工"),
                            QString::number(r % 17),
                            QString::number((r * 37) % 10000 / 100.0, 'f', 2),
                            QString::number((r * 13) % 1000 / 10.0, 'f', 1),
                            QString()};
    const ReportGrid grid(rows, 1);
    clock.start();
    TFrmPrint report;
    report.SetDataSource(grid);
    report.ModuleName = QStringLiteral("报表");
    report.Initialize();
    report.ShowModal();
    figure(QStringLiteral("report-window/%1-rows/first-page").arg(rows.size() - 1),
           clock.nsecsElapsed() / 1e6);
}

// One round in this process: `what` is an engine or "report".
int child(int argc, char **argv, const QString &what)
{
    QTemporaryDir home; // the windows' options and layouts go here, not into the user's
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    Application app(argc, argv);
    ModalHook modal(showFirstPage);
    if (what == QLatin1String("report"))
        reportOnly();
    else
        run(what);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 3 && qstrcmp(argv[1], "--round") == 0)
        return child(1, argv, QString::fromLatin1(argv[2]));

    QCoreApplication app(argc, argv);
    QStringList parts{QStringLiteral("sqlite")};
    if (TestDatabase::available(QStringLiteral("postgresql")))
        parts << QStringLiteral("postgresql");
    else
        std::printf("postgresql: no cluster reachable, not measured\n");
    parts << QStringLiteral("report");
    std::printf("platform %s; three rounds, each part in a fresh process\n",
                qgetenv("QT_QPA_PLATFORM").constData());
    std::map<QString, std::vector<double>> figures;
    QStringList order;
    static const QRegularExpression line(QStringLiteral("^figure (\\S+) ([0-9.]+)$"));
    for (int round = 1; round <= 3; ++round) {
        for (const QString &part : parts) {
            QProcess p;
            p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--round"), part});
            p.waitForFinished(-1);
            for (const QString &text : QString::fromUtf8(p.readAllStandardOutput()).split('\n')) {
                const QRegularExpressionMatch m = line.match(text.trimmed());
                if (!m.hasMatch())
                    continue;
                if (!figures.count(m.captured(1)))
                    order << m.captured(1);
                figures[m.captured(1)].push_back(m.captured(2).toDouble());
            }
        }
    }
    for (const QString &name : order) {
        std::vector<double> v = figures[name];
        QStringList each;
        for (double x : v)
            each << QString::number(x, 'f', 0);
        std::sort(v.begin(), v.end());
        std::printf("%-42s median %6.0f ms  (rounds: %s)\n", qPrintable(name), v[v.size() / 2],
                    qPrintable(each.join(QStringLiteral(", "))));
    }
    return 0;
}
