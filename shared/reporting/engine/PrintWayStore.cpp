/*
 * Keeps named print layouts ("ways") for each module in a database file of six tables: one Way row
 * of page settings, plus Head, Foot, Col, Line and Text rows keyed by name and module and ordered
 * by F_Index. open must run first; it creates a missing file with its tables, gives tables to a
 * database that has none, and refuses a file whose tables or integrity check fail. The other
 * operations on stored layouts each open a connection through withConnection, which needs the file
 * to exist, and close it on return. load holds every stored value to the editor's ranges before it
 * reaches a ReportLayout. save, remove, exportTo and importFrom each run in one transaction, and
 * export and import work through a second file attached under a fixed alias.
 */
#include "PrintWayStore.h"

#include "Connection.h"
#include "OwnerOnly.h"
#include "ReportError.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>
#include <cmath>

namespace {

// The six tables, created exactly so, in this order.
const QStringList &createStatements()
{
    // exportTo reuses these texts on the target by replacing "create table " with a
    // schema-prefixed form, so each text must begin exactly so. The columns created here and the
    // lists in wayTables must stay in step: checkLayoutTables, inserts, export and import all use
    // those lists.
    static const QStringList all = {
        QStringLiteral(
            "create table Tb_KvPnt_Way(F_Name varchar(100) not null,F_Module varchar(100) not "
            "null,F_DefaultWay bit not null,F_OverPrint bit not null,F_PaperWidth number not "
            "null,F_PaperHeight number not null,F_Orientation byte not null,F_LeftMargin number "
            "not null,F_RightMargin number not null,F_TopMargin number not null,F_ButtomMargin "
            "number not null,F_LineNumber int not null,F_NullLine bit not null,F_ColPrecition bit "
            "not null,F_CapLineHeightB bit not null,F_CapLineHeight number not null,F_PageContinue "
            "bit not null,F_PageContinueCol int not null,F_PageSum bit not null,F_PageSumText "
            "varchar(50) not null,F_PageSumTextCol int not null,F_EndPageShowSum bit not "
            "null,F_LastShowTotal bit not null,F_PageGridNum int not null,F_PageGridSpace Number "
            "not null,F_PrintZero bit not null,F_PrintSection bit not null,F_EveryPrintHead bit "
            "not null,F_EveryPrintFoot bit not null,F_OverPrintColCap bit not null,F_LineColor "
            "int not null,F_LineWidth int not null,F_HeadFont varchar(50) not null,F_FootFont "
            "varchar(50) not null)"),
        QStringLiteral("create table Tb_KvPnt_Head(F_Name varchar(100) not null,F_Module "
                       "varchar(100) not null,F_Index int not null,F_Visable bit not "
                       "null,F_OverPrint bit not null,F_Font varchar(50) not null,F_Align byte "
                       "not null,F_LrSpace number not null,F_TopSpace number not null)"),
        QStringLiteral("create table Tb_KvPnt_Foot(F_Name varchar(100) not null,F_Module "
                       "varchar(100) not null,F_Index int not null,F_Visable bit not "
                       "null,F_OverPrint bit not null,F_Font varchar(50) not null,F_Align byte "
                       "not null,F_LrSpace number not null,F_TopSpace number not null)"),
        QStringLiteral("create table Tb_KvPnt_Col(F_Name varchar(100) not null,F_Module "
                       "varchar(100) not null,F_Index int not null,F_Width number not "
                       "null,F_ColAlign byte not null,F_CapAlign byte not null,F_Merge byte not "
                       "null,F_PageSum bit not null,F_Precition int not null)"),
        QStringLiteral("create table Tb_KvPnt_Line(F_Name varchar(100) not null,F_Module "
                       "varchar(100) not null,F_Index int not null,F_Visable bit not "
                       "null,F_OverPrint bit not null,F_BeginX number not null,F_BeginY number "
                       "not null,F_EndX number not null,F_EndY number not null,F_LineWidth int "
                       "not null,F_LineColor int not null)"),
        QStringLiteral("create table Tb_KvPnt_Text(F_Name varchar(100) not null,F_Module "
                       "varchar(100) not null,F_Index int not null,F_Visable bit not "
                       "null,F_OverPrint bit not null,F_Left number not null,F_Top number not "
                       "null,F_Right number not null,F_Buttom number not null,F_Text varchar(100) "
                       "not null,F_Font varchar(50) not null,F_Align byte not null,F_Back bit not "
                       "null)"),
    };
    return all;
}

// One stored table and its column names; every insert, delete, check, export and import walks
// these.
struct WayTable
{
    QString name;
    // importFrom swaps position 0 (F_Name) for a bound value and, in the Way table, position 2
    // (F_DefaultWay) for a constant, so these two must stay at those positions.
    QStringList columns; // in table order
};

// The tables and their columns, in the order Way, Head, Foot, Col, Line, Text.
const QVector<WayTable> &wayTables()
{
    // Head and Foot are created with identical columns, so one list serves both.
    static const QStringList headColumns = {"F_Name",    "F_Module",    "F_Index",
                                            "F_Visable", "F_OverPrint", "F_Font",
                                            "F_Align",   "F_LrSpace",   "F_TopSpace"};
    // save reaches the tables by index (0 Way, 1 Head, 2 Foot, 3 Col, 4 Line, 5 Text), so this
    // order is fixed.
    static const QVector<WayTable> all = {
        {"Tb_KvPnt_Way",
         {"F_Name",           "F_Module",          "F_DefaultWay",     "F_OverPrint",
          "F_PaperWidth",     "F_PaperHeight",     "F_Orientation",    "F_LeftMargin",
          "F_RightMargin",    "F_TopMargin",       "F_ButtomMargin",   "F_LineNumber",
          "F_NullLine",       "F_ColPrecition",    "F_CapLineHeightB", "F_CapLineHeight",
          "F_PageContinue",   "F_PageContinueCol", "F_PageSum",        "F_PageSumText",
          "F_PageSumTextCol", "F_EndPageShowSum",  "F_LastShowTotal",  "F_PageGridNum",
          "F_PageGridSpace",  "F_PrintZero",       "F_PrintSection",   "F_EveryPrintHead",
          "F_EveryPrintFoot", "F_OverPrintColCap", "F_LineColor",      "F_LineWidth",
          "F_HeadFont",       "F_FootFont"}},
        {"Tb_KvPnt_Head", headColumns},
        {"Tb_KvPnt_Foot", headColumns},
        {"Tb_KvPnt_Col",
         {"F_Name", "F_Module", "F_Index", "F_Width", "F_ColAlign", "F_CapAlign", "F_Merge",
          "F_PageSum", "F_Precition"}},
        {"Tb_KvPnt_Line",
         {"F_Name", "F_Module", "F_Index", "F_Visable", "F_OverPrint", "F_BeginX", "F_BeginY",
          "F_EndX", "F_EndY", "F_LineWidth", "F_LineColor"}},
        {"Tb_KvPnt_Text",
         {"F_Name", "F_Module", "F_Index", "F_Visable", "F_OverPrint", "F_Left", "F_Top", "F_Right",
          "F_Buttom", "F_Text", "F_Font", "F_Align", "F_Back"}},
    };
    return all;
}

// Puts as many placeholders as there are columns, nine for the Col table, so each bound value list
// must match the column list in length and order.
QString insertText(const WayTable &t)
{
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(t.name, t.columns.join(','), Connection::placeholders(int(t.columns.size())));
}

// Text widths of the file, in characters as the original file counted them; writes wider
// than these are refused before anything is written.
ColumnWidths layoutWidths()
{
    // The map is keyed by lower-case table name, and each of the six tables gets the same entries
    // whether or not it has those columns.
    ColumnWidths widths;
    for (const WayTable &t : wayTables()) {
        auto &cols = widths[t.name.toLower()];
        cols.insert("f_name", {100, false});
        cols.insert("f_module", {100, false});
        for (const char *font : {"f_font", "f_headfont", "f_footfont", "f_pagesumtext"})
            cols.insert(font, {50, false});
        cols.insert("f_text", {100, false});
    }
    return widths;
}

void openFile(Connection &conn, const QString &path, Connection::OpenMode mode)
{
    // "." as server name and the file path as database name; the mode decides whether the file
    // must already exist.
    ServerConfig config;
    config.ServerName = QStringLiteral(".");
    config.DatabaseName = path;
    conn.open(config, mode);
    // Set before any statement runs, so every write on this connection is checked against the
    // widths.
    conn.setColumnWidths(layoutWidths());
    // A file from elsewhere may hold views that never end.
    conn.setStatementTimeLimit(PrintWayStore::StatementTimeLimit);
}

// Values read from a layout file are held to the ranges the layout editor allows, so that
// a file written elsewhere cannot make the page engine draw with absurd sizes.
double realIn(const Dataset &ds, const char *column, double low, double high)
{
    // A NaN is mapped to the low bound explicitly and not left to qBound. Other values are
    // clamped: an F_LineWidth of 25 with range 1..10 becomes 10.
    const double v = ds.asFloat(QString::fromLatin1(column));
    if (std::isnan(v))
        return low;
    return qBound(low, v, high);
}

int intIn(const Dataset &ds, const char *column, int low, int high)
{
    // Clamps, then rounds to the nearest integer: 3.5 becomes 4, and -0.6 in range -1..9 becomes
    // -1.
    return int(std::lround(realIn(ds, column, low, high)));
}

// A font as stored, its size held to what a printed page can use.
ReportFont fontIn(const Dataset &ds, const char *column)
{
    // Only the size is held to 1..MaxFontSize (a stored 0 becomes 1); the other font fields stay
    // as StrToFont returns them.
    ReportFont font = StrToFont(ds.asString(QString::fromLatin1(column)));
    font.Size = qBound(1, font.Size, PrintWayStore::MaxFontSize);
    return font;
}

void createTables(Connection &conn)
{
    // The tables are committed only after all six create statements ran.
    Transaction t(conn);
    for (const QString &sql : createStatements())
        conn.execute(sql);
    t.commit();
}

// What is wrong with the layout objects of a database (`schema` is "main" or an attached
// alias), or an empty text when the six are tables with every column. `empty` tells whether
// the database holds no table at all.
QString checkLayoutTables(Connection &conn, const QString &schema, bool *empty = nullptr)
{
    // Names are lower-cased on both sides of the lookup, so a table stored as "TB_KVPNT_WAY" still
    // matches.
    QHash<QString, QString> types; // lower-case name -> type
    // The schema is joined into the text, not bound; callers pass only "main" or the fixed import
    // alias.
    Dataset ds = conn.query(QStringLiteral("select type, name from ") + schema +
                            QStringLiteral(".sqlite_master"));
    for (; !ds.eof(); ds.next())
        types.insert(ds.asString("name").toLower(), ds.asString("type"));
    // Any table counts, including unrelated ones, so a database holding only other tables is not
    // empty and then fails on the first missing layout table.
    bool anyTable = false;
    for (auto it = types.cbegin(); it != types.cend(); ++it)
        anyTable = anyTable || it.value() == QLatin1String("table");
    if (empty)
        *empty = !anyTable;
    // Returns at the first problem found, checking tables in the order Way, Head, Foot, Col, Line,
    // Text and columns in list order.
    for (const WayTable &table : wayTables()) {
        const QString type = types.value(table.name.toLower());
        if (type.isEmpty())
            return QStringLiteral("缺少数据表%1").arg(table.name);
        if (type != QLatin1String("table"))
            return QStringLiteral("%1不是数据表").arg(table.name);
        QStringList present;
        Dataset cols = conn.query(QStringLiteral("select name from pragma_table_info(?, ?)"),
                                  {table.name, schema});
        for (; !cols.eof(); cols.next())
            present << cols.asString("name").toLower();
        for (const QString &col : table.columns)
            if (!present.contains(col.toLower()))
                return QStringLiteral("数据表%1缺少列%2").arg(table.name, col);
    }
    return {};
}

// Detaches a file attached for one operation, also when the operation failed.
class Attached
{
public:
    // The file is bound, but the alias has to be spliced into the text. If the attach throws, the
    // object is never built and its destructor, which would detach, does not run.
    Attached(Connection &conn, const QString &file, const QString &alias)
        : m_conn(conn), m_alias(alias)
    {
        m_conn.execute(QStringLiteral("ATTACH DATABASE ? AS ") + alias, {file});
    }
    ~Attached()
    {
        // A detach failure is swallowed because this destructor may run while another exception
        // unwinds, and throwing from it then would end the program.
        try {
            m_conn.execute(QStringLiteral("DETACH DATABASE ") + m_alias);
        } catch (...) {
        }
    }

private:
    Connection &m_conn;
    QString m_alias;
};

// When both files exist, canonical paths compare links and relative forms correctly; otherwise the
// cleaned absolute paths are compared, so "out/../PrintWay.db" equals "PrintWay.db" in the same
// folder.
bool sameFile(const QString &a, const QString &b)
{
    const QFileInfo fa(a), fb(b);
    if (fa.exists() && fb.exists())
        return fa.canonicalFilePath() == fb.canonicalFilePath();
    return QDir::cleanPath(fa.absoluteFilePath()) == QDir::cleanPath(fb.absoluteFilePath());
}

// Fixed aliases spliced into SQL texts; one is used for import and the other for export.
const QString SourceAlias = QStringLiteral("wayimport");
const QString TargetAlias = QStringLiteral("wayexport");

} // namespace

