/*
 * Qt Test cases that run SlipBook on every engine row TestDatabase supplies, each case on a fresh
 * seeded database and a book of SlipKind::back(). They cover number drawing, the checks and the
 * save, approval, withdrawal and deletion, browsing, rollback on failure, and clashes between two
 * connections or threads. The helpers below plant master rows straight into tbnote_tlzb, or replay
 * a workstation's order of calls. That order is check() first, whose result (refusal, period,
 * typeCode) is handed to save() together with the slip as loaded, or nullptr for a new one. Totals
 * are compared through the fixture's totals(), sameTotals() and amount().
 */
#include "Schema.h"
#include "SlipBook.h"
#include "SlipFixture.h"
#include "SlipLocks.h"
#include "TestDb.h"

#include <QtTest>
#include <atomic>
#include <chrono>
#include <limits>
#include <thread>

using namespace SlipFixture;

namespace {

// Writes a master row with no lines straight into tbnote_tlzb, bypassing SlipBook, so a case can
// plant any number, even a malformed one, and any checker text. The period is read from JB_DQNY so
// the row lies in the current period, the only one browsing reaches.
void insertMaster(Connection &c, const QString &number, const QString &checker = QString())
{
    // Thirteen columns and thirteen placeholders: fixed dates, staff S01, maker 0000, the given
    // checker, and a weight of 0.
    c.execute("insert into tbnote_tlzb (f_zq,f_djhm,f_zdrq,f_tlrq,f_tlsj,f_jsrbm,f_jsrmc,f_zdrbm,"
              "f_zdrmc,f_shrbm,f_shrmc,f_clzl,f_tlbz) values (?,?,?,?,?,?,?,?,?,?,?,?,?)",
              {c.scalar("select f_csz from tbSysMsg where f_csmc = 'JB_DQNY'").toString(), number,
               "20030101", "20030101", "000000", "S01", "", "0000", "", checker, "", 0.0, ""});
}

// Saves a new slip as a workstation would: checks, then the transaction.
QString saveNew(SlipBook &book, Slip s, bool approve, const QString &op = QStringLiteral("0001"))
{
    // check() may change the slip (an unknown material's code is cleared), so it runs on this copy
    // first, and save() gets both the changed slip and the check's result.
    auto check = book.check(s);
    // A refusal is thrown as a plain exception, so a case that expects a save to go through fails
    // loudly.
    if (!check.refusal.isEmpty())
        throw std::runtime_error(check.refusal.toStdString());
    // nullptr marks a new slip; the same operator is passed as maker and as the one who approves.
    book.save(s, check, nullptr, approve, op, op);
    // save() has filled in the number it drew.
    return s.number;
}

// Approves a stored unapproved slip as the "审核" command does: loaded, saved approved.
void approveLoaded(SlipBook &book, const QString &number,
                   const QString &op = QStringLiteral("0001"))
{
    // Dereferences load()'s result, so the slip must exist. The untouched copy goes to save() as
    // the slip as loaded, which lets save() see a change made elsewhere since loading.
    const Slip loaded = *book.load(number);
    Slip s = loaded;
    auto check = book.check(s);
    if (!check.refusal.isEmpty())
        throw std::runtime_error(check.refusal.toStdString());
    // The stored maker is kept; `op` is the operator who approves.
    book.save(s, check, &loaded, true, s.makerCode, op);
}

// Rows in the running-total tables, but for `except`.
int totalRows(Connection &c, const QString &except)
{
    // Counts the rows of all eight running-total tables but `except`, which a case has dropped;
    // counting a dropped table would fail.
    int n = 0;
    for (const char *t : {"tbhj_matdaycount", "tbhj_matmonthcount", "tbhj_matdayweight",
                          "tbhj_matmonthweight", "tbhj_staffdaycount", "tbhj_staffmonthcount",
                          "tbhj_staffdayweight", "tbhj_staffmonthweight"})
        if (except != t)
            n += count(c, QStringLiteral("select count(*) from ") + t);
    return n;
}

} // namespace

