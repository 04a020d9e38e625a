#include "OpeningBook.h"
#include "Schema.h"
#include "SlipBook.h"
#include "SlipFixture.h"
#include "TestDb.h"

#include <QtTest>

using namespace SlipFixture;

namespace {

const SlipKind *kindNamed(const QString &name)
{
    if (name == "stock")
        return &SlipKind::stock();
    if (name == "draw")
        return &SlipKind::draw();
    if (name == "work")
        return &SlipKind::work();
    return &SlipKind::back();
}

// The engine and the slip kind as the data columns of a test.
void addKindRows()
{
    TestDatabase::addEngineRows("kind", {"stock", "draw", "work", "back"});
}

// A slip with lines of materials of both types; processing lines alternate input and
// output and carry weights.
Slip mixedSlip(const QString &staff = QStringLiteral("S01"))
{
    Slip s = slip({{"M1", "G1", 3}, {"M2", "G2", 0.5, false}, {"M3", "G1", 1.25}}, 5.3, staff);
    for (int i = 0; i < s.lines.size(); ++i) {
        s.lines[i].weight = 1.5 + i;
        s.lines[i].output = i % 2 == 1;
    }
    return s;
}

QString saveNew(SlipBook &book, Slip s, bool approve, const QString &op = QStringLiteral("0001"))
{
    auto check = book.check(s);
    if (!check.refusal.isEmpty())
        throw std::runtime_error(check.refusal.toStdString());
    book.save(s, check, nullptr, approve, op, op);
    return s.number;
}

void approveLoaded(SlipBook &book, const QString &number)
{
    const Slip loaded = *book.load(number);
    Slip s = loaded;
    auto check = book.check(s);
    if (!check.refusal.isEmpty())
        throw std::runtime_error(check.refusal.toStdString());
    book.save(s, check, &loaded, true, s.makerCode, "0001");
}

// The requisition-and-return entry of S01 returning from G1 to S02 drawing for G2.
QVector<Slip> pairSlips(const QVector<LineSpec> &lines, double weight, bool notQualified = false)
{
    Slip ret = slip(lines, weight, "S01"), req = slip(lines, weight, "S02");
    for (SlipLine &l : ret.lines) {
        l.stepCode = "G1";
        l.qualified = !notQualified;
    }
    for (SlipLine &l : req.lines)
        l.stepCode = "G2";
    return {req, ret}; // in the order of the pair's members
}

QStringList savePair(Connection &c, QVector<Slip> slips, bool approve,
                     TotalsSending sending = TotalsSending::Batched)
{
    const auto check = SlipPair::check(c, slips, sending);
    if (!check.refusal.isEmpty())
        throw std::runtime_error(check.refusal.toStdString());
    SlipPair::save(c, slips, check, approve, "0001", "0001", sending);
    return {slips[0].number, slips[1].number};
}

// Every row of the kind's tables, its line table and the running totals, as text.
QStringList contents(Connection &c, const SlipKind &k)
{
    QStringList rows;
    for (const QString &table : {k.masterTable, k.lineTable}) {
        for (Dataset ds = c.query("select * from " + table + " order by 1, 2"); !ds.eof();
             ds.next()) {
            QStringList values{table};
            for (int i = 0; i < ds.fieldCount(); ++i)
                values << ds.value(i).toString();
            rows << values.join('|');
        }
    }
    const Totals t = totals(c);
    for (auto it = t.cbegin(); it != t.cend(); ++it)
        rows << it.key() + '=' + QString::number(it.value(), 'g', 17);
    return rows;
}

} // namespace

