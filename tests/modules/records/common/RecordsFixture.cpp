/*
 * Shared helpers for the records tests: seeding material types and materials with parameterised
 * inserts, counting rows through a scalar query, and emptying a module's per-user options key.
 */
#include "RecordsFixture.h"

#include "Registry.h"

namespace RecordsFixture {

void seed(Connection &c)
{
    const QString type = "insert into tbda_cllx(f_lxbm,f_lxmc,f_bz) values (?,?,?)";
    c.execute(type, {"L1", QStringLiteral("黄金"), ""});
    c.execute(type, {"L10", QStringLiteral("K金"), ""});
    c.execute(type, {"L2", QStringLiteral("白银"), ""});
    const QString mat =
        "insert into tbda_cl(f_clbm,f_clmc,f_zjf,f_lxbm,f_clcd,f_bz) values (?,?,?,?,?,?)";
    c.execute(mat, {"A01", QStringLiteral("金戒指"), "JJZ", "L1", 0.999, QStringLiteral("足金")});
    c.execute(mat, {"A02", QStringLiteral("金手镯"), "JSZ", "L1", 0.9, ""});
    // The single-letter code "A" sits beside "A 1", so removing or looking up one code can be
    // checked against the other.
    c.execute(mat, {"A", QStringLiteral("单码"), "", "L2", 0.925, ""});
    c.execute(mat, {"A 1", QStringLiteral("空格码"), "", "L2", 0.5, ""});
}

int count(Connection &c, const QString &sql, const QVariantList &values)
{
    return c.scalar(sql, values).toInt();
}

void clearOptions(const QString &moduleName)
{
    // Each stored value of the module's key is deleted by name; a key with no values is left as it
    // is.
    Registry key(QStringLiteral("Software\\Zorrel\\PubOption\\") + moduleName);
    for (const QString &name : key.valueNames())
        key.deleteValue(name);
}

} // namespace RecordsFixture
