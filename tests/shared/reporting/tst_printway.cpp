// The layout model's text forms and the layout file: creation, list, load, save, delete,
// the default layout, export and import, in both editions.
#include "Connection.h"
#include "PrintWayStore.h"
#include "ReportError.h"
#include "ReportSettings.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Layouts are stored per module. Two modules let the tests check that a save, replacement or
// default in one module leaves the other unchanged.
const QString ModuleX = QStringLiteral("材料入库明细");
const QString ModuleY = QStringLiteral("操作日志");

// A layout with every stored setting away from its creation value.
ReportLayout fullLayout()
{
    ReportLayout l;
    ReportSettings &s = l.settings;
    s.DefaultWay = true;
    s.OverPrint = true;
    // Each value differs from its creation value, so any field that save or load drops shows up as
    // a mismatch in the whole-layout comparisons.
    s.PaperWidth = 215.9;
    s.PaperHeight = 279.4;
    s.Orientation = 1;
    s.LeftMargin = 11.5;
    s.RightMargin = 12;
    s.TopMargin = 13;
    s.ButtomMargin = 14.25;
    s.LineNumber = 42;
    s.NullLine = true;
    s.ColPrecition = true;
    s.CapLineHeightB = true;
    s.CapLineHeight = 7.5;
    s.PageContinue = true;
    s.PageContinueCol = 2;
    s.PageSum = true;
    // The sum text holds a single and a double quote, so the round trip only passes if quotes are
    // stored exactly as written.
    s.PageSumText = QStringLiteral("小计'\"");
    s.PageSumTextCol = 3;
    s.EndPageShowSum = true;
    s.LastShowTotal = true;
    s.PageGridNum = 2;
    s.PageGridSpace = 5.5;
    s.PrintZero = false;
    s.PrintSection = true;
    s.EveryPrintHead = false;
    s.EveryPrintFoot = false;
    s.OverPrintColCap = false;
    s.LineColor = 255;
    s.LineWidth = 3;
    // Font text is name, size, colour code, then the bold, italic, underline and strikeout flags,
    // each field ending in a comma, as fontText_data shows.
    s.HeadFont = StrToFont(QStringLiteral("黑体,12,255,1,0,1,0,"));
    s.FootFont = StrToFont(QStringLiteral("楷体,9,65280,0,1,0,1,"));
    // The two heads differ in visibility, overprint, font size, spacing, alignment and text, so a
    // load that swaps positions fails. Each foot reuses its head's values with left alignment and
    // its own text.
    for (int i = 0; i < 2; ++i) {
        HeadRec h;
        h.Visible = i == 0;
        h.OverPrint = i == 1;
        h.Font = StrToFont(QStringLiteral("宋体,%1,0,1,0,0,0,").arg(14 + i));
        h.TopSpace = 20 - i;
        h.LrSpace = 3 + i;
        h.Align = i == 0 ? AlignCenter : AlignRight;
        h.Text = QStringLiteral("标题%1").arg(i);
        l.heads << h;
        h.Align = AlignLeft;
        h.Text = QStringLiteral("页尾%1").arg(i);
        l.feet << h;
    }
    // The three columns cycle alignment and merge through 0, 1 and 2, so every code is stored.
    // Precision runs -1, 0, 1, so a negative precision must survive the round trip, and only the
    // third column has PageSum set.
    for (int i = 0; i < 3; ++i) {
        TableColRec c;
        c.Caption = QStringLiteral("列%1").arg(i);
        c.Width = 10.5 * (i + 1);
        c.CapAlign = i % 3;
        c.ColAlign = (i + 1) % 3;
        c.Merge = i % 3;
        c.PageSum = i == 2;
        c.Precision = i - 1;
        l.cols << c;
    }
    LineRec line;
    line.BeginX = 1;
    line.BeginY = 2;
    line.EndX = 3.5;
    line.EndY = 4;
    line.LineWidth = 2;
    line.LineColor = 16711680;
    line.OverPrint = true;
    // The second, default-built line makes two line rows per saved layout, the count
    // saveReplacesWithinTheModuleOnly expects for module Y.
    l.lines << line << LineRec();
    TextRec text;
    text.Left = 5;
    text.Top = 6;
    text.Right = 70;
    text.Buttom = 16;
    text.Text = QStringLiteral("第%p页 共%P页");
    text.Font = StrToFont(QStringLiteral("宋体,11,128,0,0,0,0,"));
    text.Align = AlignRight;
    text.Back = false;
    l.texts << text;
    return l;
}

// The window's side of a layout before a stored one is loaded into it: head, foot and
// column entries as the caller made them, nothing else.
ReportLayout windowLayout(const ReportLayout &like)
{
    // Only the entry counts and their texts are copied. Any field that load fails to fill keeps
    // its creation value and makes the later comparison with the saved layout fail.
    ReportLayout l;
    l.heads.resize(like.heads.size());
    l.feet.resize(like.feet.size());
    l.cols.resize(like.cols.size());
    for (int i = 0; i < like.heads.size(); ++i)
        l.heads[i].Text = like.heads[i].Text;
    for (int i = 0; i < like.feet.size(); ++i)
        l.feet[i].Text = like.feet[i].Text;
    for (int i = 0; i < like.cols.size(); ++i)
        l.cols[i].Caption = like.cols[i].Caption;
    return l;
}

