/*
 * Describes the database's tables as data and turns that description into SQL. buildTables
 * assembles the list once, through small column and table helpers, and tables() keeps it in a
 * function-local static that every other function reads. findTable looks a table up by name, and
 * columnWidths and attach hand the text widths to a Connection. createStatement and indexStatement
 * render DDL through the engine's SqlDialect, which chooses the type spelling for each column
 * kind. createTables runs all of it with the seed rows in one transaction, and upgrade adds
 * missing defaulted columns to tables that already exist.
 */
#include "Schema.h"

#include <QHash>
#include <QSet>

namespace Schema {

namespace {

// Builds a Varchar column and sets its code flag from the lower-cased name: any name ending in
// "bm", plus three listed names. For example, vc("f_Zybm", 15) is a code and vc("f_Zymc", 15) is
// not; columnType later picks codeType rather than textType for the code columns.
Column vc(const char *name, int width, const char *def = "")
{
    const QString n = QString::fromLatin1(name);
    const QString lower = n.toLower();
    // Codes keep the original's comparison without regard to case.
    const bool code = lower.endsWith(QLatin1String("bm")) || lower == QLatin1String("f_csmc") ||
                      lower == QLatin1String("f_djhm") || lower == QLatin1String("f_zjf");
    return {n, Type::Varchar, width, QString::fromLatin1(def), code};
}
// NVarchar columns never carry the code flag or a default, so columnType always gives them the
// dialect's plain text type.
Column nvc(const char *name, int width)
{
    return {QString::fromLatin1(name), Type::NVarchar, width, {}, false};
}
Column integer(const char *name, const char *def = "")
{
    return {QString::fromLatin1(name), Type::Int, 0, QString::fromLatin1(def), false};
}
Column flt(const char *name, const char *def = "")
{
    return {QString::fromLatin1(name), Type::Float, 0, QString::fromLatin1(def), false};
}
Column dt(const char *name)
{
    return {QString::fromLatin1(name), Type::DateTime, 0, {}, false};
}

// Leaves both index fields empty; a table gets a secondary index only when its caller fills them
// in afterwards. An empty key name means createStatement writes no PRIMARY KEY clause, whatever
// keyCols holds.
Table table(const char *name, QVector<Column> cols, const char *key = "", QStringList keyCols = {})
{
    return {QString::fromLatin1(name), std::move(cols), QString::fromLatin1(key),
            std::move(keyCols), QString(), QStringList()};
}

// The order of appends is the creation order that tables() and createTables follow, and each
// t.last() assignment below must come right after the append of its own table.
QVector<Table> buildTables()
{
    QVector<Table> t;
    // Parameters, staff and permissions, log, query schemes, master data.
    t << table("tbSysMsg", {vc("f_csmc", 60), vc("f_csz", 60, "''")});
    t << table(
        "tbZyda",
        // The password column holds a salted hash, hence wider than a typed password.
        {vc("f_Zybm", 15), vc("f_Zymc", 15, "''"), vc("f_Zykl", 128, "''"), integer("f_Zylx", "0")},
        "pZyda", {"f_Zybm"});
    t << table("tbQx",
               {vc("f_Qxbm", 15), vc("f_Qxmc", 40, "''"), integer("f_Jb"), integer("f_Mj", "1")},
               "pQx", {"f_Qxbm"});
    t << table("tbStaffrights", {vc("f_Zybm", 15), vc("f_Qxbm", 15)}, "pStaffrights",
               {"f_Zybm", "f_Qxbm"});
    t << table("Tb_WorkLog", {vc("f_zybm", 15), vc("f_zymc", 15), dt("f_czsj"), vc("f_czmk", 50),
                              vc("f_cznr", 100)});
    t << table("tb_QueryWay", {nvc("f_table", 50), nvc("f_name", 50), integer("f_lineno"),
                               vc("f_left", 10), nvc("f_fieldname", 50), vc("f_condition", 10),
                               nvc("f_value", 50), vc("f_right", 10), vc("f_logic", 10)});
    t << table("tb_QueryWay_Order", {nvc("f_table", 50), nvc("f_name", 50), integer("f_lineno"),
                                     vc("f_fieldname", 50), vc("f_order", 20)});
    t << table("tb_QueryWay_Option", {nvc("f_table", 50), nvc("f_name", 50), integer("f_lineno"),
                                      nvc("f_fieldname", 50), integer("f_state")});
    t << table("Tb_InfoQuery",
               {nvc("f_table", 50), nvc("f_name", 50), integer("f_Lineno"), integer("f_visable"),
                vc("f_fieldCaption", 50), integer("f_fieldType"), vc("f_fieldValue", 100),
                integer("f_align"), vc("f_ShowFormat", 50), integer("f_FootKind"),
                vc("f_FootData", 50), integer("f_GroupProperty"), integer("f_GroupCal"),
                integer("f_SortProperty")});
    t << table("tbda_gx",
               {vc("f_gxbm", 15), vc("f_gxmc", 60), vc("f_zjf", 20), integer("f_shjsff"),
                flt("f_shl"), flt("f_gzdj"), vc("f_bz", 60)},
               "tbda_gx_key", {"f_gxbm"});
    t << table("tbda_gx_sh", {vc("f_gxbm", 15), vc("f_lxbm", 15), flt("f_shl")}, "tbda_gx_sh_key",
               {"f_gxbm", "f_lxbm"});
    t << table("tbda_wagegrid", {vc("f_clbm", 15), vc("f_gxbm", 15), flt("f_gzdj")},
               "tbda_wagegrid_key", {"f_clbm", "f_gxbm"});
    t << table("tbda_cllx", {vc("f_lxbm", 15), vc("f_lxmc", 60), vc("f_bz", 60)});
    t << table("tbda_cl",
               {vc("f_clbm", 15), vc("f_clmc", 60), vc("f_zjf", 20), vc("f_lxbm", 15),
                flt("f_clcd"), vc("f_bz", 60)},
               "tbda_cl_key", {"f_clbm"});

    // Slips: master and line tables of the four kinds.
    auto master = [](const char *name, QVector<Column> own, QVector<Column> tail, const char *key) {
        // Every master table starts with these three columns and is keyed on f_djhm alone. For
        // example, tbnote_rkzb comes out as f_zq, f_djhm, f_zdrq, f_rkrq, the six person columns,
        // f_rkzl and f_rkbz: twelve columns in all.
        QVector<Column> c = {vc("f_zq", 6), vc("f_djhm", 15), vc("f_zdrq", 8)};
        c += own;
        c += {vc("f_jsrbm", 15), vc("f_jsrmc", 15), vc("f_zdrbm", 15),
              vc("f_zdrmc", 15), vc("f_shrbm", 15), vc("f_shrmc", 15)};
        c += tail;
        return table(name, c, key, {"f_djhm"});
    };
    auto lines = [](const char *name, QVector<Column> amounts, const char *key) {
        // Every line table starts with the slip number and its line number, which together form
        // the key, and ends with f_bz after the kind's own amount columns.
        QVector<Column> c = {vc("f_djhm", 15), integer("f_dnxh"), vc("f_clbm", 15),
                             vc("f_gxbm", 15)};
        c += amounts;
        c += vc("f_bz", 60);
        return table(name, c, key, {"f_djhm", "f_dnxh"});
    };
    t << master("tbnote_rkzb", {vc("f_rkrq", 8)}, {flt("f_rkzl"), vc("f_rkbz", 60)},
                "tbnote_rkzb_key");
    t << lines("tbnote_rkcb", {flt("f_rksl")}, "tbnote_rkcb_key");
    t << master("tbnote_llzb", {vc("f_llrq", 8), vc("f_llsj", 6)},
                {flt("f_clzl"), vc("f_llbz", 60)}, "tbnote_llzb_key");
    t << lines("tbnote_llcb", {flt("f_clsl")}, "tbnote_llcb_key");
    t << master("tbnote_tlzb", {vc("f_tlrq", 8), vc("f_tlsj", 6)},
                {flt("f_clzl"), vc("f_tlbz", 60)}, "tbnote_tlzb_key");
    t << lines("tbnote_tlcb", {flt("f_clsl"), integer("f_hg", "0")}, "tbnote_tlcb_key");
    t << master("tbnote_workslipzb", {vc("f_jgrq", 8)}, {vc("f_jgbz", 60)},
                "tbnote_workslipzb_key");
    t << lines("tbnote_workslipcb", {flt("f_clsl"), flt("f_clzl"), integer("f_jgxz")},
               "tbnote_workslipcb_key");

    // Running totals.
    t << table("tbhj_staffdaycount",
               {vc("f_zq", 6), vc("f_zdrq", 8), vc("f_ygbm", 15), vc("f_clbm", 15), flt("f_llsl"),
                flt("f_tlsl")},
               "tbhj_staffdaycount_key", {"f_zq", "f_zdrq", "f_ygbm", "f_clbm"});
    // Only the four day-total tables get an index. Its columns repeat the key but move f_zdrq to
    // the end, which groups a key's rows of one period by date.
    t.last().indexName = QStringLiteral("tbhj_staffdaycount_day");
    t.last().indexColumns = QStringList{"f_zq", "f_ygbm", "f_clbm", "f_zdrq"};
    t << table("tbhj_staffdayweight",
               {vc("f_zq", 6), vc("f_zdrq", 8), vc("f_ygbm", 15), vc("f_lxbm", 15), flt("f_llzl"),
                flt("f_tlzl"), flt("f_shzl")},
               "tbhj_staffdayweight_key", {"f_zq", "f_zdrq", "f_ygbm", "f_lxbm"});
    t.last().indexName = QStringLiteral("tbhj_staffdayweight_day");
    t.last().indexColumns = QStringList{"f_zq", "f_ygbm", "f_lxbm", "f_zdrq"};
    t << table("tbhj_staffmonthcount",
               {vc("f_zq", 6), vc("f_ygbm", 15), vc("f_clbm", 15), flt("f_qcsl"), flt("f_llsl"),
                flt("f_tlsl")},
               "tbhj_staffmonthcount_key", {"f_zq", "f_ygbm", "f_clbm"});
    t << table("tbhj_staffmonthweight",
               {vc("f_zq", 6), vc("f_ygbm", 15), vc("f_lxbm", 15), flt("f_qczl"), flt("f_llzl"),
                flt("f_tlzl"), flt("f_shzl")},
               "tbhj_staffmonthweight_key", {"f_zq", "f_ygbm", "f_lxbm"});
    t << table("tbhj_matdaycount",
               {vc("f_zq", 6), vc("f_zdrq", 8), vc("f_clbm", 15), vc("f_gxbm", 15), flt("f_rksl"),
                flt("f_jgccsl"), flt("f_tlsl"), flt("f_jgtrsl"), flt("f_llsl")},
               "tbhj_matdaycount_key", {"f_zq", "f_zdrq", "f_clbm", "f_gxbm"});
    t.last().indexName = QStringLiteral("tbhj_matdaycount_day");
    t.last().indexColumns = QStringList{"f_zq", "f_clbm", "f_gxbm", "f_zdrq"};
    t << table("tbhj_matdayweight",
               {vc("f_zq", 6), vc("f_zdrq", 8), vc("f_lxbm", 15), flt("f_rkzl"), flt("f_jgcczl"),
                flt("f_tlzl"), flt("f_jgtrzl"), flt("f_llzl")},
               "tbhj_matdayweight_key", {"f_zq", "f_zdrq", "f_lxbm"});
    t.last().indexName = QStringLiteral("tbhj_matdayweight_day");
    t.last().indexColumns = QStringList{"f_zq", "f_lxbm", "f_zdrq"};
    t << table("tbhj_matmonthcount",
               {vc("f_zq", 6), vc("f_clbm", 15), vc("f_gxbm", 15), flt("f_qcsl"), flt("f_rksl"),
                flt("f_jgccsl"), flt("f_tlsl"), flt("f_jgtrsl"), flt("f_llsl")},
               "tbhj_matmonthcount_key", {"f_zq", "f_clbm", "f_gxbm"});
    t << table("tbhj_matmonthweight",
               {vc("f_zq", 6), vc("f_lxbm", 15), flt("f_qczl"), flt("f_rkzl"), flt("f_jgcczl"),
                flt("f_tlzl"), flt("f_jgtrzl"), flt("f_llzl")},
               "tbhj_matmonthweight_key", {"f_zq", "f_lxbm"});
    t << table("tbhj_yggzhjb",
               {vc("f_zq", 6), vc("f_ygbm", 15), flt("f_gzje"), flt("f_zmzsz"), flt("f_sjzsz"),
                flt("f_sjsh"), flt("f_jhsh"), flt("f_ch"), flt("f_jfje"), flt("f_sjgz")},
               "tbhj_yggzhjb_key", {"f_zq", "f_ygbm"});
    // The weigh-in of the close per type (weighed weight, bonus or penalty, the weight in
    // hand by the books it was weighed against) and what the close booked: f_jzjl 1 when the
    // weigh-in is recorded, plus 2 when the close added the staff weight day row of the last
    // day, plus 4 when it added the month row, plus 8 when f_zmzsz holds the books. Columns a
    // later build added, with defaults, so that upgrade() can add them to older databases.
    t << table("tbhj_yggzmxb",
               {vc("f_zq", 6), vc("f_ygbm", 15), vc("f_lxbm", 15), flt("f_tlzl"), flt("f_hgzl"),
                flt("f_gzdj"), flt("f_gzje"), flt("f_jhshl"), flt("f_jhsh"), flt("f_sjzsz", "0"),
                flt("f_jfje", "0"), integer("f_jzjl", "0"), flt("f_zmzsz", "0")},
               "tbhj_yggzmxb_key", {"f_zq", "f_ygbm", "f_lxbm"});
    // The list holds 32 tables; the vector is returned by value and kept by tables().
    return t;
}

// Maps a column's kind to the dialect's SQL type. Only Varchar looks at the code flag. The
// trailing empty return is reached only for a value outside the five enumerators.
QString columnType(const Column &c, const SqlDialect &d)
{
    switch (c.type) {
    case Type::Varchar:
        return c.code ? d.codeType(c.width) : d.textType(c.width);
    case Type::NVarchar:
        return d.textType(c.width);
    case Type::Int:
        return d.integerType();
    case Type::Float:
        return d.floatType();
    case Type::DateTime:
        return d.dateTimeType();
    }
    return {};
}

} // namespace

// The static is initialised once, on the first call and in a thread-safe way under C++11 rules.
// That is why the pointers findTable returns stay valid for the whole run of the program.
const QVector<Table> &tables()
{
    static const QVector<Table> all = buildTables();
    return all;
}

// Compares names without regard to case, so "tbzyda" finds tbZyda. It returns the first match in
// creation order, and nullptr when nothing matches.
const Table *findTable(const QString &name)
{
    for (const Table &t : tables())
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

// Keys both levels by lower-case name. Each text column records its width and whether it is
// Varchar (true) or NVarchar (false), while numeric and date columns are left out. A table with no
// text columns still gets an empty entry, because operator[] creates it.
ColumnWidths columnWidths()
{
    ColumnWidths widths;
    for (const Table &t : tables()) {
        auto &cols = widths[t.name.toLower()];
        for (const Column &c : t.columns)
            if (c.type == Type::Varchar || c.type == Type::NVarchar)
                cols.insert(c.name.toLower(), ColumnWidth{c.width, c.type == Type::Varchar});
    }
    return widths;
}

void attach(Connection &conn)
{
    // This rebuilds the width table on every call rather than caching it.
    conn.setColumnWidths(columnWidths());
}

namespace {

QString columnDefinition(const Column &c, Engine engine)
{
    // Every column is NOT NULL. For example, integer("f_Mj", "1") becomes "f_Mj <integerType> NOT
    // NULL DEFAULT 1", and a column with an empty default gets no DEFAULT clause.
    QString def = c.name + ' ' + columnType(c, SqlDialect(engine)) + QStringLiteral(" NOT NULL");
    if (!c.defaultValue.isEmpty())
        def += QStringLiteral(" DEFAULT ") + c.defaultValue;
    return def;
}

// The columns of every table of the database, both in lower case.
QHash<QString, QSet<QString>> presentColumns(Connection &conn)
{
    QHash<QString, QSet<QString>> out;
    // The dialect's query is expected to yield one row per column, with the table name in field 0
    // and the column name in field 1.
    for (Dataset ds = conn.query(conn.dialect().tableColumnsQuery()); !ds.eof(); ds.next())
        out[ds.value(0).toString().toLower()].insert(ds.value(1).toString().toLower());
    return out;
}

} // namespace

// Joins the column definitions, and then the optional key constraint, with a comma and a new
// indented line between them, inside CREATE TABLE name ( ... ).
QString createStatement(const Table &table, Engine engine)
{
    QStringList parts;
    for (const Column &c : table.columns)
        parts << columnDefinition(c, engine);
    if (!table.keyName.isEmpty())
        parts << QStringLiteral("CONSTRAINT %1 PRIMARY KEY (%2)")
                     .arg(table.keyName, table.keyColumns.join(", "));
    return QStringLiteral("CREATE TABLE %1 (\n    %2\n)")
        .arg(table.name, parts.join(QStringLiteral(",\n    ")));
}

QString indexStatement(const Table &table)
{
    // Callers can test the returned text for emptiness instead of looking at indexName themselves.
    if (table.indexName.isEmpty())
        return QString();
    return QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
        .arg(table.indexName, table.name, table.indexColumns.join(", "));
}

void createTables(Connection &conn)
{
    // The width table is attached before any insert, so the seed rows below are checked like any
    // other write.
    attach(conn);
    Transaction tran(conn);
    // The dialect's setup statements run before the first table is created, inside the same
    // transaction.
    for (const QString &statement : conn.dialect().schemaSetup())
        conn.execute(statement);
    // The server clock is read once, so both period rows get the same "yyyyMM" even if the month
    // turns while the script runs.
    const QString period = conn.serverNow().toString(QStringLiteral("yyyyMM"));
    for (const Table &t : tables()) {
        conn.execute(createStatement(t, conn.engine()));
        if (!t.indexName.isEmpty())
            conn.execute(indexStatement(t));
        // The seed rows go in right after their table is created. The administrator row runs once
        // tbStaffrights exists; tbZyda comes earlier in the list, so its table is already there.
        if (t.name == QLatin1String("tbSysMsg")) {
            // Both periods start as the server's current year and month.
            conn.execute(QStringLiteral("insert into tbSysMsg(f_csmc,f_csz) values (?,?)"),
                         {"JB_QYNY", period});
            conn.execute(QStringLiteral("insert into tbSysMsg(f_csmc,f_csz) values (?,?)"),
                         {"JB_DQNY", period});
        } else if (t.name == QLatin1String("tbStaffrights")) {
            // The built-in administrator, without a password.
            conn.execute(
                QStringLiteral("insert into tbzyda(f_zybm,f_zymc,f_zykl,f_zylx) values (?,?,?,?)"),
                {"0000", QStringLiteral("管理员"), QString(""), 0});
        }
    }
    // An exception from any statement skips this commit.
    tran.commit();
}

QStringList upgrade(Connection &conn)
{
    QStringList added;
    Transaction tran(conn);
    // Reads the live column list once, before any ALTER runs.
    const QHash<QString, QSet<QString>> columns = presentColumns(conn);
    for (const Table &t : tables()) {
        const QSet<QString> present = columns.value(t.name.toLower());
        // A table absent from the database has no entry, so it is skipped here and never created
        // by an upgrade.
        if (present.isEmpty())
            continue;
        for (const Column &c : t.columns) {
            if (present.contains(c.name.toLower()))
                continue;
            // Existing rows need a value for the new NOT NULL column, so only columns with a
            // default can be added. One without a default raises DbError before the commit.
            if (c.defaultValue.isEmpty())
                throw DbError(QStringLiteral("数据库的表%1缺少列%2，无法升级！").arg(t.name, c.name));
            conn.execute(QStringLiteral("alter table %1 add column %2")
                             .arg(t.name, columnDefinition(c, conn.engine())));
            // Records the addition as "table.column" in the schema's spelling, not the database's.
            added << t.name + QLatin1Char('.') + c.name;
        }
    }
    tran.commit();
    return added;
}

} // namespace Schema
