/*
 * Tests the material, process-step and staff pickers. CheckInput tests the typed code, mnemonic or
 * name in a mode and answers 0 for no match, 1 for a list to show, or 2 for an exact code, in
 * which case it fills the variables; on 0 it usually clears them. The dialog is then shown through
 * a ModalHook, which lets a test read the listed codes and press keys before Modal::exec returns,
 * and GetSelected reports the confirmed row. Other slots check the window layouts, the SQL texts
 * of the staff picker, and that two separately loaded plug-ins each keep their own picker state.
 */
#include "KvStringGrid.h"
#include "Modal.h"
#include "PubSelectCl.h"
#include "PubSelectGx.h"
#include "PubSelectZy.h"
#include "TestDb.h"

#include <QLibrary>
#include <QPushButton>
#include <QtTest>

namespace {

// A01 is a code prefix of A0101, and "JJZ" is a mnemonic prefix of "JJZX". B01 is the only code
// outside "A" and the only name beginning with "铂金".
void seedMaterials(Connection &c)
{
    const QString sql =
        "insert into tbda_cl(f_clbm,f_clmc,f_zjf,f_lxbm,f_clcd,f_bz) values (?,?,?,?,?,?)";
    c.execute(sql, {"A01", "金戒指", "JJZ", "L1", 0.999, ""});
    c.execute(sql, {"A0101", "金戒指小号", "JJZX", "L1", 0.999, ""});
    c.execute(sql, {"A02", "银手镯", "YSZ", "L2", 0.925, ""});
    c.execute(sql, {"B01", "铂金项链", "BJXL", "L3", 0.95, ""});
}

// G1 is a prefix of G10, so an exact G1 must win over the prefix match. In text order the codes
// run G1, G10, G2.
void seedSteps(Connection &c)
{
    const QString sql = "insert into tbda_gx(f_gxbm,f_gxmc,f_zjf,f_shjsff,f_shl,f_gzdj,f_bz) "
                        "values (?,?,?,?,?,?,?)";
    c.execute(sql, {"G1", "抛光", "PG", 0, 0.0, 1.5, ""});
    c.execute(sql, {"G10", "镶嵌", "XQ", 1, 0.01, 3.0, ""});
    c.execute(sql, {"G2", "打磨", "DM", 0, 0.0, 2.0, ""});
}

// Staff types 1 and 2; no seeded member has type 0, so the one member already there never appears
// in these lists.
void seedStaff(Connection &c)
{
    // "0000" (type 0) is already there.
    const QString sql = "insert into tbzyda(f_zybm,f_zymc,f_zykl,f_zylx) values (?,?,?,?)";
    c.execute(sql, {"1001", "张经办", "", 1});
    c.execute(sql, {"2001", "李四", "", 2});
    c.execute(sql, {"2002", "王小五", "", 2});
    c.execute(sql, {"2003", "赵六", "", 1}); // begins like the type-2 codes, but type 1
    c.execute(sql, {"3001", "孙小七", "", 2});
}

// Shows a picker through the modal hook: collects the codes it lists, then lets `act` work
// the dialog. Answers the dialog's result.
int showPicker(QDialog &frm, QStringList *listed,
               const std::function<void(QDialog *, TKvStringGrid *)> &act)
{
    // Runs while the dialog is shown. Row 0 holds captions, so codes are read from row 1 on, and
    // empty code cells are skipped, because an empty list still has one blank row. The hook
    // answers the dialog's own result, which becomes the value of Modal::exec.
    ModalHook hook([&](QDialog *d) {
        auto *grid = d->findChild<TKvStringGrid *>("Grid");
        if (listed)
            for (int r = 1; r < grid->RowCount(); ++r)
                if (!grid->Cells(0, r).isEmpty())
                    *listed << grid->Cells(0, r);
        act(d, grid);
        return d->result();
    });
    return Modal::exec(frm);
}

// Esc closes the picker without a choice.
void pressEsc(QDialog *, TKvStringGrid *grid)
{
    QTest::keyClick(grid, Qt::Key_Escape);
}

} // namespace

