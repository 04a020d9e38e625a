/*
 * Tests the material-type picker TFrmPubSelectLx on each database engine against four seeded rows
 * of tbda_cllx. Each test calls CheckInput first, which sets the filter and answers how the typed
 * code matched, and then shows the picker through show, which collects column 0 of the grid and
 * lets a lambda press keys. The second test shows that a choice made in one picker instance can be
 * read from a later instance, so the instances share state.
 */
#include "KvStringGrid.h"
#include "Modal.h"
#include "PubSelectLx.h"
#include "TestDb.h"

#include <QtTest>

namespace {

void seedTypes(Connection &c)
{
    // The four codes give each case its input: "L1" is exact and also begins "L10", "L" begins
    // three codes, and "M1" is the only code that begins with "M".
    const QString sql = "insert into tbda_cllx(f_lxbm,f_lxmc,f_bz) values (?,?,?)";
    c.execute(sql, {"L1", QStringLiteral("黄金"), ""});
    c.execute(sql, {"L10", QStringLiteral("K金"), ""});
    c.execute(sql, {"L2", QStringLiteral("白银"), ""});
    c.execute(sql, {"M1", QStringLiteral("铂金"), ""});
}

// Shows the picker through the hook, collects what it lists and lets `act` work it.
QStringList show(TFrmPubSelectLx &frm, const std::function<void(QDialog *, TKvStringGrid *)> &act)
{
    QStringList listed;
    // The hook receives the shown dialog, and its return value is taken from the dialog's result.
    ModalHook hook([&](QDialog *d) {
        auto *grid = d->findChild<TKvStringGrid *>("Grid");
        // Starts at row 1, so row 0 of the grid is never collected.
        for (int r = 1; r < grid->RowCount(); ++r)
            listed << grid->Cells(0, r);
        // Runs after the listing is collected, so the list reflects the picker as it opened,
        // before any key is pressed.
        act(d, grid);
        return d->result();
    });
    Modal::exec(frm);
    return listed;
}

} // namespace

// The material-type picker: its one code test, its list, and its module-wide choice.
class TstPubSelectLx : public QObject
{
    Q_OBJECT
private slots:
    // Each row gives the typed code, the number CheckInput must answer, the code and name it must
    // leave behind, and the codes the picker lists. The answers are 2 for an exact code, 1 for a
    // prefix only and 0 for no match.
    void checkInput_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("listed");
        TestDatabase::addEngineRows([](const TestDatabase::EngineRow &row) {
            // "L1" answers 2 and fills in its name, even though "L10" also begins with it; the
            // picker still lists both.
            row("exact, longer codes too")
                << "L1" << 2 << "L1" << QStringLiteral("黄金") << QStringList{"L1", "L10"};
            row("prefix") << "L" << 1 << "L"
                          << "" << QStringList{"L1", "L10", "L2"};
            row("nothing begins so") << "X" << 0 << ""
                                     << "" << QStringList{};
        });
    }
    void checkInput()
    {
        QUENDAL_ENGINE(e);
        QFETCH(QString, typed);
        QFETCH(int, answer);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QStringList, listed);
        TestDatabase db(e);
        seedTypes(db.conn());
        TFrmPubSelectLx frm;
        frm.SetConn(db.conn());
        QString c = typed, n = "old";
        QCOMPARE(frm.CheckInput(c, n, 0), answer);
        QCOMPARE(c, code);
        // A prefix match (answer 1) leaves the name untouched, so the "old" placed in it
        // beforehand must still be there.
        QCOMPARE(n, answer == 1 ? QStringLiteral("old") : name);
        if (answer == 0)
            return; // the caller does not show the picker
        QStringList shown = show(
            frm, [](QDialog *, TKvStringGrid *grid) { QTest::keyClick(grid, Qt::Key_Escape); });
        // Sorted because the grid's order is not under test; "L1", "L10", "L2" is the lexical
        // order.
        shown.sort();
        QCOMPARE(shown, listed);
    }

    // A choice is kept across pickers of the module until a cancel empties it; Enter on the
    // empty line of an empty list keeps the picker open.
    void choiceKept_data() { TestDatabase::addEngineRows(); }
    void choiceKept()
    {
        QUENDAL_ENGINE(e);
        TestDatabase db(e);
        seedTypes(db.conn());
        {
            TFrmPubSelectLx frm;
            frm.SetConn(db.conn());
            // "M" matches only as a prefix, so the answer is 1 and the picker would list only
            // "M1".
            QString c = "M", n;
            QCOMPARE(frm.CheckInput(c, n, 0), 1);
            show(frm, [](QDialog *, TKvStringGrid *grid) {
                // Row 1 is the first data row, "M1", because row 0 is not a listed code.
                grid->setRow(1);
                QTest::keyClick(grid, Qt::Key_Return);
            });
        }
        // The first picker has been destroyed at this point, so the choice read from the new
        // instance must be held outside any one instance.
        QString c, n;
        TFrmPubSelectLx next;
        QCOMPARE(next.GetSelected(c, n), 1);
        QCOMPARE(c, QStringLiteral("M1"));
        QCOMPARE(n, QStringLiteral("铂金"));
        // GetLxmc looks a name up by its code in the table and answers an empty string for an
        // unknown code.
        QCOMPARE(next.GetLxmc("L2"), QStringLiteral("白银"));
        QCOMPARE(next.GetLxmc("ZZ"), QString());

        // The filter stays "M" for a picker shown without a test.
        bool stayedOpen = false;
        // With "M1" gone, the "M" filter lists nothing, so Return lands on an empty line.
        db.conn().execute("delete from tbda_cllx where f_lxbm=?", {"M1"});
        show(next, [&](QDialog *d, TKvStringGrid *grid) {
            QTest::keyClick(grid, Qt::Key_Return);
            stayedOpen = d->isVisible();
            // Escape is the cancel that empties the kept choice, so GetSelected answers 0
            // afterwards.
            QTest::keyClick(grid, Qt::Key_Escape);
        });
        QVERIFY(stayedOpen);
        c = "keep";
        QCOMPARE(next.GetSelected(c, n), 0);
        // A 0 answer leaves the caller's code as it was.
        QCOMPARE(c, QStringLiteral("keep"));
    }
};

// Uses QTEST_MAIN rather than the GUI-less variant because the picker is a widget dialog.
QTEST_MAIN(TstPubSelectLx)
#include "tst_pubselectlx.moc"