// What holds for every kind of slip, each kind a data row beside the engine, and what
// the requisition-and-return pair and the openings add.
class TstSlipKinds : public QObject
{
    Q_OBJECT
private slots:
    // Numbers per kind from the kind's own series; loaded back as saved.
    void numberingAndLoad_data() { addKindRows(); }
    void numberingAndLoad()
    {
        QUENDAL_ENGINE(e);
        QFETCH(QString, kind);
        TestDatabase db(e);
        Connection &c = db.conn();
        seed(c);
        const SlipKind &k = *kindNamed(kind);
        SlipBook book(c, k);
        QCOMPARE(saveNew(book, mixedSlip(), false), head(c) + "-0000001");
        const QString second = saveNew(book, mixedSlip(), false);
        QCOMPARE(second, head(c) + "-0000002");
        QCOMPARE(count(c, "select count(*) from " + k.masterTable), 2);
        for (const SlipKind *other : SlipKind::singleKinds())
            if (other != &k)
                QCOMPARE(count(c, "select count(*) from " + other->masterTable), 0);

        const auto loaded = book.load(second);
        QVERIFY(loaded);
        QCOMPARE(loaded->lines.size(), 3);
        QCOMPARE(loaded->lines[1].materialCode, QStringLiteral("M2"));
        QCOMPARE(loaded->lines[1].quantity, 0.5);
        QCOMPARE(loaded->staffCode, QStringLiteral("S01"));
        QCOMPARE(loaded->remark, QStringLiteral("备注"));
        if (kind == "work") {
            QCOMPARE(loaded->lines[1].weight, 2.5);
            QVERIFY(loaded->lines[1].output);
            QVERIFY(!loaded->lines[0].output);
        } else {
            QCOMPARE(loaded->weight, 5.3);
        }
        QCOMPARE(loaded->lines[1].qualified, kind != "back");
        QCOMPARE(loaded->time.isEmpty(), k.timeColumn.isEmpty());
    }

    // Approve (on save or loaded) then withdraw leaves every total as it was, with lines
    // of different material types.
    void approveThenWithdraw_data() { addKindRows(); }
    void approveThenWithdraw()
    {
        QUENDAL_ENGINE(e);
        QFETCH(QString, kind);
        TestDatabase db(e);
        Connection &c = db.conn();
        seed(c);
        SlipBook book(c, *kindNamed(kind));
        saveNew(book, slip({{"M1", "G1", 1.25}, {"M2", "G2", 2}}, 3.5), true);
        const Totals before = totals(c);
        const QString onSave = saveNew(book, mixedSlip(), true);
        const QString loaded = saveNew(book, mixedSlip("S02"), false);
        approveLoaded(book, loaded);
        QVERIFY(!sameTotals(before, totals(c), false));
        book.withdraw(*book.load(onSave));
        book.withdraw(*book.load(loaded));
        QVERIFY(sameTotals(before, totals(c)));
        QVERIFY(!book.load(loaded)->isApproved());
    }

    // What one approval moves, per kind: columns, staff totals, the weight's type.
    void approvalMoves_data() { addKindRows(); }
    void approvalMoves()
    {
        QUENDAL_ENGINE(e);
        QFETCH(QString, kind);
        TestDatabase db(e);
        Connection &c = db.conn();
        seed(c);
        SlipBook book(c, *kindNamed(kind));
        saveNew(book, mixedSlip(), true);
        const QString month = "tbhj_matmonthcount", weight = "tbhj_matmonthweight";
        if (kind == "work") {
            // Inputs -5 and outputs 5, quantity and weight, each under its line's type.
            QCOMPARE(amount(c, month, "f_jgtrsl", {"M1", "G1"}), 3.0);
            QCOMPARE(amount(c, month, "f_jgccsl", {"M2", "G2"}), 0.5);
            QCOMPARE(amount(c, month, "f_jgtrsl", {"M3", "G1"}), 1.25);
            QCOMPARE(amount(c, weight, "f_jgtrzl", {"L1"}), 1.5 + 3.5);
            QCOMPARE(amount(c, weight, "f_jgcczl", {"L2"}), 2.5);
            QCOMPARE(amount(c, "tbhj_matdayweight", "f_jgcczl", {"L2"}), 2.5);
            QCOMPARE(count(c, "select count(*) from tbhj_staffmonthcount"), 0);
            return;
        }
        const char *qty = kind == "stock" ? "f_rksl" : kind == "draw" ? "f_llsl" : "f_tlsl";
        const char *wt = kind == "stock" ? "f_rkzl" : kind == "draw" ? "f_llzl" : "f_tlzl";
        QCOMPARE(amount(c, month, qty, {"M1", "G1"}), 3.0);
        QCOMPARE(amount(c, month, qty, {"M2", "G2"}), 0.5);
        // The weight once, under the type of the last line (M3: L1).
        QCOMPARE(amount(c, weight, wt, {"L1"}), 5.3);
        QCOMPARE(amount(c, weight, wt, {"L2"}), 0.0);
        if (kind == "stock") {
            QCOMPARE(count(c, "select count(*) from tbhj_staffmonthcount"), 0);
            QCOMPARE(count(c, "select count(*) from tbhj_staffmonthweight"), 0);
        } else {
            QCOMPARE(amount(c, "tbhj_staffmonthcount", qty, {"S01", "M1"}), 3.0);
            QCOMPARE(amount(c, "tbhj_staffmonthweight", wt, {"S01", "L1"}), 5.3);
        }
    }

