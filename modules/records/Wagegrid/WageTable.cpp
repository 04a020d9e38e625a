#include "WageTable.h"

#include "NumberFormat.h"

#include <QHash>

#include <limits>

QVector<WagePair> WageTable::load()
{
    Dataset ds = m_conn.query(
        "select G.f_gxbm,G.f_gxmc,C.f_clbm,C.f_clmc,coalesce(D.f_gzdj,0) as f_gzdj "
        "from tbda_cl C left outer  join tbda_gx G on 1=1 left outer  join tbda_wagegrid D "
        "on D.f_clbm=C.f_clbm and D.f_gxbm=G.f_gxbm order by G.f_gxbm");
    QVector<WagePair> pairs;
    pairs.reserve(ds.recordCount());
    for (; !ds.eof(); ds.next())
        pairs.append({ds.value(0).toString(), ds.value(1).toString(), ds.value(2).toString(),
                      ds.value(3).toString(), ds.value(4).toDouble()});
    return pairs;
}

namespace {

// A pair's exact codes: step, material.
using PairCodes = std::pair<QString, QString>;

// Above this many stored rows to remove, the table is emptied and written whole instead.
const int MostRowsRemoved = 500;

} // namespace

bool WageTable::save(const QVector<WageEntry> &entries)
{
    // Every wage goes in as a bound number; a cell that holds no number (an emptied one)
    // fails the save before anything is written, as its refused insert would.
    QVector<std::pair<PairCodes, double>> wanted; // codes and wage, in the entries' order
    QVariantList values;
    wanted.reserve(entries.size());
    values.reserve(entries.size() * 3);
    for (const WageEntry &e : entries) {
        if (e.stepCode.isEmpty())
            continue;
        bool ok = false;
        const double wage = parseNumber(e.wage, &ok);
        if (!ok || !isValidAmount(wage))
            return false;
        wanted.append({{e.stepCode, e.materialCode}, wage});
        values << e.stepCode << e.materialCode << wage;
    }
    const QStringList columns{QStringLiteral("f_gxbm"), QStringLiteral("f_clbm"),
                              QStringLiteral("f_gzdj")};
    try {
        Transaction t(m_conn);
        // Saves from several workstations follow each other, each reading what the one
        // before stored.
        m_conn.lockUntilCommit(QStringLiteral("tbda_wagegrid"));
        // The table ends holding exactly the entries. Only the rows that differ are
        // written: a pair stored with the same codes (to the letter) and the same wage
        // stays; any other stored row goes, and the entries it does not match go in.
        QHash<PairCodes, double> stored;
        m_conn.readRows(QStringLiteral("select f_gxbm, f_clbm, f_gzdj from tbda_wagegrid"),
                        {}, [&](const RowCursor &row) {
                            // A wage stored as anything but a number never matches.
                            const RowCursor::Kind kind = row.kind(2);
                            stored.insert({row.text(0), row.text(1)},
                                          kind == RowCursor::Kind::Real ||
                                                  kind == RowCursor::Kind::Integer
                                              ? row.number(2)
                                              : std::numeric_limits<double>::quiet_NaN());
                        });
        QVariantList inserts;
        for (qsizetype i = 0; i < wanted.size(); ++i) {
            const auto found = stored.constFind(wanted.at(i).first);
            if (found != stored.cend() && found.value() == wanted.at(i).second) {
                stored.erase(found);
                continue;
            }
            inserts << values.at(i * 3) << values.at(i * 3 + 1) << values.at(i * 3 + 2);
        }
        // What remains stored is not wanted as it is: changed wages, and pairs no longer
        // listed. A matching entry's insert follows its removal.
        if (stored.size() > MostRowsRemoved) {
            // On PostgreSQL the table is emptied by TRUNCATE, which belongs to the
            // transaction like the delete: deleted rows would stay behind as dead versions
            // that every later save's inserts wade through.
            m_conn.execute(m_conn.dialect().truncatesInTransaction()
                               ? QStringLiteral("truncate table tbda_wagegrid")
                               : QStringLiteral("Delete from tbda_wagegrid"));
            inserts = values;
        } else {
            QVector<SqlStatement> removals;
            removals.reserve(stored.size());
            for (auto it = stored.cbegin(); it != stored.cend(); ++it)
                removals.append({QStringLiteral("delete from tbda_wagegrid where f_gxbm = ? and "
                                                "f_clbm = ?"),
                                 {it.key().first, it.key().second}});
            m_conn.executeAll(removals);
        }
        // All rows in one go (one COPY on PostgreSQL): a table of some ten thousand pairs
        // would otherwise take many statements and round trips.
        m_conn.insertRows(QStringLiteral("tbda_wagegrid"), columns, inserts);
        t.commit();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}
