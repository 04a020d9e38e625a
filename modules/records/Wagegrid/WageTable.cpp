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
    // Rows go in a hundred at a time: a table of some ten thousand pairs would otherwise
    // take as many round trips to the server.
    const int batch = 100 * 3;
    const QString insert =
        QStringLiteral("insert into tbda_wagegrid (f_gxbm,f_clbm,f_gzdj)  values ");
    try {
        Transaction t(m_conn);
        m_conn.execute("Delete from tbda_wagegrid");
        for (qsizetype from = 0; from < values.size(); from += batch) {
            const QVariantList part = values.mid(from, batch);
            QStringList rows(part.size() / 3, QStringLiteral("(?,?,?)"));
            m_conn.execute(insert + rows.join(','), part);
        }
        t.commit();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}