// The message joins the file and the reason; both are also kept apart for callers.
LayoutFileError::LayoutFileError(const QString &file, const QString &reason)
    : ReportError(QStringLiteral("打印方案文件“%1”无法使用：%2").arg(file, reason)), m_file(file),
      m_reason(reason)
{
}

// Made absolute once, so a later change of working directory does not move the store and sameFile
// compares like with like.
PrintWayStore::PrintWayStore(const QString &path, ReportEdition edition)
    : m_path(QFileInfo(path).absoluteFilePath()), m_edition(edition)
{
}

QString PrintWayStore::defaultPath()
{
    // A file under the platform's writable shared-data location.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Zorrel/Quendal/PrintWay.db");
}

void PrintWayStore::withConnection(const std::function<void(Connection &)> &work)
{
    Connection conn;
    // Existing mode: the file must be there already, so open must have succeeded before any call
    // that goes through here.
    openFile(conn, m_path, Connection::OpenMode::Existing);
    work(conn); // the connection closes on return, also after an error
}

void PrintWayStore::open()
{
    // An existing file is only read here; it is never repaired in place.
    if (QFileInfo::exists(m_path)) {
        // Judged as it is, read-only: a file found unusable is kept for its owner exactly
        // as it was.
        bool empty = false;
        // Database errors from opening or querying become a LayoutFileError naming the file.
        try {
            Connection conn;
            openFile(conn, m_path, Connection::OpenMode::ReadOnly);
            QString problem = checkLayoutTables(conn, QStringLiteral("main"), &empty);
            if (!empty && problem.isEmpty()) {
                // The integrity check runs only once every layout table and column is present.
                const QString check = conn.scalar(QStringLiteral("pragma quick_check")).toString();
                if (check != QLatin1String("ok"))
                    problem = check;
            }
            // An empty database is no error here; it falls through to table creation below.
            if (!empty && !problem.isEmpty())
                throw LayoutFileError(m_path, problem);
        } catch (const DbError &e) {
            throw LayoutFileError(m_path, e.message());
        }
        // A 0-byte file, or a database without any table, gets its tables.
        if (empty) {
            try {
                // The read-only connection has closed at the end of the try block, and a second,
                // writable connection adds the tables.
                withConnection([](Connection &conn) { createTables(conn); });
            } catch (const DbError &e) {
                throw LayoutFileError(m_path, e.message());
            }
        }
        return;
    }
    // The parent folder is made first, since a new database file cannot be created in a missing
    // folder.
    OwnerOnly::makeFolder(QFileInfo(m_path).absolutePath());
    try {
        Connection conn;
        openFile(conn, m_path, Connection::OpenMode::CreateNew);
        createTables(conn);
    } catch (...) {
        // A file without its tables would serve nobody; the next window tries again.
        QFile::remove(m_path);
        QFile::remove(m_path + QStringLiteral("-wal"));
        QFile::remove(m_path + QStringLiteral("-shm"));
        throw;
    }
}

