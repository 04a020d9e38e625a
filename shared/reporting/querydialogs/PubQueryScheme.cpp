/*
 * Stores, lists, reads and deletes named query schemes for one module. Each scheme spans three
 * tables that share the key (module in f_table, name in f_name): condition rows go in tb_queryway,
 * sort rows in tb_queryway_order and option ticks in tb_queryway_Option. SaveScheme checks the
 * name inside its own transaction, after taking the lock. When overwriting, it first clears the
 * old rows, then inserts each part with a line number that ReadScheme later sorts by. DeleteScheme
 * uses the same clearing helper. Listing and reading use the connection as it is, while saving and
 * deleting reopen it first if it was closed.
 */
#include "PubQueryScheme.h"

namespace PubQuery {

namespace {

// Clears one scheme from all three tables with the same (module, name) key. Both callers run it
// inside their transaction, so an overwriting save replaces the old rows instead of adding to
// them.
void deleteRows(Connection &conn, const QString &module, const QString &name)
{
    const QVariantList key = {module, name};
    conn.execute(QStringLiteral("delete from tb_queryway where f_table=? and f_name=?"), key);
    conn.execute(QStringLiteral("delete from tb_queryway_order where f_table=? and f_name=?"), key);
    conn.execute(QStringLiteral("delete from tb_queryway_Option where f_table=? and f_name=?"),
                 key);
}

// Saving and deleting open the shared connection again when it was closed.
void requireOpen(Connection &conn)
{
    if (!conn.isOpen())
        conn.open(conn.config());
}

} // namespace

QStringList ListSchemes(Connection &conn, const QString &module)
{
    // Grouping by f_name yields each scheme name once, however many condition rows it has. A
    // module with no schemes gives an empty list.
    Dataset ds = conn.query(
        QStringLiteral("select f_name from tb_Queryway where f_table=? group by f_name"), {module});
    QStringList names;
    for (; !ds.eof(); ds.next())
        names << ds.asString(QStringLiteral("f_name"));
    return names;
}

bool SchemeExists(Connection &conn, const QString &module, const QString &name)
{
    // count(*) always returns exactly one row, so CountNum is read without an eof check. Only
    // condition rows are counted, as in ListSchemes.
    const Dataset ds = conn.query(QStringLiteral("select count(*) as CountNum from tb_Queryway "
                                                 "where f_table=? and f_name=?"),
                                  {module, name});
    return ds.asInteger(QStringLiteral("CountNum")) > 0;
}

SaveOutcome SaveScheme(Connection &conn, const QString &module, const QString &name,
                       const Scheme &scheme, bool overwrite)
{
    requireOpen(conn);
    Transaction tran(conn);
    // Savers of schemes queue here, so that the name check below holds until commit.
    conn.lockUntilCommit(QStringLiteral("tb_QueryWay"));
    const bool exists = SchemeExists(conn, module, name);
    // A refusal rolls the transaction back before anything is written, which also releases the
    // lock taken above.
    if (exists && !overwrite) {
        tran.rollback();
        return SaveOutcome::Exists;
    }
    if (exists)
        deleteRows(conn, module, name);

    // Condition rows are numbered from 1 in grid order, and empty rows are stored too.
    for (int i = 0; i < scheme.Rows.size(); ++i) {
        const ConditionRow &row = scheme.Rows.at(i);
        conn.execute(QStringLiteral("insert into tb_queryway (f_table,f_name,f_lineno,f_left,"
                                    "f_fieldname,f_condition,f_value,f_right,f_logic) "
                                    "values (?,?,?,?,?,?,?,?,?)"),
                     {module, name, i + 1, row.Left, row.FieldName, row.Condition, row.Value,
                      row.Right, row.Logic});
    }
    for (int i = 0; i < scheme.Sorts.size(); ++i) {
        const SortRow &sort = scheme.Sorts.at(i);
        if (sort.FieldName.isEmpty() || sort.Order.isEmpty())
            continue; // incomplete rows are skipped; the others keep their row number
        conn.execute(QStringLiteral("insert into tb_queryway_order (f_table,f_name,f_lineno,"
                                    "f_fieldname,f_order) values (?,?,?,?,?)"),
                     {module, name, i + 1, sort.FieldName, sort.Order});
    }
    // Option ticks are numbered from 0 in list order. Only the order matters to ReadScheme, which
    // sorts by this number.
    for (int i = 0; i < scheme.Options.size(); ++i) {
        const OptionTick &tick = scheme.Options.at(i);
        conn.execute(QStringLiteral("insert into tb_queryway_Option (f_table,f_name,f_lineno,"
                                    "f_fieldname,f_state) values (?,?,?,?,?)"),
                     {module, name, i, tick.FieldName, tick.Ticked ? 1 : 0});
    }
    tran.commit();
    return exists ? SaveOutcome::Replaced : SaveOutcome::Inserted;
}

Scheme ReadScheme(Connection &conn, const QString &module, const QString &name)
{
    Scheme scheme;
    const QVariantList key = {module, name};
    // Each part is appended in f_lineno order. A name with no stored rows gives an empty Scheme
    // rather than an error.
    Dataset rows = conn.query(QStringLiteral("select * from tb_queryway where f_table=? and "
                                             "f_name=? order by f_lineno"),
                              key);
    for (; !rows.eof(); rows.next())
        scheme.Rows.append(
            {rows.asString(QStringLiteral("f_left")), rows.asString(QStringLiteral("f_fieldname")),
             rows.asString(QStringLiteral("f_condition")), rows.asString(QStringLiteral("f_value")),
             rows.asString(QStringLiteral("f_right")), rows.asString(QStringLiteral("f_logic"))});
    Dataset sorts = conn.query(QStringLiteral("select * from tb_queryway_order where f_table=? "
                                              "and f_name=? order by f_lineno"),
                               key);
    for (; !sorts.eof(); sorts.next())
        scheme.Sorts.append({sorts.asString(QStringLiteral("f_fieldname")),
                             sorts.asString(QStringLiteral("f_order"))});
    Dataset options = conn.query(QStringLiteral("select * from tb_queryway_Option where "
                                                "f_table=? and f_name=? order by f_lineno"),
                                 key);
    // Only a stored state of exactly 1 reads back as ticked.
    for (; !options.eof(); options.next())
        scheme.Options.append({options.asString(QStringLiteral("f_fieldname")),
                               options.asInteger(QStringLiteral("f_state")) == 1});
    return scheme;
}

// There is no existence check: the three deletes run and commit whether or not the name has rows.
void DeleteScheme(Connection &conn, const QString &module, const QString &name)
{
    requireOpen(conn);
    Transaction tran(conn);
    deleteRows(conn, module, name);
    tran.commit();
}

} // namespace PubQuery