// A separate connection counts what is on disk, independent of any store's state. The default name
// is a null QString, so isNull tells "no filter" apart from a filter on an empty name.
int rowsOf(const QString &file, const QString &table, const QString &name = {})
{
    Connection conn;
    conn.open({QStringLiteral("."), file, {}, {}});
    if (name.isNull())
        return conn.scalar(QStringLiteral("select count(*) from ") + table).toInt();
    return conn
        .scalar(QStringLiteral("select count(*) from ") + table + QStringLiteral(" where f_name=?"),
                {name})
        .toInt();
}

QByteArray readAll(const QString &file)
{
    QFile f(file);
    // A file that cannot be opened gives an empty array, so byte comparisons fail instead of
    // stopping the test.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString &file, const QByteArray &bytes)
{
    QFile f(file);
    // A failing QVERIFY here records the failure and returns from this helper only; the calling
    // test goes on.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Runs statements on a layout file as another program would, leaving no journal behind.
void alter(const QString &file, const QStringList &statements)
{
    Connection conn;
    conn.open({QStringLiteral("."), file, {}, {}});
    for (const QString &sql : statements)
        conn.execute(sql);
    // Switching the journal mode last leaves every change in the main file itself, which the
    // byte-for-byte comparisons of whole files depend on.
    conn.execute(QStringLiteral("PRAGMA journal_mode=DELETE"));
}

// Every layout file holds these tables. Tb_KvPnt_Way has one row per layout, and all six carry the
// layout's name in f_name, which is what rowsOf filters on.
const QStringList SixTables = {"Tb_KvPnt_Way", "Tb_KvPnt_Head", "Tb_KvPnt_Foot",
                               "Tb_KvPnt_Col", "Tb_KvPnt_Line", "Tb_KvPnt_Text"};

} // namespace

class TestPrintWay : public QObject
{
    Q_OBJECT

private slots:
    void fontText_data();
    void fontText();
    void alignCodes();

    void newFileHasTheSixTablesAndOnlyTheBuiltIn();
    void saveListLoadExportImportRoundTrip_data();
    void saveListLoadExportImportRoundTrip();
    void saveReplacesWithinTheModuleOnly();
    void defaultWayIsTheModulesOnlyDefault();
    void deleteRemovesEveryRow();
    void loadFillsExistingEntriesByPosition();
    void refusedNames_data();
    void refusedNames();
    void failedSaveRollsBackAndLeavesTheFileUsable();
    void exportNeverTargetsTheLayoutFile();
    void importNamesUniquelyInOneTransaction();
    void importRefusesAFileWithoutTheTablesAndNeverWritesIt();
    void editionsShareOneFile();
    void damagedFilesAreRefused_data();
    void damagedFilesAreRefused();
    void emptyFileGetsItsTables();
    void damagedFileIsSetAsideNeverDeleted();
    void endlessStatementIsStopped();
    void loadedValuesKeepToTheEditorsRanges_data();
    void loadedValuesKeepToTheEditorsRanges();
    void builtInLayout();
};

void TestPrintWay::fontText_data()
{
    // Each row gives the stored text, the expected name, size and colour, and the four style flags
    // as digits.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("color");
    QTest::addColumn<QString>("styles"); // B I U S
    QTest::newRow("plain") << "宋体,10,0,0,0,0,0,"
                           << "宋体" << 10 << 0 << "0000";
    QTest::newRow("styled") << "黑体,12,255,1,0,1,0,"
                            << "黑体" << 12 << 255 << "1010";
    // Fields are read only when a comma ends them. With no comma, even the name is empty and the
    // size falls back to 8.
    QTest::newRow("no comma") << "宋体"
                              << "" << 8 << 0 << "0000";
    // A size that is not a number gives 8, while the colour after it is still read as 7.
    QTest::newRow("bad size") << "宋体,x,7,"
                              << "宋体" << 8 << 7 << "0000";
    QTest::newRow("bad colour") << "宋体,9,red,1,"
                                << "宋体" << 9 << 0 << "1000";
    // Only the exact text "1" turns a flag on, so "01" and "true" read as off. The last "1" has no
    // closing comma and is dropped, giving 0010.
    QTest::newRow("flag not exactly 1") << "宋体,9,0,01,true,1,1"
                                        << "宋体" << 9 << 0 << "0010";
}

void TestPrintWay::fontText()
{
    QFETCH(QString, text);
    QFETCH(QString, name);
    QFETCH(int, size);
    QFETCH(int, color);
    QFETCH(QString, styles);
    const ReportFont f = StrToFont(text);
    QCOMPARE(f.Name, name);
    QCOMPARE(f.Size, size);
    QCOMPARE(f.Color, color);
    const QString got = QString::number(f.Bold) + QString::number(f.Italic) +
                        QString::number(f.Underline) + QString::number(f.StrikeOut);
    QCOMPARE(got, styles);
    // Writing a font and reading it back gives an equal font. A default font writes size 10,
    // unlike the 8 used when the size cannot be read.
    QCOMPARE(StrToFont(FontToStr(f)), f);
    QCOMPARE(FontToStr(ReportFont()), QStringLiteral("宋体,10,0,0,0,0,0,"));
    // Colour code 255 converts to pure red.
    QCOMPARE(colorFromCode(255), QColor(Qt::red));
}

void TestPrintWay::alignCodes()
{
    // Stored codes are left 0, centre 1 and right 2. The second argument of alignFromStored is
    // used only for codes outside 0..2, so 7 gives the fallback AlignCenter.
    QCOMPARE(alignToStored(AlignLeft), 0);
    QCOMPARE(alignToStored(AlignRight), 2);
    QCOMPARE(alignToStored(AlignCenter), 1);
    QCOMPARE(alignFromStored(0, AlignRight), int(AlignLeft));
    QCOMPARE(alignFromStored(1, AlignLeft), int(AlignCenter));
    QCOMPARE(alignFromStored(2, AlignLeft), int(AlignRight));
    QCOMPARE(alignFromStored(7, AlignCenter), int(AlignCenter));
}

void TestPrintWay::newFileHasTheSixTablesAndOnlyTheBuiltIn()
{
    QTemporaryDir dir;
    // The sub directory does not exist yet, so open has to create missing directories as well as
    // the file and its tables.
    const QString path = dir.filePath(QStringLiteral("sub/PrintWay.db"));
    PrintWayStore store(path);
    store.open();
    QVERIFY(QFile::exists(path));
    for (const QString &table : SixTables)
        QCOMPARE(rowsOf(path, table), 0);
    // A fresh file lists only the built-in layout, which is the default at index 0. defaultWayName
    // still gives an empty string, because no stored layout is the default.
    const WayList list = store.list(ModuleX);
    QCOMPARE(list.names, QStringList{BuiltInWayName});
    QCOMPARE(list.defaultIndex, 0);
    QCOMPARE(store.defaultWayName(ModuleX), QString());
    store.open(); // an existing file is used as it is
    QVERIFY(PrintWayStore::defaultPath().endsWith(QStringLiteral("/Zorrel/Quendal/PrintWay.db")));
}

void TestPrintWay::saveListLoadExportImportRoundTrip_data()
{
    QTest::addColumn<int>("edition");
    QTest::newRow("full") << int(ReportEdition::Full);
    QTest::newRow("second") << int(ReportEdition::Second);
}

void TestPrintWay::saveListLoadExportImportRoundTrip()
{
    QFETCH(int, edition);
    const auto ed = ReportEdition(edition);
    QTemporaryDir dir;
    PrintWayStore store(dir.filePath(QStringLiteral("PrintWay.db")), ed);
    store.open();
    ReportLayout saved = fullLayout();
    // The second edition stores neutral values for the settings it lacks, as editionsShareOneFile
    // shows, so the expected layout must hold those values too.
    if (ed == ReportEdition::Second)
        saved.settings.setSecondEditionValues();
    // The name mixes quotes, spaces and non-ASCII text, so it must be passed as data and not
    // pasted into statements.
    const QString name = QStringLiteral("A4 '横向\" 方案");
    QVERIFY(store.save(ModuleX, name, saved));

    WayList list = store.list(ModuleX);
    QCOMPARE(list.names, (QStringList{BuiltInWayName, name}));
    // The saved layout has DefaultWay set, so it becomes the module's default at index 1, after
    // the built-in layout at 0.
    QCOMPARE(list.defaultIndex, 1);
    QCOMPARE(store.defaultWayName(ModuleX), name);

    ReportLayout loaded = windowLayout(saved);
    QVERIFY(store.load(ModuleX, name, loaded));
    QCOMPARE(loaded, saved);

    const QString exported = dir.filePath(QStringLiteral("out.db"));
    // Only the chosen name is exported, so the new file holds a single Way row.
    store.exportTo(exported, ModuleX, {name});
    QCOMPARE(rowsOf(exported, QStringLiteral("Tb_KvPnt_Way")), 1);

    // Importing twice: the first copy is "name~1", the second "name~2", never the default.
    QCOMPARE(store.importFrom(exported, ModuleX), QStringList{name + QStringLiteral("~1")});
    QCOMPARE(store.importFrom(exported, ModuleX), QStringList{name + QStringLiteral("~2")});
    list = store.list(ModuleX);
    QCOMPARE(list.names, (QStringList{BuiltInWayName, name, name + QStringLiteral("~1"),
                                      name + QStringLiteral("~2")}));
    // The default stays at index 1 after both imports, because imported copies load with
    // DefaultWay false.
    QCOMPARE(list.defaultIndex, 1);
    for (const QString &copy : {name + QStringLiteral("~1"), name + QStringLiteral("~2")}) {
        ReportLayout again = windowLayout(saved);
        QVERIFY(store.load(ModuleX, copy, again));
        ReportLayout expected = saved;
        expected.settings.DefaultWay = false;
        QCOMPARE(again, expected);
    }
}

void TestPrintWay::saveReplacesWithinTheModuleOnly()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("PrintWay.db"));
    PrintWayStore store(path);
    store.open();
    ReportLayout a = fullLayout();
    // DefaultWay is cleared so these saves do not move the default and only replacement is tested.
    a.settings.DefaultWay = false;
    QVERIFY(store.save(ModuleX, QStringLiteral("A"), a));
    QVERIFY(store.save(ModuleY, QStringLiteral("A"), a));

    ReportLayout b = a;
    b.settings.LineNumber = 17;
    b.lines.clear();
    b.cols.removeLast();
    // save returns true only for a new name; replacing returns false. The old child rows go with
    // it: lines fall to module Y's two, and columns to 3 for Y plus 2 for X, which is 5.
    QVERIFY(!store.save(ModuleX, QStringLiteral("A"), b)); // not new: replaced
    QCOMPARE(store.list(ModuleX).names.size(), 2);
    QCOMPARE(rowsOf(path, QStringLiteral("Tb_KvPnt_Way")), 2);
    QCOMPARE(rowsOf(path, QStringLiteral("Tb_KvPnt_Line")), 2); // module Y's two lines only
    QCOMPARE(rowsOf(path, QStringLiteral("Tb_KvPnt_Col")), 5);

    // Module Y's "A" is unchanged, so replacement is keyed by module and name together.
    ReportLayout y = windowLayout(a);
    QVERIFY(store.load(ModuleY, QStringLiteral("A"), y));
    QCOMPARE(y, a);
    ReportLayout x = windowLayout(a);
    QVERIFY(store.load(ModuleX, QStringLiteral("A"), x));
    QCOMPARE(x.settings.LineNumber, 17);
    QVERIFY(x.lines.isEmpty());
}