QString PrintWayStore::setAside()
{
    // The new name is the path, a fixed marker and a yyyyMMdd-hhmmss stamp; when that exists,
    // "-2", "-3" and so on are appended until a name is free.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString aside = m_path + QStringLiteral(".损坏-") + stamp;
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = m_path + QStringLiteral(".损坏-") + stamp + QLatin1Char('-') + QString::number(n);
    // A failed rename throws before the journal files are touched, so the file stays exactly where
    // it was.
    if (!QFile::rename(m_path, aside))
        throw ReportError(QStringLiteral("无法将打印方案文件“%1”改名为“%2”。").arg(m_path, aside));
    // Its journal belongs to it and goes along, so that the fresh file starts clean.
    for (const char *suffix : {"-wal", "-shm"})
        if (QFileInfo::exists(m_path + QLatin1String(suffix)))
            QFile::rename(m_path + QLatin1String(suffix), aside + QLatin1String(suffix));
    return aside;
}

WayList PrintWayStore::list(const QString &module)
{
    WayList result;
    // The built-in name is always entry 0, so stored ways start at 1. With stored ways A and B, B
    // the default, the names are [built-in, A, B] and defaultIndex is 2; when several are flagged,
    // the last one wins.
    result.names << BuiltInWayName;
    withConnection([&](Connection &conn) {
        Dataset ds = conn.query(QStringLiteral("select f_name,f_DefaultWay from Tb_KvPnt_Way "
                                               "where f_Module=? order by rowid"),
                                {module});
        for (; !ds.eof(); ds.next()) {
            result.names << ds.asString("f_name");
            if (ds.value("f_DefaultWay").toBool())
                result.defaultIndex = int(result.names.size()) - 1;
        }
    });
    return result;
}

