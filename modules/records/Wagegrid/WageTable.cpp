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
    try {
        Transaction t(m_conn);
        m_conn.execute("Delete from tbda_wagegrid");
        for (const WageEntry &e : entries) {
            if (e.stepCode.isEmpty())
                continue;
            // The wage goes in as a bound number; a cell that holds no number (an emptied
            // one) fails the save as a refused statement would.
            bool ok = false;
            const double wage = parseNumber(e.wage, &ok);
            if (!ok || !isValidAmount(wage))
                return false;
            m_conn.execute("insert into tbda_wagegrid (f_gxbm,f_clbm,f_gzdj)  values (?,?,?)",
                           {e.stepCode, e.materialCode, wage});
        }
        t.commit();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}