void TestPrintWay::defaultWayIsTheModulesOnlyDefault()
{
    QTemporaryDir dir;
    PrintWayStore store(dir.filePath(QStringLiteral("PrintWay.db")));
    store.open();
    ReportLayout l = fullLayout();
    // Each save with DefaultWay set becomes its module's default and clears the flag on the
    // module's earlier layouts. "one" loses it to "two", while module Y keeps its own default.
    store.save(ModuleX, QStringLiteral("one"), l);
    store.save(ModuleY, QStringLiteral("other module"), l);
    store.save(ModuleX, QStringLiteral("two"), l);
    WayList list = store.list(ModuleX);
    QCOMPARE(list.names.at(list.defaultIndex), QStringLiteral("two"));
    QCOMPARE(store.defaultWayName(ModuleX), QStringLiteral("two"));
    QCOMPARE(store.defaultWayName(ModuleY), QStringLiteral("other module"));
    ReportLayout one = windowLayout(l);
    store.load(ModuleX, QStringLiteral("one"), one);
    QVERIFY(!one.settings.DefaultWay);
}

void TestPrintWay::deleteRemovesEveryRow()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("PrintWay.db"));
    PrintWayStore store(path);
    store.open();
    store.save(ModuleX, QStringLiteral("gone"), fullLayout());
    store.save(ModuleX, QStringLiteral("kept"), fullLayout());
    store.remove(ModuleX, QStringLiteral("gone"));
    for (const QString &table : SixTables) {
        // No table keeps a row named "gone", while the child tables still hold rows for "kept".
        QCOMPARE(rowsOf(path, table, QStringLiteral("gone")), 0);
        if (table != QLatin1String("Tb_KvPnt_Way"))
            QVERIFY(rowsOf(path, table, QStringLiteral("kept")) > 0);
    }
    QCOMPARE(store.list(ModuleX).names, (QStringList{BuiltInWayName, QStringLiteral("kept")}));
    ReportLayout l = windowLayout(fullLayout());
    // Loading a name that is not stored returns false and leaves the window's settings untouched,
    // still equal to a default ReportSettings.
    QVERIFY(!store.load(ModuleX, QStringLiteral("gone"), l));
    QCOMPARE(l.settings, ReportSettings()); // no Way row: the settings stay
}