bool PrintWayStore::load(const QString &module, const QString &name, ReportLayout &layout)
{
    bool found = false;
    // Some settings are read only in the full edition; otherwise the layout keeps the values it
    // came in with.
    const bool full = m_edition == ReportEdition::Full;
    withConnection([&](Connection &conn) {
        const QVariantList key = {name, module};
        // Only the first matching row is read, if there are several.
        Dataset way = conn.query(
            QStringLiteral("select * from Tb_KvPnt_Way where f_name=? and f_Module=?"), key);
        if (!way.eof()) {
            found = true;
            ReportSettings &s = layout.settings;
            const auto flag = [&](const char *col) { return way.value(col).toBool(); };
            s.DefaultWay = flag("F_DefaultWay");
            s.OverPrint = flag("F_OverPrint");
            s.PaperWidth = realIn(way, "F_PaperWidth", 1, 5000);
            s.PaperHeight = realIn(way, "F_PaperHeight", 1, 5000);
            // Any stored value other than 1 reads as 0.
            s.Orientation = way.asInteger("F_Orientation") == 1 ? 1 : 0;
            s.LeftMargin = realIn(way, "F_LeftMargin", 0, 500);
            s.RightMargin = realIn(way, "F_RightMargin", 0, 500);
            s.TopMargin = realIn(way, "F_TopMargin", 0, 500);
            s.ButtomMargin = realIn(way, "F_ButtomMargin", 0, 500);
            s.LineNumber = intIn(way, "F_LineNumber", 1, 200);
            s.NullLine = flag("F_NullLine");
            s.CapLineHeightB = flag("F_CapLineHeightB");
            s.CapLineHeight = realIn(way, "F_CapLineHeight", 0, 500);
            // Column numbers are held to 1..column count. The count is at least 1 so that a layout
            // without columns still gives the valid range 1..1.
            const int columns = qMax(1, int(layout.cols.size()));
            s.PageContinue = flag("F_PageContinue");
            s.PageContinueCol = intIn(way, "F_PageContinueCol", 1, columns);
            s.PageSum = flag("F_PageSum");
            s.PageSumText = way.asString("F_PageSumText");
            s.PageSumTextCol = intIn(way, "F_PageSumTextCol", 1, columns);
            s.EndPageShowSum = flag("F_EndPageShowSum");
            s.LastShowTotal = flag("F_LastShowTotal");
            s.EveryPrintHead = flag("F_EveryPrintHead");
            s.EveryPrintFoot = flag("F_EveryPrintFoot");
            s.LineColor = way.asInteger("F_LineColor");
            s.LineWidth = intIn(way, "F_LineWidth", 1, 10);
            s.HeadFont = fontIn(way, "F_HeadFont");
            s.FootFont = fontIn(way, "F_FootFont");
            if (full) {
                s.ColPrecition = flag("F_ColPrecition");
                s.PageGridNum = intIn(way, "F_PageGridNum", 1, 20);
                s.PageGridSpace = realIn(way, "F_PageGridSpace", 0, 200);
                s.PrintZero = flag("F_PrintZero");
                s.PrintSection = flag("F_PrintSection");
                s.OverPrintColCap = flag("F_OverPrintColCap");
            }
        }

        // Rows of one table for this name and module, in F_Index order, which matches the order
        // save wrote them in.
        const auto rows = [&](const QString &table) {
            return conn.query(QStringLiteral("select * from ") + table +
                                  QStringLiteral(" where f_name=? and f_Module=? order by f_index"),
                              key);
        };
        const auto fillHeads = [&](const QString &table, QVector<HeadRec> &heads) {
            Dataset ds = rows(table);
            // Stored rows fill the layout's existing heads by position: extra rows are ignored,
            // and heads without a row keep their values. The caller must size the list beforehand.
            for (qsizetype k = 0; k < heads.size() && !ds.eof(); ++k, ds.next()) {
                HeadRec &h = heads[k];
                h.Visible = ds.value("F_Visable").toBool();
                h.OverPrint = ds.value("F_OverPrint").toBool();
                h.Font = fontIn(ds, "F_Font");
                // The head's current alignment is passed along with the stored code.
                h.Align = alignFromStored(ds.asInteger("F_Align"), h.Align);
                h.LrSpace = realIn(ds, "F_LrSpace", 0, 500);
                // Only the full edition allows a negative top spacing, down to -500.
                h.TopSpace = realIn(ds, "F_TopSpace", full ? -500 : 0, 500);
            }
        };
        fillHeads(QStringLiteral("Tb_KvPnt_Head"), layout.heads);
        fillHeads(QStringLiteral("Tb_KvPnt_Foot"), layout.feet);

        Dataset cols = rows(QStringLiteral("Tb_KvPnt_Col"));
        // Columns are filled by position in the same way as heads; surplus rows are ignored.
        for (qsizetype k = 0; k < layout.cols.size() && !cols.eof(); ++k, cols.next()) {
            TableColRec &c = layout.cols[k];
            c.Width = realIn(cols, "F_Width", 0, 5000);
            c.ColAlign = alignFromStored(cols.asInteger("F_ColAlign"), c.ColAlign);
            c.CapAlign = alignFromStored(cols.asInteger("F_CapAlign"), c.CapAlign);
            c.Merge = intIn(cols, "F_Merge", 0, 2);
            c.PageSum = cols.value("F_PageSum").toBool();
            c.Precision = intIn(cols, "F_Precition", -1, 9);
        }

        Dataset lines = rows(QStringLiteral("Tb_KvPnt_Line"));
        // Lines and texts are replaced wholly, unlike heads and columns. This happens even when no
        // Way row was found, and then the lists hold whatever rows match, usually none.
        layout.lines.clear();
        for (; !lines.eof(); lines.next()) {
            LineRec l;
            l.Visible = lines.value("F_Visable").toBool();
            l.OverPrint = lines.value("F_OverPrint").toBool();
            l.BeginX = realIn(lines, "F_BeginX", 0, 1000);
            l.BeginY = realIn(lines, "F_BeginY", 0, 1000);
            l.EndX = realIn(lines, "F_EndX", 0, 1000);
            l.EndY = realIn(lines, "F_EndY", 0, 1000);
            l.LineWidth = intIn(lines, "F_LineWidth", 1, 10);
            l.LineColor = lines.asInteger("F_LineColor");
            layout.lines << l;
        }

        Dataset texts = rows(QStringLiteral("Tb_KvPnt_Text"));
        layout.texts.clear();
        for (; !texts.eof(); texts.next()) {
            TextRec x;
            x.Visible = texts.value("F_Visable").toBool();
            x.OverPrint = texts.value("F_OverPrint").toBool();
            x.Left = realIn(texts, "F_Left", 0, 1000);
            x.Top = realIn(texts, "F_Top", 0, 1000);
            x.Right = realIn(texts, "F_Right", 0, 1000);
            x.Buttom = realIn(texts, "F_Buttom", 0, 1000);
            x.Text = texts.asString("F_Text");
            x.Font = fontIn(texts, "F_Font");
            x.Align = alignFromStored(texts.asInteger("F_Align"), x.Align);
            x.Back = texts.value("F_Back").toBool();
            layout.texts << x;
        }
    });
    // Tells only whether the Way row was found; the other tables are read either way.
    return found;
}