class TstPickers : public QObject
{
    Q_OBJECT
private slots:
    // The material test on what was typed, and what the picker then lists.
    void materialCheckInput_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("typed"); // code, mnemonic, name
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("after");  // the variables afterwards
        QTest::addColumn<QStringList>("listed"); // codes listed when the picker is shown
        struct Case
        {
            const char *name;
            int mode;
            QStringList typed;
            int answer;
            QStringList after;
            QStringList listed;
        };
        const QStringList empty3{"", "", ""};
        // Trailing blanks are trimmed and case is ignored for an exact code, but the code keeps
        // the case that was typed. "_" and "%" in a code act as LIKE wildcards, a quote or
        // backslash finds nothing, and name mode matches only names that begin with the text. Mode
        // 7 answers 0 but leaves the variables as typed.
        const QVector<Case> cases = {
            {"exact code", 0, {"A01", "x", "y"}, 2, {"A01", "JJZ", "金戒指"}, {}},
            {"exact, other case, trailing blanks",
             0,
             {"a01  ", "", ""},
             2,
             {"a01", "JJZ", "金戒指"},
             {}},
            {"prefix", 0, {"A0", "x", "y"}, 1, {"A0", "x", "y"}, {"A01", "A0101", "A02"}},
            {"prefix, other case", 0, {"a", "", ""}, 1, {"a", "", ""}, {"A01", "A0101", "A02"}},
            {"empty code lists all", 0, {"", "", ""}, 1, empty3, {"A01", "A0101", "A02", "B01"}},
            {"unknown code", 0, {"Z9", "x", "y"}, 0, empty3, {}},
            {"quote in code", 0, {"A'01", "x", "y"}, 0, empty3, {}},
            {"backslash in code", 0, {"A\\", "x", "y"}, 0, empty3, {}},
            {"underscore wildcard",
             0,
             {"_01", "", ""},
             1,
             {"_01", "", ""},
             {"A01", "A0101", "B01"}},
            {"percent wildcard", 0, {"%2", "", ""}, 1, {"%2", "", ""}, {"A02"}},
            {"mnemonic", 1, {"", "JJZ", ""}, 1, {"", "JJZ", ""}, {"A01", "A0101"}},
            {"mnemonic of one, other case",
             1,
             {"c", "jjzx", "n"},
             1,
             {"c", "jjzx", "n"},
             {"A0101"}},
            {"unknown mnemonic", 1, {"c", "QQ", "n"}, 0, empty3, {}},
            {"name begins", 2, {"", "", "金戒指"}, 1, {"", "", "金戒指"}, {"A01", "A0101"}},
            {"name inside is no match", 2, {"c", "m", "戒指"}, 0, empty3, {}},
            // Only code mode tests for an exact code: an existing code in the code
            // variable never makes the other modes answer 2.
            {"mnemonic beside an existing code",
             1,
             {"A01", "YSZ", ""},
             1,
             {"A01", "YSZ", ""},
             {"A02"}},
            {"unknown mnemonic beside an existing code", 1, {"A01", "QQ", ""}, 0, empty3, {}},
            {"name beside an existing code",
             2,
             {"A01", "", "铂金"},
             1,
             {"A01", "", "铂金"},
             {"B01"}},
            {"unknown name beside an existing code", 2, {"B01", "", "铜"}, 0, empty3, {}},
            {"other mode", 7, {"A01", "JJZ", "n"}, 0, {"A01", "JJZ", "n"}, {}},
        };
        TestDatabase::addEngineRows([&](const TestDatabase::EngineRow &row) {
            for (const Case &c : cases)
                row(c.name) << c.mode << c.typed << c.answer << c.after << c.listed;
        });
    }
    // Codes are listed in code order, and the picker is shown only when CheckInput answered 1.
    void materialCheckInput()
    {
        QUENDAL_ENGINE(e);
        QFETCH(int, mode);
        QFETCH(QStringList, typed);
        QFETCH(int, answer);
        QFETCH(QStringList, after);
        QFETCH(QStringList, listed);
        TestDatabase db(e);
        seedMaterials(db.conn());

        TFrmPubSelectCl frm;
        frm.SetConn(db.conn());
        QString code = typed[0], mnemonic = typed[1], name = typed[2];
        QCOMPARE(frm.CheckInput(code, mnemonic, name, mode), answer);
        QCOMPARE((QStringList{code, mnemonic, name}), after);
        if (answer == 1) {
            QStringList shown;
            showPicker(frm, &shown, pressEsc);
            QCOMPARE(shown, listed);
        }
    }

    // Down then Enter confirms the second row; every other way of closing chooses nothing
    // and leaves the caller's values alone, also after an earlier confirmed choice.
    void confirmAndCancel_data()
    {
            // Four ways to leave the picker: Esc, the close button, closing the window, or the
            // hook returning with the dialog still open.
            TestDatabase::addEngineRows("way", {"esc", "close box", "window manager", "hook only"});
    }
    // The first block confirms A0101, the row below A01. The second form is a new object, and its
    // cancelled showing must neither report that earlier choice nor touch the caller's variables.
    void confirmAndCancel()
    {
        QUENDAL_ENGINE(e);
        QFETCH(QString, way);
        TestDatabase db(e);
        seedMaterials(db.conn());
        {
            TFrmPubSelectCl frm;
            frm.SetConn(db.conn());
            QString code = "A", mnemonic, name;
            QCOMPARE(frm.CheckInput(code, mnemonic, name, 0), 1);
            const int result = showPicker(frm, nullptr, [](QDialog *, TKvStringGrid *grid) {
                QTest::keyClick(grid, Qt::Key_Down);
                QTest::keyClick(grid, Qt::Key_Return);
            });
            QCOMPARE(result, int(QDialog::Accepted));
            QCOMPARE(frm.GetSelected(code, mnemonic, name), 1);
            QCOMPARE((QStringList{code, mnemonic, name}),
                     (QStringList{"A0101", "JJZX", "金戒指小号"}));
        }
        TFrmPubSelectCl frm;
        QString code = "A", mnemonic = "old", name = "kept";
        QCOMPARE(frm.CheckInput(code, mnemonic, name, 0), 1);
        const int result = showPicker(frm, nullptr, [&](QDialog *d, TKvStringGrid *grid) {
            QTest::keyClick(grid, Qt::Key_Down);
            if (way == "esc")
                QTest::keyClick(grid, Qt::Key_Escape);
            else if (way == "close box")
                d->findChild<QPushButton *>("BtnClose")->click();
            else if (way == "window manager")
                d->close();
            // With "hook only" nothing closes the dialog inside the hook, and the answer is still
            // Rejected, because the hook returns d->result() unchanged.
            QCOMPARE(d->isVisible(), way == "hook only");
        });
        QCOMPARE(result, int(QDialog::Rejected));
        QCOMPARE(frm.GetSelected(code, mnemonic, name), 0);
        QCOMPARE((QStringList{code, mnemonic, name}), (QStringList{"A", "old", "kept"}));
    }

    // A double click on a row confirms that row.
    void doubleClickConfirms_data() { TestDatabase::addEngineRows(); }
    // The rows are listed G1, G10, G2, so cell (1, 3), the name column of the third data row, is
    // G2. A single click selects the row before the double click confirms it.
    void doubleClickConfirms()
    {
        QUENDAL_ENGINE(e);
        TestDatabase db(e);
        seedSteps(db.conn());
        TFrmPubSelectGx frm;
        frm.SetConn(db.conn());
        QString code, mnemonic, name;
        QCOMPARE(frm.CheckInput(code, mnemonic, name, 0), 1);
        const int result = showPicker(frm, nullptr, [](QDialog *, TKvStringGrid *grid) {
            const QPoint at = grid->CellRect(1, 3).center();
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
        });
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(frm.GetSelected(code, mnemonic, name), 1);
        QCOMPARE((QStringList{code, mnemonic, name}), (QStringList{"G2", "DM", "打磨"}));
    }

    // The staff query windows show the staff picker whatever the test answered: with no
    // staff member of the type the list is empty, Enter keeps it open and Esc returns nothing.
    void emptyListKeepsOpenOnEnter_data() { TestDatabase::addEngineRows(); }
    // Type 2 has no member in the fresh database, so the test answers 0, yet the picker is shown:
    // its grid keeps one blank row under the captions, Enter on it leaves the dialog open and Esc
    // then closes it with nothing chosen.
    void emptyListKeepsOpenOnEnter()
    {
        QUENDAL_ENGINE(e);
        TestDatabase db(e);
        TFrmPubSelectZy frm;
        frm.SetConn(db.conn());
        QString code, name;
        QCOMPARE(frm.CheckInput(2, code, name, 0), 0);
        QStringList listed;
        bool openAfterEnter = false;
        int rows = 0;
        showPicker(frm, &listed, [&](QDialog *d, TKvStringGrid *grid) {
            rows = grid->RowCount();
            QTest::keyClick(grid, Qt::Key_Return);
            openAfterEnter = d->isVisible();
            QTest::keyClick(grid, Qt::Key_Escape);
        });
        QVERIFY(listed.isEmpty());
        QCOMPARE(rows, 2);
        QVERIFY(openAfterEnter);
        QCOMPARE(frm.GetSelected(code, name), 0);
    }

    void processStepCheckInput_data() { TestDatabase::addEngineRows(); }
    // Mnemonics match regardless of case: "xq" finds XQ. Even a single match answers 1 rather than
    // 2, and Enter then confirms that first row.
    void processStepCheckInput()
    {
        QUENDAL_ENGINE(e);
        TestDatabase db(e);
        seedSteps(db.conn());
        TFrmPubSelectGx frm;
        frm.SetConn(db.conn());

        // An exact code is taken even though "G10" begins with it.
        QString code = "G1", mnemonic, name;
        QCOMPARE(frm.CheckInput(code, mnemonic, name, 0), 2);
        QCOMPARE((QStringList{code, mnemonic, name}), (QStringList{"G1", "PG", "抛光"}));

        // A mnemonic that fits one step still shows the picker, with that step.
        code.clear(), mnemonic = "xq", name.clear();
        QCOMPARE(frm.CheckInput(code, mnemonic, name, 1), 1);
        QStringList listed;
        showPicker(frm, &listed,
                   [](QDialog *, TKvStringGrid *grid) { QTest::keyClick(grid, Qt::Key_Return); });
        QCOMPARE(listed, QStringList{"G10"});
        QCOMPARE(frm.GetSelected(code, mnemonic, name), 1);
        QCOMPARE((QStringList{code, mnemonic, name}), (QStringList{"G10", "XQ", "镶嵌"}));

        // An existing code beside a mnemonic or a name is no exact match in those modes.
        code = "G1", mnemonic = "dm", name.clear();
        QCOMPARE(frm.CheckInput(code, mnemonic, name, 1), 1);
        QCOMPARE((QStringList{code, mnemonic, name}), (QStringList{"G1", "dm", ""}));
        code = "G2", mnemonic.clear(), name = "镶";
        QCOMPARE(frm.CheckInput(code, mnemonic, name, 2), 1);
        QCOMPARE((QStringList{code, mnemonic, name}), (QStringList{"G2", "", "镶"}));
        listed.clear();
        showPicker(frm, &listed, pressEsc);
        QCOMPARE(listed, QStringList{"G10"});

        // Names that begin with the text.
        code = "x", mnemonic = "y", name = "打";
        QCOMPARE(frm.CheckInput(code, mnemonic, name, 2), 1);
        listed.clear();
        showPicker(frm, &listed, pressEsc);
        QCOMPARE(listed, QStringList{"G2"});

        // GetGxmc ignores the case of the code, and GetZjf empties the answer for an unknown code.
        QString n;
        frm.GetGxmc("g10", n);
        QCOMPARE(n, QStringLiteral("镶嵌"));
        frm.GetZjf("G2", n);
        QCOMPARE(n, QStringLiteral("DM"));
        frm.GetZjf("nosuch", n);
        QCOMPARE(n, QString());
    }

    // One staff type at a time: code prefixes, exact codes, names that contain the text.
    void staffCheckInput_data()
    {
        // Each search stays within one staff type, and names match anywhere inside, not just at
        // the start. An exact code is trimmed and fills the name. A code of another type answers 0
        // unless members of the searched type begin with it: "200" lists 2001 and 2002 but not
        // 2003, which has type 1. Even a single name match answers 1.
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("staffType");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("typed"); // code, name
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QStringList>("listed");
        struct Case
        {
            const char *name;
            int staffType, mode;
            QStringList typed;
            int answer;
            QStringList after, listed;
        };
        const QVector<Case> cases = {
            {"empty code lists the type", 2, 0, {"", ""}, 1, {"", ""}, {"2001", "2002", "3001"}},
            {"operators only", 1, 0, {"", ""}, 1, {"", ""}, {"1001", "2003"}},
            {"prefix within the type", 2, 0, {"20", "x"}, 1, {"20", "x"}, {"2001", "2002"}},
            {"exact code", 2, 0, {"2002 ", ""}, 2, {"2002", "王小五"}, {}},
            {"code of another type, prefix of none", 2, 0, {"1001", "x"}, 0, {"", ""}, {}},
            {"code of another type, prefix of others",
             2,
             0,
             {"200", "x"},
             1,
             {"200", "x"},
             {"2001", "2002"}},
            {"code of another type only", 2, 0, {"2003", "x"}, 0, {"", ""}, {}},
            {"name contains", 2, 1, {"c", "小"}, 1, {"c", "小"}, {"2002", "3001"}},
            {"name of one still lists", 2, 1, {"", "李四"}, 1, {"", "李四"}, {"2001"}},
            {"name of another type", 2, 1, {"c", "赵"}, 0, {"", ""}, {}},
            {"name beside an existing code",
             2,
             1,
             {"2001", "小"},
             1,
             {"2001", "小"},
             {"2002", "3001"}},
            {"unknown name beside an existing code", 2, 1, {"2001", "钱"}, 0, {"", ""}, {}},
            {"quote in name", 2, 1, {"c", "李'"}, 0, {"", ""}, {}},
            {"other mode", 2, 2, {"2001", "n"}, 0, {"2001", "n"}, {}},
        };
        TestDatabase::addEngineRows([&](const TestDatabase::EngineRow &row) {
            for (const Case &c : cases)
                row(c.name) << c.staffType << c.mode << c.typed << c.answer << c.after
                            << c.listed;
        });
    }
    // After the list is shown, Enter confirms the first row, so GetSelected must answer its code
    // together with a name.
    void staffCheckInput()
    {
        QUENDAL_ENGINE(e);
        QFETCH(int, staffType);
        QFETCH(int, mode);
        QFETCH(QStringList, typed);
        QFETCH(int, answer);
        QFETCH(QStringList, after);
        QFETCH(QStringList, listed);
        TestDatabase db(e);
        seedStaff(db.conn());

        TFrmPubSelectZy frm;
        frm.SetConn(db.conn());
        QString code = typed[0], name = typed[1];
        QCOMPARE(frm.CheckInput(staffType, code, name, mode), answer);
        QCOMPARE((QStringList{code, name}), after);
        if (answer == 1) {
            QStringList shown;
            showPicker(frm, &shown, [](QDialog *, TKvStringGrid *grid) {
                QTest::keyClick(grid, Qt::Key_Return);
            });
            QCOMPARE(shown, listed);
            QString c, n;
            QCOMPARE(frm.GetSelected(c, n), 1);
            QCOMPARE(c, listed.first());
            QVERIFY(!n.isEmpty());
        }
        // The name look-up keeps to the staff type of the last test.
        QString n = "x";
        frm.GetZymc("2003", n);
        QCOMPARE(n, staffType == 1 ? QStringLiteral("赵六") : QString());
    }

    // The staff picker reads code and name only.
    void staffNeverReadsPassword()
    {
        // Collects every SQL text of the staff picker's table: the exact-code and code-to-name
        // statements, plus each mode's candidates and list statements. None may select with * or
        // mention the f_zykl column that seedStaff fills.
        const PubSelectTable &t = TFrmPubSelectZy::table();
        QStringList statements{t.exactCode, t.nameOfCode};
        for (const PubSelectMode &m : t.modes)
            statements << m.candidates << m.list;
        for (const QString &s : statements) {
            QVERIFY2(!s.contains("*"), qPrintable(s));
            QVERIFY2(!s.contains("zykl", Qt::CaseInsensitive), qPrintable(s));
        }
    }

    // Titles, captions, widths and sizes of the three windows.
    void windows_data()
    {
        QTest::addColumn<QString>("picker");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QList<int>>("widths");
        QTest::addColumn<QSize>("size");
        QTest::newRow("material") << "Cl"
                                  << "选择材料-----(↑↓选择,ENTER确认,ESC取消)"
                                  << QStringList{"材料编码", "助记符", "材料名称"}
                                  << QList<int>{95, 114, 160} << QSize(404, 225);
        QTest::newRow("process step") << "Gx"
                                      << "选择工序-----(↑↓选择,ENTER确认,ESC取消)"
                                      << QStringList{"工序编码", "助记符", "工序名称"}
                                      << QList<int>{95, 114, 160} << QSize(401, 225);
        QTest::newRow("staff") << "Zy"
                               << "选择职员-----(↑↓选择,ENTER确认,ESC取消)"
                               << QStringList{"职员编码", "职员名称"} << QList<int>{149, 176}
                               << QSize(356, 218);
    }
    // Each picker is built without a connection or a test, so its grid holds only the caption row
    // and one blank row. The class name check confirms that the concrete subclass reports its own
    // meta object.
    void windows()
    {
        QFETCH(QString, picker);
        QFETCH(QString, title);
        QFETCH(QStringList, captions);
        QFETCH(QList<int>, widths);
        QFETCH(QSize, size);
        std::unique_ptr<TFrmPubSelect> frm;
        if (picker == "Cl")
            frm = std::make_unique<TFrmPubSelectCl>();
        else if (picker == "Gx")
            frm = std::make_unique<TFrmPubSelectGx>();
        else
            frm = std::make_unique<TFrmPubSelectZy>();
        QCOMPARE(frm->metaObject()->className(), qPrintable("TFrmPubSelect" + picker));
        QCOMPARE(frm->findChild<QLabel *>("FlatTitlebar1")->text(), title);
        QCOMPARE(frm->findChild<QPushButton *>("BtnClose")->text(), QStringLiteral("×"));
        QCOMPARE(frm->size(), size);
        auto *grid = frm->findChild<TKvStringGrid *>("Grid");
        QCOMPARE(grid->ColCount(), int(captions.size()));
        QCOMPARE(grid->RowCount(), 2);
        for (int c = 0; c < captions.size(); ++c) {
            QCOMPARE(grid->Cells(c, 0), captions[c]);
            QCOMPARE(grid->ColWidths(c), widths[c]);
        }
    }

    // Each plug-in keeps its own picker state: a test made in one plug-in does not filter
    // the picker of another, which still lists every material.
    void statePerPlugin_data() { TestDatabase::addEngineRows(); }
    // Two libraries built from the same plug-in source, each with its own copy of the pickers. B
    // first lists all four materials. A's test on "B" answers 1, which leaves A's picker listing
    // only B01, while B's picker must still list all four.
    void statePerPlugin()
    {
        QUENDAL_ENGINE(e);
        TestDatabase db(e);
        seedMaterials(db.conn());
        using Check = int (*)(Connection *, const char *);
        using Listed = int (*)(Connection *);
        QLibrary a(PICKER_PLUGIN_A), b(PICKER_PLUGIN_B);
        QVERIFY2(a.load(), qPrintable(a.errorString()));
        QVERIFY2(b.load(), qPrintable(b.errorString()));
        auto checkA = reinterpret_cast<Check>(a.resolve("pickerCheckCode"));
        auto listedA = reinterpret_cast<Listed>(a.resolve("pickerListedRows"));
        auto listedB = reinterpret_cast<Listed>(b.resolve("pickerListedRows"));
        QVERIFY(checkA && listedA && listedB);

        QCOMPARE(listedB(&db.conn()), 4);
        QCOMPARE(checkA(&db.conn(), "B"), 1);
        QCOMPARE(listedA(&db.conn()), 1);
        QCOMPARE(listedB(&db.conn()), 4);
        a.unload();
        b.unload();
    }
};

QTEST_MAIN(TstPickers)
#include "tst_pickers.moc"