void TestPrintWay::loadFillsExistingEntriesByPosition()
{
    QTemporaryDir dir;
    PrintWayStore store(dir.filePath(QStringLiteral("PrintWay.db")));
    store.open();
    ReportLayout saved = fullLayout();
    HeadRec third;
    third.Font = StrToFont(QStringLiteral("隶书,30,0,0,0,0,0,"));
    // The stored layout has three heads and the window two. load fills only the window's existing
    // heads by position and ignores the extra stored one.
    saved.heads << third;
    store.save(ModuleX, QStringLiteral("three heads"), saved);

    ReportLayout window = windowLayout(fullLayout()); // two heads, three columns
    // The extra fourth column has no stored row, so load must leave its width of 33 as it is.
    window.cols << TableColRec{QStringLiteral("多一列"), 33, AlignRight, AlignRight, 0, true, 4};
    // Free lines are not matched by position: the window's four lines are replaced by the two
    // stored ones.
    window.lines << LineRec() << LineRec() << LineRec() << LineRec();
    QVERIFY(store.load(ModuleX, QStringLiteral("three heads"), window));
    QCOMPARE(window.heads.size(), 2);
    QCOMPARE(window.heads.at(1).Font, saved.heads.at(1).Font);
    QCOMPARE(window.cols.size(), 4);
    QCOMPARE(window.cols.at(3).Width, 33.0); // no row for it: kept
    QCOMPARE(window.lines.size(), 2);        // free lines follow the file
}

void TestPrintWay::refusedNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    // Names are checked after trimming, so spaces alone count as empty, and a name that trims to
    // the reserved one is refused.
    QTest::newRow("empty") << ""
                           << "方案名称不能为空！";
    QTest::newRow("spaces") << "   "
                            << "方案名称不能为空！";
    QTest::newRow("built-in") << " 默认方案 "
                              << "默认方案为系统保留，请更换名称！";
    QTest::newRow("fine") << " 方案1 "
                          << "";
}

void TestPrintWay::refusedNames()
{
    QFETCH(QString, name);
    QFETCH(QString, message);
    // checkWayName returns an empty string for an acceptable name and the message otherwise. save
    // throws ReportError with that same message and stores nothing, so the list keeps only the
    // built-in entry.
    QCOMPARE(PrintWayStore::checkWayName(name), message);
    QTemporaryDir dir;
    PrintWayStore store(dir.filePath(QStringLiteral("PrintWay.db")));
    store.open();
    if (message.isEmpty()) {
        QVERIFY(store.save(ModuleX, name, fullLayout()));
        // The name is checked trimmed but stored with its surrounding spaces.
        QCOMPARE(store.list(ModuleX).names.value(1), name); // stored untrimmed
    } else {
        try {
            store.save(ModuleX, name, fullLayout());
            QFAIL("a refused name was saved");
        } catch (const ReportError &e) {
            QCOMPARE(e.message(), message);
        }
        QCOMPARE(store.list(ModuleX).names.size(), 1);
    }
}