QString PrintWayStore::checkWayName(const QString &name)
{
    // Only the check uses the trimmed name; save stores the name as given.
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("方案名称不能为空！");
    if (trimmed == BuiltInWayName)
        return QStringLiteral("默认方案为系统保留，请更换名称！");
    return {};
}

// Saving replaces the whole layout: every row of the name and module is deleted, then all six
// tables are written again inside one transaction.
bool PrintWayStore::save(const QString &module, const QString &name, const ReportLayout &layout)
{
    if (const QString refusal = checkWayName(name); !refusal.isEmpty())
        throw ReportError(refusal);
    bool isNew = false;
    const QVector<WayTable> &tables = wayTables();
    withConnection([&](Connection &conn) {
        Transaction t(conn);
        const QVariantList key = {name, module};
        // Counted before the deletes below, so it tells whether the name was stored before this
        // save.
        isNew = conn.scalar(QStringLiteral("select count(*) from Tb_KvPnt_Way where f_name=? "
                                           "and f_Module=?"),
                            key)
                    .toInt() == 0;
        for (const WayTable &table : tables)
            conn.execute(QStringLiteral("delete from ") + table.name +
                             QStringLiteral(" where f_name=? and f_Module=?"),
                         key);

        ReportSettings s = layout.settings;
        // Second-edition values go into a copy; the caller's layout is untouched.
        if (m_edition == ReportEdition::Second)
            s.setSecondEditionValues();
        // Keeps one default per module: the flag is cleared on every other way of the module
        // before this row is inserted with it.
        if (s.DefaultWay)
            conn.execute(
                QStringLiteral("Update Tb_KvPnt_Way Set f_DefaultWay=False where f_Module=?"),
                {module});
        // 34 values, which must follow the 34 Way columns of wayTables one for one.
        conn.execute(insertText(tables[0]), {name,
                                             module,
                                             s.DefaultWay,
                                             s.OverPrint,
                                             s.PaperWidth,
                                             s.PaperHeight,
                                             s.Orientation == 1 ? 1 : 0,
                                             s.LeftMargin,
                                             s.RightMargin,
                                             s.TopMargin,
                                             s.ButtomMargin,
                                             s.LineNumber,
                                             s.NullLine,
                                             s.ColPrecition,
                                             s.CapLineHeightB,
                                             s.CapLineHeight,
                                             s.PageContinue,
                                             s.PageContinueCol,
                                             s.PageSum,
                                             s.PageSumText,
                                             s.PageSumTextCol,
                                             s.EndPageShowSum,
                                             s.LastShowTotal,
                                             s.PageGridNum,
                                             s.PageGridSpace,
                                             s.PrintZero,
                                             s.PrintSection,
                                             s.EveryPrintHead,
                                             s.EveryPrintFoot,
                                             s.OverPrintColCap,
                                             s.LineColor,
                                             s.LineWidth,
                                             FontToStr(s.HeadFont),
                                             FontToStr(s.FootFont)});

        const auto saveHeads = [&](const WayTable &table, const QVector<HeadRec> &heads) {
            const QString sql = insertText(table);
            // F_Index is the list position k, which load's "order by f_index" turns back into
            // positions.
            for (qsizetype k = 0; k < heads.size(); ++k) {
                const HeadRec &h = heads.at(k);
                conn.execute(sql, {name, module, int(k), h.Visible, h.OverPrint, FontToStr(h.Font),
                                   alignToStored(h.Align), h.LrSpace, h.TopSpace});
            }
        };
        saveHeads(tables[1], layout.heads);
        saveHeads(tables[2], layout.feet);

        QString sql = insertText(tables[3]);
        for (qsizetype k = 0; k < layout.cols.size(); ++k) {
            const TableColRec &c = layout.cols.at(k);
            conn.execute(sql, {name, module, int(k), c.Width, alignToStored(c.ColAlign),
                               alignToStored(c.CapAlign), c.Merge, c.PageSum, c.Precision});
        }
        sql = insertText(tables[4]);
        for (qsizetype k = 0; k < layout.lines.size(); ++k) {
            const LineRec &l = layout.lines.at(k);
            conn.execute(sql, {name, module, int(k), l.Visible, l.OverPrint, l.BeginX, l.BeginY,
                               l.EndX, l.EndY, l.LineWidth, l.LineColor});
        }
        sql = insertText(tables[5]);
        for (qsizetype k = 0; k < layout.texts.size(); ++k) {
            const TextRec &x = layout.texts.at(k);
            conn.execute(sql,
                         {name, module, int(k), x.Visible, x.OverPrint, x.Left, x.Top, x.Right,
                          x.Buttom, x.Text, FontToStr(x.Font), alignToStored(x.Align), x.Back});
        }
        // Until this commit, the deletes and inserts above form one uncommitted transaction.
        t.commit();
    });
    return isNew;
}

