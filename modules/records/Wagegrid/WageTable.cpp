#include "WageTable.h"

#include "NumberFormat.h"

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

bool WageTable::save(const QVector<WageEntry> &entries)
{
    // Every wage goes in as a bound number; a cell that holds no number (an emptied one)
    // fails the save before anything is written, as its refused insert would.
    QVariantList values;
    values.reserve(entries.size() * 3);
    for (const WageEntry &e : entries) {
        if (e.stepCode.isEmpty())
            continue;
        bool ok = false;
        const double wage = parseNumber(e.wage, &ok);
        if (!ok || !isValidAmount(wage))
            return false;
        values << e.stepCode << e.materialCode << wage;
    }
    try {
        Transaction t(m_conn);
        // On PostgreSQL the table is emptied by TRUNCATE, which belongs to the transaction
        // like the delete: deleted rows would stay behind as dead versions that every later
        // save's inserts wade through, so that each save took longer than the one before.
        m_conn.execute(m_conn.dialect().truncatesInTransaction()
                           ? QStringLiteral("truncate table tbda_wagegrid")
                           : QStringLiteral("Delete from tbda_wagegrid"));
        // All rows in one go (one COPY on PostgreSQL): a table of some ten thousand pairs
        // would otherwise take many statements and round trips.
        m_conn.insertRows(QStringLiteral("tbda_wagegrid"),
                          {QStringLiteral("f_gxbm"), QStringLiteral("f_clbm"),
                           QStringLiteral("f_gzdj")},
                          values);
        t.commit();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}