void TestPrintWay::failedSaveRollsBackAndLeavesTheFileUsable()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("PrintWay.db"));
    PrintWayStore store(path);
    store.open();
    const ReportLayout good = fullLayout();
    store.save(ModuleX, QStringLiteral("A"), good);

    // A free text over its 100 characters fails after the old rows were deleted.
    ReportLayout bad = good;
    // 101 copies of one character make the text one over its limit. save throws WidthError, yet
    // the earlier good layout loads back unchanged, so the deletes and inserts of a save are
    // undone together.
    bad.texts[0].Text = QString(101, QChar(0x5b57));
    QVERIFY_THROWS_EXCEPTION(WidthError, store.save(ModuleX, QStringLiteral("A"), bad));
    ReportLayout loaded = windowLayout(good);
    QVERIFY(store.load(ModuleX, QStringLiteral("A"), loaded));
    QCOMPARE(loaded, good);

    // A delete refused half-way (a trigger stands in for a failing disk) leaves every row.
    {
        Connection conn;
        conn.open({QStringLiteral("."), path, {}, {}});
        // The trigger aborts any delete on the text table. remove throws DbError, and every table
        // still holds "A"'s rows, so the deletes already done in other tables were undone too.
        conn.execute(QStringLiteral("create trigger refuse before delete on Tb_KvPnt_Text "
                                    "begin select raise(abort, 'refused'); end"));
    }
    QVERIFY_THROWS_EXCEPTION(DbError, store.remove(ModuleX, QStringLiteral("A")));
    for (const QString &table : SixTables)
        QVERIFY(rowsOf(path, table, QStringLiteral("A")) > 0);
    {
        Connection conn;
        conn.open({QStringLiteral("."), path, {}, {}});
        conn.execute(QStringLiteral("drop trigger refuse"));
    }

    // Every other window can still write the file at once.
    PrintWayStore other(path);
    // A second store on the same path can save at once, which shows the failed operations left
    // nothing pending on the file.
    QVERIFY(other.save(ModuleY, QStringLiteral("B"), good));
    other.remove(ModuleY, QStringLiteral("B"));
    QCOMPARE(rowsOf(path, QStringLiteral("Tb_KvPnt_Way")), 1);
}

void TestPrintWay::exportNeverTargetsTheLayoutFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("PrintWay.db"));
    PrintWayStore store(path);
    store.open();
    store.save(ModuleX, QStringLiteral("A"), fullLayout());
    // The path resolves to the layout file itself once sub exists. Export must see this through
    // the path spelling and throw ReportError, leaving the store's rows as they were.
    const QString samePath = dir.filePath(QStringLiteral("./sub/../PrintWay.db"));
    QDir(dir.path()).mkdir(QStringLiteral("sub"));
    QVERIFY_THROWS_EXCEPTION(ReportError, store.exportTo(samePath, ModuleX, {"A"}));
    QCOMPARE(store.list(ModuleX).names.size(), 2);
    QCOMPARE(rowsOf(path, QStringLiteral("Tb_KvPnt_Col")), 3);

    // Export replaces another file and holds only the chosen layouts of the module.
    store.save(ModuleX, QStringLiteral("B"), fullLayout());
    store.save(ModuleY, QStringLiteral("A"), fullLayout());
    const QString target = dir.filePath(QStringLiteral("export.db"));
    QFile f(target);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The target is not a database. Export replaces it rather than failing, and it gets only
    // module X's "A": one Way row, three columns and one text, without "B" or module Y's layout.
    f.write("not a database");
    f.close();
    store.exportTo(target, ModuleX, {"A"});
    QCOMPARE(rowsOf(target, QStringLiteral("Tb_KvPnt_Way")), 1);
    QCOMPARE(rowsOf(target, QStringLiteral("Tb_KvPnt_Col")), 3);
    QCOMPARE(rowsOf(target, QStringLiteral("Tb_KvPnt_Text")), 1);
}

void TestPrintWay::importNamesUniquelyInOneTransaction()
{
    QTemporaryDir dir;
    // A source holding "A" twice for the module, as a file written by an import that did
    // not rename.
    const QString source = dir.filePath(QStringLiteral("source.db"));
    {
        PrintWayStore src(source);
        src.open();
        src.save(ModuleX, QStringLiteral("A"), fullLayout());
        src.save(ModuleX, QStringLiteral("A~1"), fullLayout());
        src.save(ModuleY, QStringLiteral("Y only"), fullLayout());
        Connection conn;
        conn.open({QStringLiteral("."), source, {}, {}});
        // Copying the Way row gives "A" a second Way row with no second set of child rows.
        conn.execute(QStringLiteral("insert into Tb_KvPnt_Way select * from Tb_KvPnt_Way where "
                                    "f_name='A'"));
    }
    PrintWayStore store(dir.filePath(QStringLiteral("PrintWay.db")));
    store.open();
    store.save(ModuleX, QStringLiteral("A"), fullLayout());
    // Names are made unique against the store and against names given earlier in the same import.
    // "A" becomes "A~1", the source's "A~1" then collides and becomes "A~1~1", the duplicate Way
    // row adds no layout, and module Y's layout is not imported.
    const QStringList given = store.importFrom(source, ModuleX);
    QCOMPARE(given, (QStringList{QStringLiteral("A~1"), QStringLiteral("A~1~1")}));
    const QStringList names = store.list(ModuleX).names;
    QCOMPARE(names, (QStringList{BuiltInWayName, "A", "A~1", "A~1~1"}));
    QCOMPARE(QSet<QString>(names.cbegin(), names.cend()).size(), names.size());
    QCOMPARE(store.defaultWayName(ModuleX), QStringLiteral("A"));
    // UniqueWayName appends the first free suffix: "A" and "A~1" are taken in module X, so it
    // gives "A~2". Module Y has no "A", so the name comes back unchanged.
    QCOMPARE(store.UniqueWayName(ModuleX, QStringLiteral("A")), QStringLiteral("A~2"));
    QCOMPARE(store.UniqueWayName(ModuleY, QStringLiteral("A")), QStringLiteral("A"));
}