void PrintWayStore::remove(const QString &module, const QString &name)
{
    withConnection([&](Connection &conn) {
        // Removing a name that is not stored deletes nothing and raises no error.
        Transaction t(conn);
        for (const WayTable &table : wayTables())
            conn.execute(QStringLiteral("delete from ") + table.name +
                             QStringLiteral(" where f_name=? and f_Module=?"),
                         {name, module});
        t.commit();
    });
}

QString PrintWayStore::defaultWayName(const QString &module)
{
    QString name;
    withConnection([&](Connection &conn) {
        // If several rows are flagged, the first by rowid is named; with none, the result is an
        // empty text.
        Dataset ds = conn.query(QStringLiteral("select f_name from Tb_KvPnt_Way where "
                                               "f_Module=? and f_DefaultWay=True order by rowid"),
                                {module});
        if (!ds.eof())
            name = ds.asString("f_name");
    });
    return name;
}

bool PrintWayStore::isWayFileName(const QString &file)
{
    // The check ignores case, so "x.db" and "X.DB" both pass.
    return file.right(3).toUpper() == QLatin1String(".DB");
}

void PrintWayStore::exportTo(const QString &target, const QString &module, const QStringList &names)
{
    // Replacing the layout file would lose every stored layout of every module.
    if (sameFile(target, m_path))
        throw ReportError(QStringLiteral("不能导出到打印方案文件本身，请选择其它文件！"));
    const QString file = QFileInfo(target).absoluteFilePath();
    // An existing target is deleted first, so its tables are created fresh; when it cannot be
    // deleted, the export is refused.
    if (QFileInfo::exists(file) && !QFile::remove(file))
        throw ReportError(QStringLiteral("覆盖文件失败！"));
    try {
        withConnection([&](Connection &conn) {
            Attached attached(conn, file, TargetAlias);
            Transaction t(conn);
            // Each statement becomes, for example, "create table wayexport.Tb_KvPnt_Way(...)".
            for (QString sql : createStatements())
                conn.execute(sql.replace(QStringLiteral("create table "),
                                         QStringLiteral("create table ") + TargetAlias + '.'));
            // Bound values are the module first, then one value for each name, matching
            // "F_Module=?" and the IN list in that order.
            QVariantList values = {module};
            for (const QString &n : names)
                values << n;
            for (const WayTable &table : wayTables()) {
                const QString cols = table.columns.join(',');
                // The column list %3 appears twice, so the copied columns land in the same columns
                // of the target.
                conn.execute(QStringLiteral("INSERT INTO %1.%2 (%3) SELECT %3 FROM main.%2 WHERE "
                                            "F_Module=? AND F_Name IN (%4)")
                                 .arg(TargetAlias, table.name, cols,
                                      Connection::placeholders(int(names.size()))),
                             values);
            }
            t.commit();
        });
    } catch (...) {
        // The attachment was already detached when the lambda returned, so a half-written target
        // can be deleted here.
        QFile::remove(file);
        throw;
    }
}