    // The lines sent as one insert and the totals as one upsert per table leave the very
    // rows that one statement per line and per totals row leaves: codes in two spellings
    // (also outside ASCII), a line of an unknown material, a material and step twice, approval on
    // save and of a loaded slip, a withdrawal.
    void sendingPathsAgree_data() { addKindRows(); }
    void sendingPathsAgree()
    {
        QUENDAL_ENGINE(e);
        QFETCH(QString, kind);
        const SlipKind &k = *kindNamed(kind);
        QStringList result[2];
        for (int path = 0; path < 2; ++path) {
            TestDatabase db(e);
            Connection &c = db.conn();
            seed(c);
            // Whether "é1" names this material is the engine's to say, alike on both paths.
            c.execute("insert into tbda_cl (f_clbm, f_clmc, f_zjf, f_lxbm, f_clcd, f_bz) "
                      "values (?, ?, ?, ?, 0, '')",
                      {"É1", "耳环", "EH", "L2"});
            SlipBook book(c, k);
            book.setSending(path ? TotalsSending::Batched : TotalsSending::PerStatement);
            Slip s = slip({{"M1", "G1", 1.25},
                           {"m1", "g1", 2},
                           {"é1", "G1", 1},
                           {"X9", "G1", 7},
                           {"M2", "G2", 0.5},
                           {"M1", "G1", 3}},
                          4.75);
            for (int i = 0; i < s.lines.size(); ++i) {
                s.lines[i].weight = 0.25 + i;
                s.lines[i].output = i % 2 == 0;
            }
            const QString first = saveNew(book, s, true);
            approveLoaded(book, saveNew(book, mixedSlip("S02"), false));
            saveNew(book, mixedSlip(), true);
            book.withdraw(*book.load(first));
            QStringList rows = contents(c, k);
            // Times of the day differ between the runs; the rest must not.
            for (QString &r : rows)
                r.replace(QRegularExpression("\\|\\d{6}\\|"), "|time|");
            result[path] = rows;
        }
        QCOMPARE(result[1], result[0]);
    }

    // The staff check where the kind has one; stock-in and processing store the head's
    // staff code as typed.
    void staffCheck_data() { addKindRows(); }
    void staffCheck()
    {
        QUENDAL_ENGINE(e);
        QFETCH(QString, kind);
        TestDatabase db(e);
        Connection &c = db.conn();
        seed(c);
        const SlipKind &k = *kindNamed(kind);
        SlipBook book(c, k);
        Slip s = mixedSlip("X99");
        QCOMPARE(book.check(s).refusal, k.staffMissing);
        if (kind == "draw")
            QCOMPARE(k.staffMissing, QStringLiteral("领料人编码不存在，请更换再试！"));
        QCOMPARE(k.staffMissing.isEmpty(), kind == "stock" || kind == "work");
    }

    // A slip changed at another workstation since it was loaded: refused, nothing moves.
    void staleSlip_data() { addKindRows(); }
    void staleSlip()
    {
        QUENDAL_ENGINE(e);
        QFETCH(QString, kind);
        TestDatabase db(e);
        Connection &a = db.conn();
        seed(a);
        auto b = db.openAnother();
        SlipBook here(a, *kindNamed(kind)), there(*b, *kindNamed(kind));
        const QString number = saveNew(here, mixedSlip(), false);
        const Slip loaded = *here.load(number);
        approveLoaded(there, number);
        const Totals t = totals(a);
        Slip s = loaded;
        auto check = here.check(s);
        QVERIFY_THROWS_EXCEPTION(SlipRefused,
                                 here.save(s, check, &loaded, true, loaded.makerCode, "0000"));
        // The deletion race: approved meanwhile, so never deleted.
        QVERIFY(!here.isDeletable(number));
        QVERIFY_THROWS_EXCEPTION(SlipRefused, here.remove(loaded));
        there.withdraw(*there.load(number));
        QVERIFY_THROWS_EXCEPTION(SlipRefused, here.withdraw(loaded));
        QVERIFY(!a.inTransaction());
        QVERIFY(here.exists(number));
        QVERIFY(!sameTotals(t, totals(a), false)); // the other's withdrawal went through
        here.remove(*here.load(number));
        QVERIFY(!here.exists(number));
    }