void TestPrintWay::importRefusesAFileWithoutTheTablesAndNeverWritesIt()
{
    QTemporaryDir dir;
    PrintWayStore store(dir.filePath(QStringLiteral("PrintWay.db")));
    store.open();
    const QString other = dir.filePath(QStringLiteral("other.db"));
    {
        Connection conn;
        // The file has only a one-column Way table. Its journal mode is reset so the bytes read
        // next are the whole file.
        conn.open({QStringLiteral("."), other, {}, {}}, Connection::OpenMode::CreateNew);
        conn.execute(QStringLiteral("create table Tb_KvPnt_Way(F_Name varchar(100))"));
        conn.execute(QStringLiteral("PRAGMA journal_mode=DELETE"));
    }
    const QByteArray before = [&] {
        QFile f(other);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    // Import refuses the file with ReportError without adding the missing tables to it, so its
    // bytes stay equal and the store still lists only the built-in layout.
    QVERIFY_THROWS_EXCEPTION(ReportError, store.importFrom(other, ModuleX));
    QFile f(other);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
    QCOMPARE(store.list(ModuleX).names.size(), 1);
    // Layout files are recognised by a .db extension in any case; .mdb is not one.
    QVERIFY(PrintWayStore::isWayFileName(QStringLiteral("/x/方案.DB")));
    QVERIFY(!PrintWayStore::isWayFileName(QStringLiteral("/x/方案.mdb")));
}

void TestPrintWay::editionsShareOneFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("PrintWay.db"));
    PrintWayStore full(path, ReportEdition::Full);
    PrintWayStore second(path, ReportEdition::Second);
    full.open();
    const ReportLayout l = fullLayout();

    // The second edition writes neutral values for what it lacks...
    second.save(ModuleX, QStringLiteral("second"), l);
    ReportLayout readByFull = windowLayout(l);
    full.load(ModuleX, QStringLiteral("second"), readByFull);
    ReportLayout expected = l;
    expected.settings.setSecondEditionValues();
    QCOMPARE(readByFull, expected);

    // ...and reads only what it has.
    full.save(ModuleX, QStringLiteral("full"), l);
    ReportLayout readBySecond = windowLayout(l);
    // The window is preset to the neutral values because a second-edition load leaves those
    // settings alone. That is why reading the full edition's real values still equals expected.
    readBySecond.settings.setSecondEditionValues();
    second.load(ModuleX, QStringLiteral("full"), readBySecond);
    QCOMPARE(readBySecond, expected);

    // Imports rename in the second edition too.
    const QString out = dir.filePath(QStringLiteral("out.db"));
    full.exportTo(out, ModuleX, {"full", "second"});
    // The names come back in a different order from the list passed to exportTo, and each gets the
    // ~1 suffix because both names already exist.
    QCOMPARE(second.importFrom(out, ModuleX),
             (QStringList{QStringLiteral("second~1"), QStringLiteral("full~1")}));
}

void TestPrintWay::builtInLayout()
{
    ReportLayout l = fullLayout();
    const ReportSettings before = l.settings;
    // Columns whose flag is true share the printable width equally. With Letter and margins of
    // 11.5 and 12, that is (215.9 - 11.5 - 12) / 2 = 96.2 each, while the false column gets 0.
    l.applyBuiltIn({"a", "b", "c"}, {true, false, true});
    const ReportSettings &s = l.settings;
    QVERIFY(s.DefaultWay);
    // These settings are reset to fixed values, while line count, page sum and paper width keep
    // the layout's own values.
    QVERIFY(!s.OverPrint && !s.PageContinue && !s.NullLine && !s.ColPrecition && !s.PrintSection);
    QVERIFY(s.PrintZero && s.EveryPrintHead && s.EveryPrintFoot && s.OverPrintColCap);
    QCOMPARE(s.PageGridNum, 1);
    QCOMPARE(s.LineWidth, 1);
    QCOMPARE(s.HeadFont, ReportFont());
    QCOMPARE(s.LineNumber, before.LineNumber);
    QCOMPARE(s.PageSum, before.PageSum);
    QCOMPARE(s.PaperWidth, before.PaperWidth);
    const double each = (s.PaperWidth - s.LeftMargin - s.RightMargin) / 2;
    QCOMPARE(l.cols.at(0).Width, each);
    QCOMPARE(l.cols.at(1).Width, 0.0);
    QCOMPARE(l.cols.at(1).Caption, QStringLiteral("b"));
    QCOMPARE(l.cols.at(2).PageSum, true); // kept
    // Captions come from the list and PageSum is kept, but merge goes back to 0, and free lines
    // and texts are cleared.
    QCOMPARE(l.cols.at(2).Merge, 0);
    QVERIFY(l.lines.isEmpty() && l.texts.isEmpty());
}