// The slip logic on both engines: numbering, the checks of a save, the save, approval,
// withdrawal and deletion transactions, and what two workstations may do to one slip.
class TstSlipBook : public QObject
{
    Q_OBJECT
private slots:
    // Rows for nextNumber(): the serials planted before drawing and the serial expected back.
    void numbering_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QStringList>("stored"); // serials stored under this period's head
        QTest::addColumn<QString>("expected");   // next serial; "-" when none can be drawn
        TestDatabase::addEngineRows([](const TestDatabase::EngineRow &row) {
            row("first") << QStringList() << "0000001";
            row("afterNine") << QStringList{"0000003", "0000009"} << "0000010";
            // "XYZ:" marks a number under another head, built below from XYZ and the last four
            // characters of the current head.
            row("otherHeadIgnored") << QStringList{"XYZ:0000004"} << "0000001";
            // The serial carries over digits: 0000099 is followed by 0000100.
            row("carry") << QStringList{"0000099"} << "0000100";
            // Only well-formed numbers of the head count.
            row("notANumber") << QStringList{"00000A1"} << "0000001";
            // The malformed 99999x9 and 0000a99 are passed over, so the highest counted serial is
            // 0000004 and 0000005 follows.
            row("foreignAbove") << QStringList{"0000004", "99999x9", "0000a99"} << "0000005";
            // "99" is shorter than seven digits and does not count, so 0000007 gives 0000008.
            row("shortSerial") << QStringList{"0000007", "99"} << "0000008";
            // Once 9999999 is stored there is no next serial, whatever else is stored.
            row("usedUp") << QStringList{"0000001", "9999999"} << "-";
        });
    }
    // Plants the row's numbers as head-dash-serial, then compares what nextNumber() draws.
    void numbering()
    {
        QUENDAL_ENGINE(e);
        QFETCH(QStringList, stored);
        QFETCH(QString, expected);
        TestDatabase db(e);
        seed(db.conn());
        SlipBook book(db.conn(), SlipKind::back());
        const QString h = head(db.conn());
        QCOMPARE(book.numberHead(), h);
        // The head itself is seven characters long.
        QCOMPARE(h.size(), 7);
        for (const QString &s : stored) {
            // For "XYZ:0000004" the planted number is "XYZ", the head's last four characters, a
            // dash and 0000004: another head of the same length.
            if (s.contains(':'))
                insertMaster(db.conn(),
                             s.section(':', 0, 0) + h.right(4) + '-' + s.section(':', 1));
            else
                insertMaster(db.conn(), h + '-' + s);
        }
        // nextNumber() returns an empty optional when no serial can be drawn.
        const auto next = book.nextNumber(h);
        if (expected == "-")
            QVERIFY(!next);
        else
            QCOMPARE(*next, h + '-' + expected);
    }

    // A new slip is never saved without a well-formed number: a foreign number of the
    // head is passed over, a used-up serial or a head of other than seven characters is
    // refused plainly, and nothing is written.
    void numberingOnSave_data()
    {
        QTest::addColumn<QString>("engine");
        // The code written to JB_KPDH decides the head; the rows show a three-character code saved
        // and two or four characters refused with headRefusedText.
        QTest::addColumn<QString>("kpdh");    // billing-point code
        QTest::addColumn<QString>("stored");  // serial stored under the head, "" none
        QTest::addColumn<QString>("refusal"); // "" when saved under serials 1 and 2
        TestDatabase::addEngineRows([](const TestDatabase::EngineRow &row) {
            row("foreign") << "ABC"
                           << "99999x9"
                           << "";
            row("usedUp") << "ABC"
                          << "9999999" << SlipBook::numberingRefusedText();
            row("shortCode") << "AB"
                             << "" << SlipBook::headRefusedText();
            row("longCode") << "ABCD"
                            << "" << SlipBook::headRefusedText();
        });
    }
    // The refusal comes from save(), not from check(): check() passes every row here.
    void numberingOnSave()
    {
        QUENDAL_ENGINE(e);
        QFETCH(QString, kpdh);
        QFETCH(QString, stored);
        QFETCH(QString, refusal);
        TestDatabase db(e);
        Connection &c = db.conn();
        seed(c);
        // Changed before SlipBook is built, so the book's head is built from the row's code.
        c.execute("update tbSysMsg set f_csz = ? where f_csmc = 'JB_KPDH'", {kpdh});
        SlipBook book(c, SlipKind::back());
        const QString h = book.numberHead();
        // The planted serial, if any, goes under the book's own head.
        if (!stored.isEmpty())
            insertMaster(c, h + '-' + stored);
        const int before = count(c, "select count(*) from tbnote_tlzb");
        // Two saves, so the second draws its number after the first was stored; a refused row is
        // refused both times with nothing left behind.
        for (int i = 0; i < 2; ++i) { // the second save after the first one too
            Slip s = slip({{"M1", "G1", 1}}, 1);
            const auto check = book.check(s);
            QCOMPARE(check.refusal, QString());
            if (refusal.isEmpty()) {
                book.save(s, check, nullptr, true, "0001", "0001");
                // Serials start at 1 whatever foreign number is stored: i = 0 gives "0000001", i =
                // 1 gives "0000002".
                QCOMPARE(s.number, h + '-' + QString::number(i + 1).rightJustified(7, '0'));
                QCOMPARE(count(c, "select count(*) from tbnote_tlzb where f_djhm = ?", {s.number}),
                         1);
            } else {
                try {
                    book.save(s, check, nullptr, true, "0001", "0001");
                    QFAIL("saved without a number");
                } catch (const SlipRefused &r) {
                    QCOMPARE(r.text(), refusal);
                }
                // A refused save leaves no transaction open on the connection, and no master, line
                // or total.
                QVERIFY(!c.inTransaction());
                QCOMPARE(count(c, "select count(*) from tbnote_tlzb"), before);
                QCOMPARE(count(c, "select count(*) from tbnote_tlcb"), 0);
                QVERIFY(totals(c).isEmpty());
            }
        }
    }

    void saveUnapproved_data() { TestDatabase::addEngineRows(); }
    // An unapproved save writes the master and its lines but no totals.
    void saveUnapproved()
    {
        QUENDAL_ENGINE(e);
        TestDatabase db(e);
        Connection &c = db.conn();
        seed(c);
        SlipBook book(c, SlipKind::back());
        // Four lines: an unqualified second line, an empty third one, and a lower-case code on the
        // fourth.
        Slip s =
            slip({{"M1", "G1", 2.5}, {"M2", "G2", 1, false}, {"", "", 0}, {"m3", "G1", 4}}, 7.5);
        // Saved by operator 0000, whose name appears below as the maker's.
        const QString number = saveNew(book, s, false, "0000");
        QCOMPARE(number, head(c) + "-0000001");

        Dataset m = c.query("select * from tbnote_tlzb");
        QCOMPARE(m.recordCount(), 1);
        QCOMPARE(m.asString("f_djhm"), number);
        // Unapproved: the checker's code and name stay empty.
        QCOMPARE(m.asString("f_shrbm"), QString());
        QCOMPARE(m.asString("f_shrmc"), QString());
        QCOMPARE(m.asString("f_zdrbm"), QStringLiteral("0000"));
        QCOMPARE(m.asString("f_zdrmc"), QStringLiteral("管理员"));
        QCOMPARE(m.asString("f_jsrbm"), QStringLiteral("S01"));
        QCOMPARE(m.asString("f_jsrmc"), QStringLiteral("张三"));
        QCOMPARE(m.asFloat("f_clzl"), 7.5);
        QCOMPARE(m.asString("f_tlbz"), QStringLiteral("备注"));
        // Dates come from the server's clock, and f_zq is its year and month, the first six
        // characters of yyyyMMdd.
        const QString today = c.serverNow().toString("yyyyMMdd");
        QCOMPARE(m.asString("f_zdrq"), today);
        QCOMPARE(m.asString("f_tlrq"), today);
        QCOMPARE(m.asString("f_tlsj").size(), 6);
        QCOMPARE(m.asString("f_zq"), today.left(6));

        // Lines keep their position as number; the empty third line leaves a gap.
        Dataset l = c.query("select * from tbnote_tlcb order by f_dnxh");
        QCOMPARE(l.recordCount(), 3);
        const QList<QVariantList> want = {
            {1, "M1", "G1", 2.5, 0}, {2, "M2", "G2", 1.0, 1}, {4, "m3", "G1", 4.0, 0}};
        for (const QVariantList &w : want) {
            QCOMPARE(l.asInteger("f_dnxh"), w[0].toInt());
            QCOMPARE(l.asString("f_clbm"), w[1].toString());
            QCOMPARE(l.asString("f_gxbm"), w[2].toString());
            QCOMPARE(l.asFloat("f_clsl"), w[3].toDouble());
            QCOMPARE(l.asInteger("f_hg"), w[4].toInt());
            l.next();
        }
        // Nothing is booked until approval.
        QVERIFY(totals(c).isEmpty());

        // Loaded again: the lines come back in order with the master data's names.
        const auto loaded = book.load(number);
        QVERIFY(loaded);
        QVERIFY(!loaded->isApproved());
        QCOMPARE(loaded->lines.size(), 3);
        QCOMPARE(loaded->lines[0].materialName, QStringLiteral("戒指"));
        QCOMPARE(loaded->lines[0].stepMnemonic, QStringLiteral("PG"));
        QVERIFY(!loaded->lines[1].qualified);
        QCOMPARE(loaded->lines[2].materialMnemonic, QStringLiteral("SZ"));
    }

    void saveApproved_data() { TestDatabase::addEngineRows(); }
    // Saving approved books every line into the count tables and the weight once into the weight
    // tables.
    void saveApproved()
    {
        QUENDAL_ENGINE(e);
        TestDatabase db(e);
        Connection &c = db.conn();
        seed(c);
        SlipBook book(c, SlipKind::back());
        saveNew(book, slip({{"M1", "G1", 2.5}, {"M1", "G2", 1, false}, {"M2", "G2", 3}}, 7.5),
                true);

        Dataset m = c.query("select * from tbnote_tlzb");
        // The operator who approved is stored as checker, with the name looked up.
        QCOMPARE(m.asString("f_shrbm"), QStringLiteral("0001"));
        QCOMPARE(m.asString("f_shrmc"), QStringLiteral("王五"));
        // One slip on one day, so the day table and the month table hold the same amounts.
        for (const char *t : {"tbhj_matdaycount", "tbhj_matmonthcount"}) {
            QCOMPARE(amount(c, t, "f_tlsl", {"M1", "G1"}), 2.5);
            // The unqualified M1/G2 line is booked like the others.
            QCOMPARE(amount(c, t, "f_tlsl", {"M1", "G2"}), 1.0); // unqualified lines count too
            QCOMPARE(amount(c, t, "f_tlsl", {"M2", "G2"}), 3.0);
            QCOMPARE(amount(c, t, "f_llsl", {"M1", "G1"}), 0.0);
        }
        for (const char *t : {"tbhj_staffdaycount", "tbhj_staffmonthcount"}) {
            // Staff totals are keyed by staff and material, so M1's lines add up across steps: 2.5
            // + 1 = 3.5.
            QCOMPARE(amount(c, t, "f_tlsl", {"S01", "M1"}), 3.5);
            QCOMPARE(amount(c, t, "f_tlsl", {"S01", "M2"}), 3.0);
        }
        // The weight once, under the type of the last line's material (M2: L2).
        for (const char *t : {"tbhj_matdayweight", "tbhj_matmonthweight"}) {
            QCOMPARE(amount(c, t, "f_tlzl", {"L2"}), 7.5);
            QCOMPARE(amount(c, t, "f_tlzl", {"L1"}), 0.0);
        }
        for (const char *t : {"tbhj_staffdayweight", "tbhj_staffmonthweight"})
            QCOMPARE(amount(c, t, "f_tlzl", {"S01", "L2"}), 7.5);
        // A single row in the day weight table, dated today by the server's clock.
        QCOMPARE(count(c, "select count(*) from tbhj_matdayweight"), 1);
        QCOMPARE(c.scalar("select f_zdrq from tbhj_matdayweight").toString(),
                 c.serverNow().toString("yyyyMMdd"));
    }

    // Rows in the order check() tests them, with the refusal text expected or "" for none.
    void refusals_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("staff");
        QTest::addColumn<QString>("material");
        QTest::addColumn<QString>("period"); // "" keeps the current period
        QTest::addColumn<QString>("message");
        // The staff refusal text belongs to the slip kind, the others to SlipBook.
        const SlipKind &k = SlipKind::back();
        TestDatabase::addEngineRows([&](const TestDatabase::EngineRow &row) {
            // In the order checked: the staff check comes before the line check.
            row("unknownStaff") << "S99"
                                << "X9"
                                << "199901" << k.staffMissing;
            // Staff 0001 is accepted, so the staff check takes a code of any type.
            row("staffOfAnyType") << "0001"
                                  << "M1"
                                  << ""
                                  << "";
            // X9 is unknown and is the only line, so no line is left and noLinesText is given.
            row("noKnownMaterial") << "S01"
                                   << "X9"
                                   << "199901" << SlipBook::noLinesText();
            // A known staff and material with JB_DQNY set to 199901, which differs from the
            // server's month, gives the period refusal.
            row("periodMismatch") << "S01"
                                  << "M1"
                                  << "199901" << SlipBook::periodMismatchText();
        });
    }
    void refusals()
    {
        QUENDAL_ENGINE(e);
        QFETCH(QString, staff);
        QFETCH(QString, material);
        QFETCH(QString, period);
        QFETCH(QString, message);
        TestDatabase db(e);
        Connection &c = db.conn();
        seed(c);
        // An empty period keeps the seeded JB_DQNY.
        if (!period.isEmpty())
            c.execute("update tbSysMsg set f_csz = ? where f_csmc = 'JB_DQNY'", {period});
        SlipBook book(c, SlipKind::back());
        Slip s = slip({{material, "G1", 1}}, 1, staff);
        // check() alone writes nothing: no master and no totals.
        QCOMPARE(book.check(s).refusal, message);
        QCOMPARE(count(c, "select count(*) from tbnote_tlzb"), 0);
        QVERIFY(totals(c).isEmpty());
    }

    // Quantities and weights that are not finite or not below the bound are refused
    // before anything is written, naming the line; the same on both engines.
    void amounts_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<double>("first");
        QTest::addColumn<double>("second");
        QTest::addColumn<double>("weight");
        // A value is refused at or beyond ±1e12, not finite, or NaN, and the first bad line is
        // named.
        QTest::addColumn<QString>("message"); // "" when the slip is saved
        const double inf = std::numeric_limits<double>::infinity();
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const QString line1 = SlipBook::lineAmountText(1), line2 = SlipBook::lineAmountText(2);
        TestDatabase::addEngineRows([&](const TestDatabase::EngineRow &row) {
            row("nan") << 1.0 << nan << 1.0 << line2;
            row("inf") << inf << 1.0 << 1.0 << line1;
            row("minusInf") << 1.0 << -inf << 1.0 << line2;
            // 1e308 is finite but not below the bound, so the first line is refused on its own.
            row("sumOverflows") << 1e308 << 1e308 << 1.0 << line1;
            // Exactly 1e12 is refused, and so is -1e12.
            row("atBound") << 1.0 << 1e12 << 1.0 << line2;
            row("negativeAtBound") << -1e12 << 1.0 << 1.0 << line1;
            row("weightNan") << 1.0 << 1.0 << nan << SlipBook::weightAmountText();
            row("weightAtBound") << 1.0 << 1.0 << -1e12 << SlipBook::weightAmountText();
            // The largest values just below the bound, positive and negative, are saved and booked
            // as given.
            row("belowBound") << 999999999999.0 << -999999999999.0 << 999999999999.0 << "";
        });
    }
    void amounts()
    {
        QUENDAL_ENGINE(e);
        QFETCH(double, first);
        QFETCH(double, second);
        QFETCH(double, weight);
        QFETCH(QString, message);
        TestDatabase db(e);
        Connection &c = db.conn();
        seed(c);
        SlipBook book(c, SlipKind::back());
        // Two lines on M1 and M2 under step G1, and a weight that goes under M2's type L2, the
        // last line's material.
        Slip s = slip({{"M1", "G1", first}, {"M2", "G1", second}}, weight);
        const auto check = book.check(s);
        QCOMPARE(check.refusal, message);
        if (!message.isEmpty()) {
            QCOMPARE(count(c, "select count(*) from tbnote_tlzb"), 0);
            return;
        }
        book.save(s, check, nullptr, true, "0001", "0001");
        QCOMPARE(amount(c, "tbhj_matmonthcount", "f_tlsl", {"M1", "G1"}), first);
        QCOMPARE(amount(c, "tbhj_matmonthcount", "f_tlsl", {"M2", "G1"}), second);
        QCOMPARE(amount(c, "tbhj_matmonthweight", "f_tlzl", {"L2"}), weight);
    }

    void unknownMaterialDropped_data() { TestDatabase::addEngineRows(); }
    void unknownMaterialDropped()
    {
        QUENDAL_ENGINE(e);
        TestDatabase db(e);
        Connection &c = db.conn();
        seed(c);
        SlipBook book(c, SlipKind::back());
        // An unknown material between two known ones.
        Slip s = slip({{"M2", "G1", 1}, {"X9", "G1", 2}, {"M1", "G1", 3}}, 4);
        const auto check = book.check(s);
        QCOMPARE(check.refusal, QString());
        // check() clears the unknown line's code on the slip itself, and passes.
        QCOMPARE(s.lines[1].materialCode, QString());
        // The type comes from the last known line, M1, which is of type L1.
        QCOMPARE(check.typeCode, QStringLiteral("L1"));
        book.save(s, check, nullptr, false, "0001", "0001");
        // The cleared line is not stored, and M1 keeps its position, 3.
        QCOMPARE(count(c, "select count(*) from tbnote_tlcb"), 2);
        QCOMPARE(count(c, "select count(*) from tbnote_tlcb where f_dnxh = 3 and f_clbm = 'M1'"),
                 1);
    }

    // Approve then withdraw leaves every total as it was, also for a slip whose lines
    // have materials of different types (the weight comes back from the type it went to).
    void approveThenWithdraw_data()
    {
        // Approval either on the first save or as a later approval of the loaded slip.
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("approveOnSave");
        TestDatabase::addEngineRows([](const TestDatabase::EngineRow &row) {
            row("onSave") << true;
            row("loaded") << false;
        });
    }
    void approveThenWithdraw()
    {
        QUENDAL_ENGINE(e);
        QFETCH(bool, approveOnSave);
        TestDatabase db(e);
        Connection &c = db.conn();
        seed(c);
        SlipBook book(c, SlipKind::back());
        // Totals that were there before.
        saveNew(book, slip({{"M1", "G1", 1.25}, {"M2", "G2", 2}}, 3.5), true);
        const Totals before = totals(c);

        // Lines of materials of more than one type; the weight is booked under the type of the
        // last line's material.
        const QString number =
            saveNew(book, slip({{"M1", "G1", 3}, {"M3", "G2", 0.1}, {"M2", "G1", 0.2}}, 5.3),
                    approveOnSave);
        if (!approveOnSave)
            approveLoaded(book, number);
        QVERIFY(book.load(number)->isApproved());
        // The approval has moved the totals.
        QVERIFY(!sameTotals(before, totals(c), false));

        // Withdrawing a freshly loaded slip takes every amount back, the weight from the type it
        // went to.
        book.withdraw(*book.load(number));
        QVERIFY(sameTotals(before, totals(c)));
        const auto after = book.load(number);
        QVERIFY(!after->isApproved());
        // The checker is cleared, and the lines stay as they were.
        QCOMPARE(after->checkerName, QString());
        QCOMPARE(after->lines.size(), 3);
    }

    void deleteSlip_data() { TestDatabase::addEngineRows(); }
    void deleteSlip()
    {
        QUENDAL_ENGINE(e);
        TestDatabase db(e);
        Connection &c = db.conn();
        seed(c);
        SlipBook book(c, SlipKind::back());
        // Three slips under serials 1, 2 and 3; only the middle one is approved.
        const QString first = saveNew(book, slip({{"M1", "G1", 1}}, 1), false);
        const QString approved = saveNew(book, slip({{"M1", "G1", 3}}, 1), true);
        const QString newest = saveNew(book, slip({{"M1", "G1", 2}, {"M2", "G1", 2}}, 1), false);
        QCOMPARE(newest, head(c) + "-0000003");
        const Totals t = totals(c);

        // An approved slip can't be deleted: remove() refuses and the slip stays.
        QVERIFY(!book.isDeletable(approved));
        QVERIFY_THROWS_EXCEPTION(SlipRefused, book.remove(*book.load(approved)));
        QVERIFY(book.exists(approved));

        // Deleting the newest slip gives its number back to the next new slip.
        QVERIFY(book.isDeletable(newest));
        book.remove(*book.load(newest));
        QVERIFY(!book.exists(newest));
        QCOMPARE(count(c, "select count(*) from tbnote_tlcb where f_djhm = ?", {newest}), 0);
        // Numbering takes the highest stored serial plus one, so deleting the highest slip gives
        // its number back.
        QCOMPARE(*book.nextNumber(head(c)), newest);
        // A slip other than the highest can be deleted too; the approved slip, serial 2, is then
        // the last.
        book.remove(*book.load(first));
        QVERIFY(!book.exists(first));
        QCOMPARE(book.lastNumber(), approved);
        // Only the approved slip had booked anything, and it is still there.
        QVERIFY(sameTotals(t, totals(c))); // deleting touches no totals
    }

    // A checker of blanks counts as unapproved everywhere: loaded, saved, approved and
    // deleted alike.
    void blankChecker_data() { TestDatabase::addEngineRows(); }
    void blankChecker()
    {
        QUENDAL_ENGINE(e);
        TestDatabase db(e);
        Connection &c = db.conn();
        seed(c);
        SlipBook book(c, SlipKind::back());
        const QString h = head(c);
        // Both planted masters have a checker of three blanks.
        insertMaster(c, h + "-0000001", "   ");
        insertMaster(c, h + "-0000002", "   ");
        QVERIFY(!book.load(h + "-0000001")->isApproved());
        QVERIFY(book.isDeletable(h + "-0000001"));
        book.remove(*book.load(h + "-0000001"));
        QVERIFY(!book.exists(h + "-0000001"));
        // Withdrawing a slip with a blank checker is refused, as for any unapproved slip.
        QVERIFY_THROWS_EXCEPTION(SlipRefused, book.withdraw(*book.load(h + "-0000002")));
        // insertMaster writes no lines, and a slip with no line is refused at check, so a line is
        // added directly.
        c.execute("insert into tbnote_tlcb (f_djhm,f_dnxh,f_clbm,f_gxbm,f_clsl,f_hg,f_bz) "
                  "values (?, 1, 'M1', 'G1', 2, 0, '')",
                  {h + "-0000002"});
        approveLoaded(book, h + "-0000002");
        QVERIFY(book.load(h + "-0000002")->isApproved());
        QVERIFY(!book.isDeletable(h + "-0000002"));
    }

    void browse_data() { TestDatabase::addEngineRows(); }
    void browse()
    {
        QUENDAL_ENGINE(e);
        TestDatabase db(e);
        Connection &c = db.conn();
        seed(c);
        SlipBook book(c, SlipKind::back());
        // With no slips the first and last numbers are empty strings.
        QCOMPARE(book.firstNumber(), QString());
        QCOMPARE(book.lastNumber(), QString());
        const QString h = head(c);
        // Planted out of order; browsing goes by number.
        for (const char *s : {"0000002", "0000001", "0000003"})
            insertMaster(c, h + '-' + s);
        // A slip of another period is not reached.
        c.execute("update tbnote_tlzb set f_zq = '199901' where f_djhm = ?", {h + "-0000003"});
        QCOMPARE(book.firstNumber(), h + "-0000001");
        // Serial 3 is in another period, so the last number reached is serial 2.
        QCOMPARE(book.lastNumber(), h + "-0000002");
        QCOMPARE(book.previousNumber(h + "-0000002"), h + "-0000001");
        // An empty string means there is nothing before or after.
        QCOMPARE(book.previousNumber(h + "-0000001"), QString());
        QCOMPARE(book.followingNumber(h + "-0000001"), h + "-0000002");
        QCOMPARE(book.followingNumber(h + "-0000002"), QString());
        // previousNumber() of a number that doesn't exist gives the highest one below it.
        QCOMPARE(book.previousNumber(h + "-0000009"), h + "-0000002");
        // exists() still finds the slip of the other period.
        QVERIFY(book.exists(h + "-0000003"));
        QVERIFY(!book.exists(h + "-0000004"));
    }

    // A totals update that fails anywhere leaves no master, no line and no total behind.
    void failureRollsBack_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("broken");
        QTest::addColumn<QString>("message");
        TestDatabase::addEngineRows([](const TestDatabase::EngineRow &row) {
            // Each row drops one month table, and each table has its own text.
            row("matQty") << "tbhj_matmonthcount"
                          << "保存失败，更新材料数量合计表时错误！";
            row("staffQty") << "tbhj_staffmonthcount"
                            << "保存失败，更新员工数量合计表时错误！";
            row("matWeight") << "tbhj_matmonthweight"
                             << "保存失败，更新材料重量合计表时错误！";
            row("staffWeight") << "tbhj_staffmonthweight"
                               << "保存失败，更新员工重量合计表时错误！";
        });
    }
    void failureRollsBack()
    {
        QUENDAL_ENGINE(e);
        QFETCH(QString, broken);
        QFETCH(QString, message);
        TestDatabase db(e);
        Connection &c = db.conn();
        seed(c);
        SlipBook book(c, SlipKind::back());
        // An unapproved slip with one line, stored before the failure, which must survive.
        const QString unapproved = saveNew(book, slip({{"M1", "G1", 1}}, 1), false);
        // The dropped table makes the totals update of the next approved save fail.
        c.execute("drop table " + broken);
        try {
            saveNew(book, slip({{"M1", "G1", 1}, {"M2", "G2", 2}, {"M3", "G1", 3}}, 4), true);
            QFAIL("the save went through");
        } catch (const SlipFailure &f) {
            // The text, then the engine's own message naming the missing table.
            QVERIFY2(f.text().startsWith(message + '\n'), qPrintable(f.text()));
            QVERIFY2(f.text().contains(broken, Qt::CaseInsensitive), qPrintable(f.text()));
        }
        QVERIFY(!c.inTransaction());
        // Only the earlier slip and its single line remain, and no total was written to any table
        // left.
        QCOMPARE(count(c, "select count(*) from tbnote_tlzb"), 1);
        QCOMPARE(count(c, "select count(*) from tbnote_tlcb"), 1);
        QCOMPARE(totalRows(c, broken), 0);
        // The same for the approval of a loaded slip.
        QVERIFY_THROWS_EXCEPTION(SlipFailure, approveLoaded(book, unapproved));
        QVERIFY(!book.load(unapproved)->isApproved());
        QCOMPARE(totalRows(c, broken), 0);
    }

    // A statement failing while a loaded slip is rewritten (here a line remark too wide
    // for its column) leaves the stored slip as it was: master, every line, no totals.
    void failedRewriteKeepsSlip_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("approve");
        TestDatabase::addEngineRows([](const TestDatabase::EngineRow &row) {
            row("save") << false;
            row("approve") << true;
        });
    }
    // The rewrite is refused by the database (a DbError, not a SlipRefused), and the stored slip
    // must still be the one before.
    void failedRewriteKeepsSlip()
    {
        QUENDAL_ENGINE(e);
        QFETCH(bool, approve);
        TestDatabase db(e);
        Connection &c = db.conn();
        seed(c);
        SlipBook book(c, SlipKind::back());
        const QString number = saveNew(
            book, slip({{"M1", "G1", 1}, {"M2", "G2", 2}, {"M3", "G1", 3}}, 6), false, "0000");
        const Slip loaded = *book.load(number);
        Slip s = loaded;
        // The rewrite drops the first line and widens the last line's remark, which makes a
        // statement of the rewrite fail.
        s.lines.removeFirst();
        s.lines.last().remark = QString(31, QChar(0x5907)); // 62 bytes in GBK
        const auto check = book.check(s);
        // The row decides whether the rewrite also approves.
        QVERIFY_THROWS_EXCEPTION(DbError, book.save(s, check, &loaded, approve, "0001", "0001"));
        QVERIFY(!c.inTransaction());

        const auto stored = book.load(number);
        QVERIFY(stored);
        // Maker, approval state, all three lines and the empty remark are as stored before.
        QCOMPARE(stored->makerCode, QStringLiteral("0000"));
        QVERIFY(!stored->isApproved());
        QCOMPARE(stored->lines.size(), 3);
        QCOMPARE(stored->lines.first().materialCode, QStringLiteral("M1"));
        QCOMPARE(stored->lines.last().remark, QString());
        QVERIFY(totals(c).isEmpty());
    }

    // A slip changed at another workstation since it was loaded: the command is refused
    // and nothing changes.
    void staleSlip_data()
    {
        // Each scenario names this workstation's command first and, after it, what the other
        // workstation did.
        TestDatabase::addEngineRows("scenario", {"approveApproved", "saveApproved", "saveDeleted",
                                                 "approveDeleted", "withdrawWithdrawn",
                                                 "withdrawDeleted", "deleteApproved"});
    }
    void staleSlip()
    {
        QUENDAL_ENGINE(e);
        QFETCH(QString, scenario);
        TestDatabase db(e);
        Connection &a = db.conn();
        seed(a);
        auto b = db.openAnother();
        SlipBook here(a, SlipKind::back()), there(*b, SlipKind::back());
        // A withdrawal needs an approved slip to start from; the other scenarios start unapproved.
        const bool startApproved = scenario.startsWith("withdraw");
        const QString number =
            saveNew(here, slip({{"M1", "G1", 2}, {"M2", "G2", 1}}, 3), startApproved);
        const Slip loaded = *here.load(number); // as this workstation's window holds it
        // Deletable exactly when unapproved.
        QVERIFY(here.isDeletable(number) != startApproved);

        // Meanwhile at the other workstation:
        if (scenario.endsWith("Approved"))
            approveLoaded(there, number);
        else if (scenario.endsWith("Deleted") && !startApproved)
            there.remove(*there.load(number));
        else if (scenario == "withdrawDeleted") {
            there.withdraw(*there.load(number));
            there.remove(*there.load(number));
        } else
            there.withdraw(*there.load(number));
        // Taken after the other workstation's change, so the refused command must leave these as
        // they are.
        const Totals t = totals(a);
        const int slips = count(a, "select count(*) from tbnote_tlzb");
        // Empty when the other workstation deleted the slip.
        const auto stored = here.load(number);

        try {
            if (scenario.startsWith("withdraw")) {
                here.withdraw(loaded);
            } else if (scenario.startsWith("delete")) {
                here.remove(loaded);
            } else {
                Slip s = loaded;
                auto check = here.check(s);
                QCOMPARE(check.refusal, QString());
                // The approve scenarios save approved, the save scenarios save as they stand.
                here.save(s, check, &loaded, scenario.startsWith("approve"), loaded.makerCode,
                          "0000");
            }
            QFAIL("the command went through");
        } catch (const SlipRefused &r) {
            // Each command has its own refusal text.
            QCOMPARE(r.text(), scenario.startsWith("withdraw") ? SlipBook::withdrawRefusedText()
                               : scenario.startsWith("delete") ? SlipBook::deleteRefusedText()
                                                               : SlipBook::saveRefusedText());
        }
        QVERIFY(!a.inTransaction());
        QVERIFY(sameTotals(t, totals(a)));
        QCOMPARE(count(a, "select count(*) from tbnote_tlzb"), slips);
        const auto now = here.load(number);
        // The slip is still there, or still gone, with maker and checker unchanged.
        QCOMPARE(bool(now), bool(stored));
        if (now) {
            QCOMPARE(now->checkerCode, stored->checkerCode);
            QCOMPARE(now->makerCode, stored->makerCode);
        }
    }

    // The highest slip deleted at another workstation and its number drawn again by a new
    // slip (or by a requisition-and-return pair): a command on the slip as it was loaded
    // is refused, and the new slip stays as it was saved.
    void reusedNumber_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("pair");
        TestDatabase::addEngineRows([](const TestDatabase::EngineRow &row) {
            for (const char *command : {"delete", "approve", "save", "withdraw"}) {
                row(QStringLiteral("%1 after a slip").arg(command)) << command << false;
                row(QStringLiteral("%1 after a pair").arg(command)) << command << true;
            }
        });
    }
    void reusedNumber()
    {
        QUENDAL_ENGINE(e);
        QFETCH(QString, command);
        QFETCH(bool, pair);
        TestDatabase db(e);
        Connection &a = db.conn();
        seed(a);
        auto b = db.openAnother();
        SlipBook here(a, SlipKind::back()), there(*b, SlipKind::back());
        // Only a withdrawal starts from an approved slip.
        const bool approved = command == "withdraw";
        // A first slip, so the slip to be reused is the highest one but not the only one.
        saveNew(here, slip({{"M1", "G1", 1}}, 1), false);
        const QString number =
            saveNew(here, slip({{"M1", "G1", 2}, {"M2", "G2", 1}}, 3), approved);
        const Slip loaded = *here.load(number); // as this workstation's window holds it

        // Meanwhile at the other workstation: deleted, and the number drawn again.
        if (approved)
            there.withdraw(*there.load(number));
        there.remove(*there.load(number));
        if (pair) {
            // A pair of two slips, the first under staff S02; the second takes this book's number.
            QVector<Slip> slips{slip({{"M3", "G1", 5}}, 7, "S02"), slip({{"M3", "G1", 5}}, 7)};
            const auto check = SlipPair::check(*b, slips);
            QCOMPARE(check.refusal, QString());
            SlipPair::save(*b, slips, check, approved, "0000", "0000");
            // The number of the deleted slip has been drawn again.
            QCOMPARE(slips[1].number, number);
        } else {
            QCOMPARE(saveNew(there, slip({{"M3", "G1", 5}}, 7, "S02"), approved, "0000"), number);
        }
        // The new slip under the old number, with one line.
        const Slip fresh = *there.load(number);
        const Totals t = totals(a);

        try {
            if (command == "withdraw") {
                here.withdraw(loaded);
            } else if (command == "delete") {
                here.remove(loaded);
            } else {
                Slip s = loaded;
                auto check = here.check(s);
                QCOMPARE(check.refusal, QString());
                here.save(s, check, &loaded, command == "approve", loaded.makerCode, "0001");
            }
            QFAIL("the command went through");
        } catch (const SlipRefused &r) {
            // Here the refusal names a changed slip, since the slip under this number is another
            // one.
            QCOMPARE(r.text(), SlipBook::slipChangedText());
        }
        QVERIFY(!a.inTransaction());
        QVERIFY(sameTotals(t, totals(a)));
        const auto now = here.load(number);
        QVERIFY(now);
        // The new slip is untouched: same slip, same checker, its one line.
        QVERIFY(SlipBook::sameSlip(*now, fresh));
        QCOMPARE(now->checkerCode, fresh.checkerCode);
        QCOMPARE(now->lines.size(), 1);
    }

    // A check that refuses the slip, or one without a period and date, is never saved:
    // nothing is booked, under the period '' or any other.
    void refusedCheck_data()
    {
        // Each refusal is reached through save(), so it is save() that must refuse.
        TestDatabase::addEngineRows("refusal", {"unknown staff", "no period", "other month",
                                                "pair in another month"});
    }
    void refusedCheck()
    {
        QUENDAL_ENGINE(e);
        QFETCH(QString, refusal);
        TestDatabase db(e);
        Connection &c = db.conn();
        seed(c);
        SlipBook book(c, SlipKind::back());
        const QString number = saveNew(book, slip({{"M1", "G1", 2}, {"M2", "G2", 1}}, 3), false);
        const Slip loaded = *book.load(number);
        const Totals t = totals(c);
        QString expected;
        try {
            // The staff is made unknown. check() refuses and leaves the period empty, and save()
            // given that check refuses with the same text.
            if (refusal == "unknown staff") { // an approval whose check found the staff gone
                Slip s = loaded;
                s.staffCode = "X99";
                const auto check = book.check(s);
                expected = check.refusal;
                QCOMPARE(expected, SlipKind::back().staffMissing);
                QCOMPARE(check.period, QString());
                book.save(s, check, &loaded, true, loaded.makerCode, "0001");
            } else if (refusal == "no period") {
                Slip s = loaded;
                expected = SlipBook::periodMismatchText();
                // A default SaveCheck has no period and no date, and save() refuses it with the
                // period text.
                book.save(s, SlipBook::SaveCheck(), &loaded, true, loaded.makerCode, "0001");
            } else {
                // The server's month is not the accounting period.
                c.execute("update tbsysmsg set f_csz = '200001' where f_csmc = 'JB_DQNY'");
                expected = SlipBook::periodMismatchText();
                if (refusal == "other month") {
                    Slip s = slip({{"M1", "G1", 1}}, 1);
                    const auto check = book.check(s);
                    QCOMPARE(check.refusal, expected);
                    // The refused check still carries the period it read.
                    QCOMPARE(check.period, QStringLiteral("200001"));
                    book.save(s, check, nullptr, true, "0001", "0001");
                } else {
                    QVector<Slip> slips{slip({{"M3", "G1", 5}}, 7, "S02"),
                                        slip({{"M3", "G1", 5}}, 7)};
                    const auto check = SlipPair::check(c, slips);
                    QCOMPARE(check.refusal, expected);
                    // The pair is refused in the same way, and neither of its slips is written.
                    SlipPair::save(c, slips, check, true, "0001", "0001");
                }
            }
            QFAIL("saved");
        } catch (const SlipRefused &r) {
            QCOMPARE(r.text(), expected);
        }
        QVERIFY(!c.inTransaction());
        QVERIFY(sameTotals(t, totals(c)));
        QCOMPARE(count(c, "select count(*) from tbnote_tlzb"), 1);
        // tbnote_llzb, which the pair would write to, stays empty.
        QCOMPARE(count(c, "select count(*) from tbnote_llzb"), 0);
        const auto now = book.load(number);
        // The stored slip is as it was loaded, and still unapproved.
        QVERIFY(now && SlipBook::sameSlip(*now, loaded));
        QVERIFY(!now->isApproved());
    }

    // The month end holds the period lock, uncommitted, while another workstation
    // withdraws an approval of the period being closed: the withdrawal waits for the
    // close and is then refused; nothing is written into the closed period. On SQLite the
    // close's write transaction holds every writer off already, so that row shows the
    // wait and the period read again after it; on PostgreSQL only the period lock stops
    // the withdrawal from going through beside the close.
    void withdrawWaitsForClose_data()
    {
        // The row sets the withdrawing book's TotalsSending mode.
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("batched");
        TestDatabase::addEngineRows([](const TestDatabase::EngineRow &row) {
            row("batched") << true;
            row("per statement") << false;
        });
    }
    void withdrawWaitsForClose()
    {
        QUENDAL_ENGINE(e);
        QFETCH(bool, batched);
        TestDatabase db(e);
        Connection &c = db.conn();
        seed(c);
        SlipBook book(c, SlipKind::back());
        const QString number = saveNew(book, slip({{"M1", "G1", 2}, {"M2", "G2", 1}}, 3), true);
        const Slip loaded = *book.load(number);
        const Totals t = totals(c);

        // The close runs in a Transaction held in an optional so it can be committed at a chosen
        // moment, while the other thread waits.
        std::optional<Transaction> close(std::in_place, c);
        // The exclusive period lock, held until the commit.
        SlipLocks::lockPeriodExclusive(c);
        // The period moves on, uncommitted, inside the close.
        c.execute("update tbsysmsg set f_csz = '209912' where f_csmc = 'JB_DQNY'");
        std::atomic<bool> done = false;
        QString outcome;
        // The other workstation, with its own Connection opened from the same configuration and
        // the schema attached, withdraws the slip loaded before the close.
        std::thread other([&] {
            try {
                Connection conn;
                conn.open(db.config());
                Schema::attach(conn);
                SlipBook there(conn, SlipKind::back());
                // The withdrawal is tried with the row's sending mode.
                there.setSending(batched ? TotalsSending::Batched : TotalsSending::PerStatement);
                there.withdraw(loaded);
                // Any outcome is recorded as text, so the check after join() sees what happened.
                outcome = "withdrawn";
            } catch (const SlipRefused &r) {
                outcome = r.text();
            } catch (const std::exception &x) {
                outcome = QString::fromUtf8(x.what());
            }
            done = true;
        });
        // If the thread is already done after 700 ms, the withdrawal did not wait for the close.
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        const bool waited = !done;
        // The commit ends the lock. The withdrawal then goes on, reads the closed period and is
        // refused.
        close->commit();
        other.join();
        QVERIFY(waited);
        QCOMPARE(outcome, SlipBook::periodClosedText());
        // Nothing was written: the totals and the approval stay.
        QVERIFY(sameTotals(t, totals(c)));
        QVERIFY(book.load(number)->isApproved());
    }

    // Workstations saving new slips at the same moment get different numbers.
    void concurrentNumbering_data() { TestDatabase::addEngineRows(); }
    void concurrentNumbering()
    {
        QUENDAL_ENGINE(e);
        TestDatabase db(e);
        seed(db.conn());
        const int perStation = 15;
        // together() runs the body on four connections at once and returns one text per station,
        // empty when the station ran without error.
        const QStringList errors = together(db.config(), 4, [&](Connection &c, int) {
            SlipBook book(c, SlipKind::back());
            for (int i = 0; i < perStation; ++i)
                saveNew(book, slip({{"M1", "G1", 1}}, 1), false);
        });
        QCOMPARE(errors, QStringList(4));
        Connection &c = db.conn();
        QCOMPARE(count(c, "select count(*) from tbnote_tlzb"), 4 * perStation);
        // Each slip has one line, so 60 distinct numbers in the lines table mean no number was
        // drawn twice.
        QCOMPARE(count(c, "select count(distinct f_djhm) from tbnote_tlcb"), 4 * perStation);
        // 4 × 15 = 60 slips, numbered without gaps up to serial 60.
        QCOMPARE(SlipBook(c, SlipKind::back()).lastNumber(), head(c) + "-0000060");
    }

    // Approvals and withdrawals of slips with the same materials in opposite line order
    // run at once without deadlock, and every amount arrives exactly once.
    void concurrentApprovals_data() { TestDatabase::addEngineRows(); }
    void concurrentApprovals()
    {
        QUENDAL_ENGINE(e);
        TestDatabase db(e);
        Connection &c = db.conn();
        seed(c);
        SlipBook book(c, SlipKind::back());
        const int perStation = 12;
        QVector<QStringList> numbers(2);
        // Station 0's slips list M1, M2, M3, station 1's the reverse order under staff S02, so the
        // two approve the same keys in opposite order.
        for (int i = 0; i < perStation; ++i) {
            numbers[0] << saveNew(
                book, slip({{"M1", "G1", 1}, {"M2", "G2", 2}, {"M3", "G1", 4}}, 1), false);
            numbers[1] << saveNew(
                book, slip({{"M3", "G1", 4}, {"M2", "G2", 2}, {"M1", "G1", 1}}, 1, "S02"), false);
        }
        QStringList errors = together(db.config(), 2, [&](Connection &conn, int station) {
            SlipBook b(conn, SlipKind::back());
            for (const QString &n : numbers[station])
                approveLoaded(b, n);
        });
        QCOMPARE(errors, QStringList(2));
        // 12 slips per station, each with 1 of M1/G1: 24 = 2.0 × perStation. M3 gives 4 per slip:
        // 96.
        QCOMPARE(amount(c, "tbhj_matmonthcount", "f_tlsl", {"M1", "G1"}), 2.0 * perStation);
        QCOMPARE(amount(c, "tbhj_matmonthcount", "f_tlsl", {"M3", "G1"}), 8.0 * perStation);
        QCOMPARE(amount(c, "tbhj_staffmonthcount", "f_tlsl", {"S02", "M2"}), 2.0 * perStation);
        // Each of the 24 slips weighs 1, and the 24 arrive under L1.
        QCOMPARE(amount(c, "tbhj_matmonthweight", "f_tlzl", {"L1"}), 2.0 * perStation);

        // Both stations withdraw their slips at once.
        errors = together(db.config(), 2, [&](Connection &conn, int station) {
            SlipBook b(conn, SlipKind::back());
            for (const QString &n : numbers[station])
                b.withdraw(*b.load(n));
        });
        QCOMPARE(errors, QStringList(2));
        // After the withdrawals every total matches an empty Totals.
        QVERIFY(sameTotals(totals(c), {}));
    }

    // Two workstations approving (or withdrawing) the same slip at once: one goes
    // through, the other is refused, and the amounts move once.
    void concurrentSameSlip_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("withdraw");
        TestDatabase::addEngineRows([](const TestDatabase::EngineRow &row) {
            row("approve") << false;
            row("withdraw") << true;
        });
    }
    // Each round saves a fresh slip and lets two stations act on the same loaded copy.
    void concurrentSameSlip()
    {
        QUENDAL_ENGINE(e);
        QFETCH(bool, withdraw);
        TestDatabase db(e);
        Connection &c = db.conn();
        seed(c);
        SlipBook book(c, SlipKind::back());
        for (int round = 0; round < 5; ++round) {
            const QString number =
                saveNew(book, slip({{"M1", "G1", 1}, {"M2", "G2", 2}}, 3), withdraw);
            const Slip loaded = *book.load(number);
            const QStringList errors = together(db.config(), 2, [&](Connection &conn, int) {
                SlipBook b(conn, SlipKind::back());
                if (withdraw) {
                    b.withdraw(loaded);
                } else {
                    Slip s = loaded;
                    auto check = b.check(s);
                    b.save(s, check, &loaded, true, s.makerCode, "0001");
                }
            });
            // Exactly one station runs without error, and the other gets the command's refusal
            // text.
            QCOMPARE(errors.count(QString()), 1);
            QVERIFY(errors.contains(withdraw ? SlipBook::withdrawRefusedText()
                                             : SlipBook::saveRefusedText()));
        }
        // Approvals: 5 rounds × 1 of M1/G1 = 5, and a weight of 3 per slip gives 15. Withdrawals
        // take everything back, leaving 0.
        const double expected = withdraw ? 0.0 : 5.0;
        QCOMPARE(amount(c, "tbhj_matmonthcount", "f_tlsl", {"M1", "G1"}), expected);
        QCOMPARE(amount(c, "tbhj_staffmonthweight", "f_tlzl", {"S01", "L2"}), 3 * expected);
    }
};

// Runs the cases without a GUI application object.
QTEST_GUILESS_MAIN(TstSlipBook)
#include "tst_slipbook.moc"
