/*
 * Builds the SQL text that differs between Postgres and the SQLite-style engine served by the
 * other branch: literals, LIKE patterns, type names, row locking and catalog queries. Each method
 * branches on m_engine alone.
 */
#include "SqlDialect.h"

bool SqlDialect::textLiteral(const QString &text, QString *literal) const
{
    // A NUL character cannot be written inside a literal, so the caller gets false and *literal
    // stays untouched.
    if (text.contains(QChar(0)))
        return false;
    QString body = text;
    body.replace(u'\'', QStringLiteral("''"));
    // Quotes are doubled for both engines. Under Postgres a backslash also doubles and makes an
    // E'' string: a\b'c becomes E'a\\b''c'.
    if (m_engine == Engine::Postgres && body.contains(u'\\')) {
        body.replace(u'\\', QStringLiteral("\\\\"));
        *literal = QStringLiteral("E'") + body + u'\'';
    } else {
        *literal = u'\'' + body + u'\'';
    }
    return true;
}

QString SqlDialect::likeText(const QString &text) const
{
    if (m_engine != Engine::Postgres)
        return text;
    QString t = text;
    // Postgres LIKE treats backslash as its default escape, so a backslash meant literally is
    // doubled.
    t.replace(u'\\', QStringLiteral("\\\\"));
    return t;
}

QString SqlDialect::likePattern(const QString &text, LikeMatch match) const
{
    const QString t = likeText(text);
    const QChar any = u'%';
    switch (match) {
    case LikeMatch::Prefix:
        return t + any;
    case LikeMatch::Suffix:
        return any + t;
    case LikeMatch::Contains:
        // Contains falls through to the shared return and gives %text%.
        break;
    }
    return any + t + any;
}

QString SqlDialect::numberAsText(const QString &expression) const
{
    if (m_engine == Engine::Postgres)
        return QStringLiteral("CAST(%1 AS TEXT)").arg(expression);
    // Whole values print without a fraction: 3.0 gives "3", while 2.5 stays "2.5".
    return QStringLiteral("CASE WHEN %1 = CAST(%1 AS INTEGER) THEN CAST(CAST(%1 AS INTEGER) "
                          "AS TEXT) ELSE CAST(%1 AS TEXT) END")
        .arg(expression);
}

QString SqlDialect::rowLockClause() const
{
    return m_engine == Engine::Postgres ? QStringLiteral(" for update") : QString();
}

QString SqlDialect::codeType(int width) const
{
    // Both types compare codes without regard to letter case; the width applies only outside
    // Postgres.
    return m_engine == Engine::Postgres ? QStringLiteral("citext")
                                        : QStringLiteral("varchar(%1) COLLATE NOCASE").arg(width);
}

QString SqlDialect::textType(int width) const
{
    return QStringLiteral("varchar(%1)").arg(width);
}

QString SqlDialect::integerType() const
{
    return QStringLiteral("integer");
}

QString SqlDialect::floatType() const
{
    return m_engine == Engine::Postgres ? QStringLiteral("double precision")
                                        : QStringLiteral("real");
}

QString SqlDialect::dateTimeType() const
{
    return m_engine == Engine::Postgres ? QStringLiteral("timestamp(0)")
                                        : QStringLiteral("datetime");
}

QStringList SqlDialect::schemaSetup() const
{
    // citext must exist before any table uses the type from codeType.
    if (m_engine == Engine::Postgres)
        return {QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext")};
    return {};
}

QString SqlDialect::tableColumnsQuery() const
{
    // Both engines answer (table, column) pairs; Postgres is limited to the current schema.
    if (m_engine == Engine::Postgres)
        return QStringLiteral("select table_name, column_name from information_schema.columns "
                              "where table_schema = current_schema()");
    return QStringLiteral("select m.name, p.name from sqlite_master m, "
                          "pragma_table_info(m.name) p where m.type = 'table'");
}