    // The pair: two slips, one transaction, both approved or neither.
    void pairSaves_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("approve");
        TestDatabase::addEngineRows([](const TestDatabase::EngineRow &row) {
            row("no") << false;
            row("yes") << true;
        });
    }
    void pairSaves()
    {
        QUENDAL_ENGINE(e);
        QFETCH(bool, approve);
        TestDatabase db(e);
        Connection &c = db.conn();
        seed(c);
        // A requisition slip saved alone before: the series are independent.
        SlipBook draw(c, SlipKind::draw()), back(c, SlipKind::back());
        saveNew(draw, mixedSlip("S02"), false);
        const QStringList numbers = savePair(
            c, pairSlips({{"M1", "", 2}, {"X9", "", 7}, {"M2", "", 3}}, 4.5, true), approve);
        QCOMPARE(numbers, QStringList({head(c) + "-0000002", head(c) + "-0000001"}));
        const Slip req = *draw.load(numbers[0]), ret = *back.load(numbers[1]);
        QCOMPARE(req.staffCode, QStringLiteral("S02"));
        QCOMPARE(ret.staffCode, QStringLiteral("S01"));
        QCOMPARE(req.isApproved(), approve);
        QCOMPARE(ret.isApproved(), approve);
        QCOMPARE(req.remark, ret.remark);
        // The unknown material dropped from both, numbers kept with a gap.
        QCOMPARE(count(c, "select count(*) from tbnote_tlcb where f_dnxh = 3 and f_hg = 1"), 1);
        QCOMPARE(count(c, "select count(*) from tbnote_llcb where f_djhm = ?", {numbers[0]}), 2);
        QCOMPARE(ret.lines[0].stepCode, QStringLiteral("G1"));
        QCOMPARE(req.lines[1].stepCode, QStringLiteral("G2"));
        if (!approve) {
            QVERIFY(totals(c).isEmpty());
            return;
        }
        QCOMPARE(amount(c, "tbhj_matmonthcount", "f_tlsl", {"M2", "G1"}), 3.0);
        QCOMPARE(amount(c, "tbhj_matmonthcount", "f_llsl", {"M2", "G2"}), 3.0);
        QCOMPARE(amount(c, "tbhj_staffmonthcount", "f_tlsl", {"S01", "M1"}), 2.0);
        QCOMPARE(amount(c, "tbhj_staffmonthcount", "f_llsl", {"S02", "M1"}), 2.0);
        QCOMPARE(amount(c, "tbhj_matmonthweight", "f_tlzl", {"L2"}), 4.5);
        QCOMPARE(amount(c, "tbhj_staffmonthweight", "f_llzl", {"S02", "L2"}), 4.5);
        // Withdrawn one by one in their own windows, every total goes back to zero.
        draw.withdraw(*draw.load(numbers[0]));
        back.withdraw(*back.load(numbers[1]));
        QVERIFY(sameTotals(totals(c), {}));
    }

    // A failure anywhere inside the pair's transaction leaves neither slip nor total.
    void pairRollsBack_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("broken");
        TestDatabase::addEngineRows([](const TestDatabase::EngineRow &row) {
            row("requisitionLines") << "tbnote_llcb";
            row("staffWeight") << "tbhj_staffmonthweight";
            row("numberTaken") << "";
        });
    }
    void pairRollsBack()
    {
        QUENDAL_ENGINE(e);
        QFETCH(QString, broken);
        TestDatabase db(e);
        Connection &c = db.conn();
        seed(c);
        if (broken.isEmpty()) {
            // A line left under the requisition number the pair draws: the requisition is
            // written after the return slip, and its first line collides on the key.
            c.execute("insert into tbnote_llcb (f_djhm,f_dnxh,f_clbm,f_gxbm,f_clsl,f_bz) "
                      "values (?, 1, 'M1', 'G1', 1, '')",
                      {head(c) + "-0000001"});
        } else {
            c.execute("drop table " + broken);
        }
        const int requisitions = count(c, "select count(*) from tbnote_llzb");
        QVERIFY_THROWS_EXCEPTION(std::exception,
                                 savePair(c, pairSlips({{"M1", "", 2}, {"M2", "", 1}}, 3), true));
        QVERIFY(!c.inTransaction());
        QCOMPARE(count(c, "select count(*) from tbnote_tlzb"), 0);
        QCOMPARE(count(c, "select count(*) from tbnote_tlcb"), 0);
        QCOMPARE(count(c, "select count(*) from tbnote_llzb"), requisitions);
        for (const char *t :
             {"tbhj_matdaycount", "tbhj_matmonthcount", "tbhj_matdayweight", "tbhj_matmonthweight",
              "tbhj_staffdaycount", "tbhj_staffmonthcount", "tbhj_staffdayweight"})
            QCOMPARE(count(c, QStringLiteral("select count(*) from ") + t), 0);
    }

    // Eight workstations saving pairs and single slips at once: unique numbers in both
    // series, no deadlock, every amount exactly once.
    void pairsAndSinglesConcurrently_data() { TestDatabase::addEngineRows(); }
    void pairsAndSinglesConcurrently()
    {
        QUENDAL_ENGINE(e);
        TestDatabase db(e);
        Connection &c = db.conn();
        seed(c);
        const int stations = 8, rounds = 6;
        const QStringList errors = together(db.config(), stations, [&](Connection &conn, int i) {
            SlipBook draw(conn, SlipKind::draw()), back(conn, SlipKind::back());
            for (int r = 0; r < rounds; ++r) {
                if (i % 3 == 0)
                    saveNew(draw, slip({{"M2", "G2", 1}, {"M1", "G1", 1}}, 1, "S02"), true);
                else if (i % 3 == 1)
                    saveNew(back, slip({{"M1", "G1", 1}, {"M2", "G2", 1}}, 1), true);
                else
                    savePair(conn, pairSlips({{"M1", "", 1}, {"M2", "", 1}}, 1), true);
            }
        });
        QCOMPARE(errors, QStringList(stations));
        const int pairs = (stations / 3) * rounds, draws = ((stations + 2) / 3) * rounds,
                  backs = ((stations + 1) / 3) * rounds;
        QCOMPARE(count(c, "select count(distinct f_djhm) from tbnote_llzb"), draws + pairs);
        QCOMPARE(count(c, "select count(distinct f_djhm) from tbnote_tlzb"), backs + pairs);
        QCOMPARE(SlipBook(c, SlipKind::draw()).lastNumber(),
                 head(c) + QStringLiteral("-%1").arg(draws + pairs, 7, 10, QLatin1Char('0')));
        QCOMPARE(amount(c, "tbhj_matmonthcount", "f_llsl", {"M1", "G1"}), double(draws));
        QCOMPARE(amount(c, "tbhj_matmonthcount", "f_llsl", {"M1", "G2"}), double(pairs));
        QCOMPARE(amount(c, "tbhj_matmonthcount", "f_tlsl", {"M1", "G1"}), double(backs + pairs));
    }

    // Openings: added into the month rows' opening columns; twice adds twice.
    void openings_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("storeroom");
        TestDatabase::addEngineRows([](const TestDatabase::EngineRow &row) {
            row("staff") << false;
            row("storeroom") << true;
        });
    }
    void openings()
    {
        QUENDAL_ENGINE(e);
        QFETCH(bool, storeroom);
        TestDatabase db(e);
        Connection &c = db.conn();
        seed(c);
        const SlipKind &k = storeroom ? SlipKind::storeOpening() : SlipKind::staffOpening();
        OpeningBook book(c, k);
        Slip entry = slip({{"M1", "G1", 2}, {"M1", "G1", 1}, {"M2", "", 4}}, 6.5);
        for (int i = 0; i < 2; ++i) {
            Slip s = entry;
            const auto check = book.check(s);
            QCOMPARE(check.refusal, QString());
            book.save(s, check);
        }
        QVERIFY(!c.inTransaction());
        if (storeroom) {
            QCOMPARE(amount(c, "tbhj_matmonthcount", "f_qcsl", {"M1", "G1"}), 6.0);
            QCOMPARE(amount(c, "tbhj_matmonthcount", "f_qcsl", {"M2", ""}), 8.0);
            QCOMPARE(amount(c, "tbhj_matmonthweight", "f_qczl", {"L2"}), 13.0);
            QCOMPARE(count(c, "select count(*) from tbhj_staffmonthcount"), 0);
        } else {
            QCOMPARE(amount(c, "tbhj_staffmonthcount", "f_qcsl", {"S01", "M1"}), 6.0);
            QCOMPARE(amount(c, "tbhj_staffmonthcount", "f_qcsl", {"S01", "M2"}), 8.0);
            QCOMPARE(amount(c, "tbhj_staffmonthweight", "f_qczl", {"S01", "L2"}), 13.0);
            QCOMPARE(count(c, "select count(*) from tbhj_matmonthcount"), 0);
        }
        // Only month rows, and nothing else moved.
        QCOMPARE(count(c, "select count(*) from tbhj_matdaycount"), 0);
        QCOMPARE(count(c, "select count(*) from tbhj_staffdayweight"), 0);
        const double moved = c.scalar("select coalesce(sum(f_llsl + f_tlsl), 0) from "
                                      "tbhj_staffmonthcount")
                                 .toDouble();
        QCOMPARE(moved, 0.0);
    }

    // The refusals of the openings, each leaving the totals empty.
    void openingRefusals_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("storeroom");
        QTest::addColumn<QString>("staff");
        QTest::addColumn<QString>("period");
        QTest::addColumn<QString>("message");
        TestDatabase::addEngineRows([](const TestDatabase::EngineRow &row) {
            row("staffUnknown") << false << "S99"
                                << "" << QStringLiteral("员工编码不存在，请更换再试！");
            row("staffAnyPeriod") << false << "S01"
                                  << "199901" << QString();
            row("storeroomPeriod") << true << "S99"
                                   << "199901" << SlipBook::periodMismatchText();
            row("storeroomUnchecked") << true << "S99"
                                      << "" << QString();
        });
    }
    void openingRefusals()
    {
        QUENDAL_ENGINE(e);
        QFETCH(bool, storeroom);
        QFETCH(QString, staff);
        QFETCH(QString, period);
        QFETCH(QString, message);
        TestDatabase db(e);
        Connection &c = db.conn();
        seed(c);
        if (!period.isEmpty())
            c.execute("update tbSysMsg set f_csz = ? where f_csmc = 'JB_DQNY'", {period});
        OpeningBook book(c, storeroom ? SlipKind::storeOpening() : SlipKind::staffOpening());
        Slip s = slip({{"M1", "G1", 1}}, 1, staff);
        QCOMPARE(book.check(s).refusal, message);
        Slip none = slip({{"X9", "G1", 1}}, 1, "S01");
        QCOMPARE(book.check(none).refusal, SlipBook::noLinesText());
        QVERIFY(totals(c).isEmpty());
    }

    // A row that cannot be updated rolls back the whole entry with the kind's text, then the
    // engine's message naming the missing table.
    void openingFailure_data() { TestDatabase::addEngineRows(); }
    void openingFailure()
    {
        QUENDAL_ENGINE(e);
        TestDatabase db(e);
        Connection &c = db.conn();
        seed(c);
        c.execute("drop table tbhj_staffmonthweight");
        OpeningBook book(c, SlipKind::staffOpening());
        Slip s = slip({{"M1", "G1", 1}}, 1);
        const auto check = book.check(s);
        try {
            book.save(s, check);
            QFAIL("the entry went through");
        } catch (const SlipFailure &f) {
            QVERIFY2(f.text().startsWith(QStringLiteral("保存失败，更新员工重量初始化时错误！\n")),
                     qPrintable(f.text()));
            QVERIFY2(f.text().contains("tbhj_staffmonthweight", Qt::CaseInsensitive),
                     qPrintable(f.text()));
        }
        QVERIFY(!c.inTransaction());
        QCOMPARE(count(c, "select count(*) from tbhj_staffmonthcount"), 0);
    }
};

QTEST_GUILESS_MAIN(TstSlipKinds)
#include "tst_slipkinds.moc"