// Files that cannot serve as the layout file are refused with a message that names the file
// and what is wrong.
void TestPrintWay::damagedFilesAreRefused_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("reason");
    // Each row names a damage and a fragment the error message must contain besides the file path.
    // The first two fragments are SQLite's own texts for non-databases and damaged ones.
    QTest::newRow("garbage") << "garbage"
                             << "file is not a database";
    QTest::newRow("text") << "text"
                          << "file is not a database";
    QTest::newRow("bare header") << "header"
                                 << "malformed";
    QTest::newRow("truncated") << "truncated"
                               << "malformed";
    QTest::newRow("endless view") << "view"
                                  << "Tb_KvPnt_Way不是数据表";
    QTest::newRow("missing table") << "table"
                                   << "缺少数据表Tb_KvPnt_Text";
    QTest::newRow("missing column") << "column"
                                    << "数据表Tb_KvPnt_Way缺少列F_DefaultWay";
}

void TestPrintWay::damagedFilesAreRefused()
{
    QFETCH(QString, damage);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("PrintWay.db"));
    {
        PrintWayStore sound(path);
        sound.open();
        ReportLayout layout = fullLayout();
        sound.save(ModuleX, QStringLiteral("甲"), layout);
        // With no statements, alter only resets the journal mode, so good holds the whole sound
        // database.
        alter(path, {});
    }
    const QByteArray good = readAll(path);
    if (damage == "garbage") {
        QByteArray bytes(8192, '\0');
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = char((i * 7919 + 13) % 251);
        writeAll(path, bytes);
    } else if (damage == "text") {
        writeAll(path, QStringLiteral("这不是打印方案文件。\n").repeated(200).toUtf8());
    } else if (damage == "header") {
        // The first 100 bytes are the SQLite header alone, with no pages after it.
        writeAll(path, good.left(100));
    } else if (damage == "truncated") {
        // The header stays valid while pages are missing, which SQLite reports as malformed.
        writeAll(path, good.left(good.size() / 2 + 100));
    } else if (damage == "view") {
        // The view yields rows without end. open must find that Tb_KvPnt_Way is not a table from
        // the file's structure and never read the view.
        alter(path, {"drop table Tb_KvPnt_Way",
                     "create view Tb_KvPnt_Way as with recursive r(x) as (select 1 union all "
                     "select x + 1 from r) select x as F_Name, x as F_Module, 1 as F_DefaultWay "
                     "from r"});
    } else if (damage == "table") {
        alter(path, {"drop table Tb_KvPnt_Text"});
    } else {
        // The Way table is rebuilt from a copy without F_DefaultWay, so only that column is
        // missing.
        alter(path, {"create table w as select * from Tb_KvPnt_Way", "drop table Tb_KvPnt_Way",
                     "create table Tb_KvPnt_Way as select F_Name, F_Module from w"});
    }
    const QByteArray before = readAll(path);
    PrintWayStore store(path);
    QString message;
    try {
        store.open();
    } catch (const LayoutFileError &e) {
        message = e.message();
        QCOMPARE(e.file(), path);
    }
    QVERIFY2(message.contains(path) && message.contains(reason), qPrintable(message));
    // Judged without a byte written: what is set aside is the user's file as it was.
    QCOMPARE(readAll(path), before);
}

// A file of 0 bytes (or a database without any table) gets the six tables.
void TestPrintWay::emptyFileGetsItsTables()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("PrintWay.db"));
    // A zero-byte file is given the six tables rather than refused, unlike the damaged files
    // above.
    writeAll(path, {});
    PrintWayStore store(path);
    store.open();
    for (const QString &table : SixTables)
        QCOMPARE(rowsOf(path, table), 0);
    QVERIFY(store.save(ModuleX, QStringLiteral("甲"), fullLayout()));
    QCOMPARE(store.list(ModuleX).names, (QStringList{BuiltInWayName, "甲"}));
}

void TestPrintWay::damagedFileIsSetAsideNeverDeleted()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("PrintWay.db"));
    const QByteArray garbage = QByteArray("not a database at all ").repeated(300);
    writeAll(path, garbage);
    PrintWayStore store(path);
    QVERIFY_THROWS_EXCEPTION(LayoutFileError, store.open());
    // setAside moves the damaged file to a new name in the same directory with its bytes intact
    // and the path freed. The next open then creates a fresh file with only the built-in layout.
    const QString aside = store.setAside();
    QVERIFY(aside != path);
    QCOMPARE(QFileInfo(aside).absolutePath(), dir.path());
    QCOMPARE(readAll(aside), garbage);
    QVERIFY(!QFile::exists(path));
    store.open();
    QCOMPARE(store.list(ModuleX).names, QStringList{BuiltInWayName});
    // A second damaged file on the same second gets a name of its own.
    writeAll(path, garbage);
    const QString second = store.setAside();
    // The first file set aside is not overwritten; both keep the damaged bytes.
    QVERIFY(second != aside);
    QCOMPARE(readAll(aside), garbage);
    QCOMPARE(readAll(second), garbage);
}