QString PrintWayStore::uniqueName(Connection &conn, const QString &module, const QString &name)
{
    QString candidate = name;
    // Tries "name", then "name~1", "name~2" and so on, always adding the suffix to the original
    // name, and returns the first that no Way row of the module uses.
    for (int n = 1;; ++n) {
        const int count = conn.scalar(QStringLiteral("select Count(*) as f_Num from Tb_KvPnt_Way "
                                                     "where F_Name=? and F_Module=?"),
                                      {candidate, module})
                              .toInt();
        if (count == 0)
            return candidate;
        candidate = name + '~' + QString::number(n);
    }
}

QString PrintWayStore::UniqueWayName(const QString &module, const QString &name)
{
    QString unique;
    withConnection([&](Connection &conn) { unique = uniqueName(conn, module, name); });
    return unique;
}

QStringList PrintWayStore::importFrom(const QString &source, const QString &module)
{
    if (!QFileInfo(source).isFile())
        throw ReportError(QStringLiteral("文件不存在：%1").arg(source));
    // Read-only, so that nothing done here can change the chosen file.
    const QString uri =
        QUrl::fromLocalFile(QFileInfo(source).absoluteFilePath()).toString(QUrl::FullyEncoded) +
        QStringLiteral("?mode=ro");
    QStringList given;
    withConnection([&](Connection &conn) {
        Attached attached(conn, uri, SourceAlias);
        // Any problem at all gives the same message; the specific reason is dropped.
        if (!checkLayoutTables(conn, SourceAlias).isEmpty())
            throw ReportError(QStringLiteral("%1 不是打印方案文件。").arg(source));

        Transaction t(conn);
        // One layout per name, even from a file that holds a name twice.
        Dataset ways = conn.query(QStringLiteral("select f_name from ") + SourceAlias +
                                      QStringLiteral(".Tb_KvPnt_Way where F_Module=? group by "
                                                     "f_name order by min(rowid)"),
                                  {module});
        for (; !ways.eof(); ways.next()) {
            const QString name = ways.asString("f_name");
            // Checked on this connection inside the transaction, so two layouts of one name
            // in the file are told apart too.
            const QString unique = uniqueName(conn, module, name);
            // A suffixed name can grow past the stored width; it is refused here before any of its
            // rows are copied.
            conn.checkWidth(QStringLiteral("Tb_KvPnt_Way"), QStringLiteral("F_Name"), unique);
            for (const WayTable &table : wayTables()) {
                QStringList picked = table.columns;
                // The first bound value, the unique name, replaces F_Name; the next two fill the
                // WHERE clause with the source name and the module.
                picked[0] = QStringLiteral("? as F_Name");
                QString where = QStringLiteral("F_Name=? AND F_Module=?");
                if (table.name == QLatin1String("Tb_KvPnt_Way")) {
                    // An imported way is never the default, so the module's existing default
                    // stays.
                    picked[2] = QStringLiteral("0 as F_DefaultWay");
                    where = QStringLiteral("rowid=(select min(rowid) from %1.Tb_KvPnt_Way where "
                                           "F_Name=? AND F_Module=?)")
                                .arg(SourceAlias);
                }
                conn.execute(
                    QStringLiteral("INSERT INTO main.%1 (%2) SELECT %3 FROM %4.%1 WHERE %5")
                        .arg(table.name, table.columns.join(','), picked.join(','), SourceAlias,
                             where),
                    {unique, name, module});
            }
            // The names the imported layouts were given here, in import order.
            given << unique;
        }
        t.commit();
    });
    return given;
}