// A statement on a file from elsewhere cannot run without end.
void TestPrintWay::endlessStatementIsStopped()
{
    QTemporaryDir dir;
    Connection conn;
    conn.open({QStringLiteral("."), dir.filePath(QStringLiteral("endless.db")), {}, {}},
              Connection::OpenMode::CreateNew);
    conn.execute(QStringLiteral("create view endless as with recursive r(x) as (select 1 union "
                                "all select x + 1 from r) select x from r"));
    // With this limit, counting the endless view throws DbError, and the same connection still
    // runs a bounded query afterwards.
    conn.setStatementTimeLimit(200);
    QVERIFY_THROWS_EXCEPTION(DbError, conn.query(QStringLiteral("select count(*) from endless")));
    QCOMPARE(
        conn.scalar(QStringLiteral("select count(*) from (select x from endless limit 5)")).toInt(),
        5); // the limit is per statement
}

// Values written into the file by hand are held to the editor's ranges on loading.
void TestPrintWay::loadedValuesKeepToTheEditorsRanges_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("field");
    QTest::addColumn<double>("expected");
    // Each row writes a value by hand and names the field and the value load must give. Values are
    // clamped to the editor's bounds, such as line width 1 to 10, lines per table 1 to 200 and
    // paper sizes 1 to 5000.
    QTest::newRow("line width huge") << "update Tb_KvPnt_Way set F_LineWidth=2147483647"
                                     << "LineWidth" << 10.0;
    QTest::newRow("line width 0") << "update Tb_KvPnt_Way set F_LineWidth=0"
                                  << "LineWidth" << 1.0;
    QTest::newRow("lines per table 0") << "update Tb_KvPnt_Way set F_LineNumber=0"
                                       << "LineNumber" << 1.0;
    QTest::newRow("lines per table huge") << "update Tb_KvPnt_Way set F_LineNumber=1e12"
                                          << "LineNumber" << 200.0;
    QTest::newRow("tables per page") << "update Tb_KvPnt_Way set F_PageGridNum=-3"
                                     << "PageGridNum" << 1.0;
    QTest::newRow("paper width") << "update Tb_KvPnt_Way set F_PaperWidth=-5"
                                 << "PaperWidth" << 1.0;
    QTest::newRow("paper height") << "update Tb_KvPnt_Way set F_PaperHeight=1e300"
                                  << "PaperHeight" << 5000.0;
    QTest::newRow("margin") << "update Tb_KvPnt_Way set F_LeftMargin=9999"
                            << "LeftMargin" << 500.0;
    // The sum column is clamped to the column count: the layout has three columns, so 99 becomes
    // 3.
    QTest::newRow("sum column") << "update Tb_KvPnt_Way set F_PageSumTextCol=99"
                                << "PageSumTextCol" << 3.0;
    QTest::newRow("head font size")
        << "update Tb_KvPnt_Way set F_HeadFont='宋体,2147483647,0,0,0,0,0,'"
        << "HeadFont.Size" << 500.0;
    QTest::newRow("head top space") << "update Tb_KvPnt_Head set F_TopSpace=-1e9"
                                    << "heads.TopSpace" << -500.0;
    QTest::newRow("column width") << "update Tb_KvPnt_Col set F_Width=-1"
                                  << "cols.Width" << 0.0;
    QTest::newRow("merge") << "update Tb_KvPnt_Col set F_Merge=200"
                           << "cols.Merge" << 2.0;
    QTest::newRow("precision") << "update Tb_KvPnt_Col set F_Precition=99"
                               << "cols.Precision" << 9.0;
    QTest::newRow("free line width") << "update Tb_KvPnt_Line set F_LineWidth=2147483647"
                                     << "lines.LineWidth" << 10.0;
    QTest::newRow("free line end") << "update Tb_KvPnt_Line set F_EndX=1e12"
                                   << "lines.EndX" << 1000.0;
    QTest::newRow("free text box") << "update Tb_KvPnt_Text set F_Left=-7"
                                   << "texts.Left" << 0.0;
}

void TestPrintWay::loadedValuesKeepToTheEditorsRanges()
{
    QFETCH(QString, statement);
    QFETCH(QString, field);
    QFETCH(double, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("PrintWay.db"));
    PrintWayStore store(path);
    store.open();
    const ReportLayout saved = fullLayout();
    store.save(ModuleX, QStringLiteral("甲"), saved);
    alter(path, {statement});
    ReportLayout l = windowLayout(saved);
    QVERIFY(store.load(ModuleX, QStringLiteral("甲"), l));
    const ReportSettings &s = l.settings;
    // All candidate fields are gathered as doubles by name so one row can pick its own. The
    // updates touch every row of a table, so the first entry of each list is the one checked.
    const QHash<QString, double> values = {
        {"LineWidth", s.LineWidth},
        {"LineNumber", s.LineNumber},
        {"PageGridNum", s.PageGridNum},
        {"PaperWidth", s.PaperWidth},
        {"PaperHeight", s.PaperHeight},
        {"LeftMargin", s.LeftMargin},
        {"PageSumTextCol", s.PageSumTextCol},
        {"HeadFont.Size", s.HeadFont.Size},
        {"heads.TopSpace", l.heads[0].TopSpace},
        {"cols.Width", l.cols[0].Width},
        {"cols.Merge", l.cols[0].Merge},
        {"cols.Precision", l.cols[0].Precision},
        {"lines.LineWidth", l.lines[0].LineWidth},
        {"lines.EndX", l.lines[0].EndX},
        {"texts.Left", l.texts[0].Left},
    };
    // This check catches a field name in the data rows that matches no entry here.
    QVERIFY(values.contains(field));
    QCOMPARE(values.value(field), expected);
}

QTEST_MAIN(TestPrintWay)
#include "tst_printway.moc"
