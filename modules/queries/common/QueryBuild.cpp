#include "QueryBuild.h"

#include "KvCellFormat.h"
#include "NumberFormat.h"

#include <QSet>

namespace QueryBuild {

QVector<TFieldRec> fields(const QueryTable &table,
                          const std::function<QString(const QString &)> &digits)
{
    QVector<TFieldRec> result;
    for (const QueryColumn &c : table.columns) {
        QString format = c.format;
        if (format.startsWith(QLatin1String("Jb_"), Qt::CaseInsensitive))
            format = digits(format);
        result << TFieldRec{c.caption,     c.field.isEmpty() ? c.caption : c.field,
                            c.type,        format,
                            c.sum ? 1 : 0, c.oncePer};
    }
    return result;
}

bool rangeValid(const QueryTable &table, const QueryRequest &request)
{
    if (table.filter == QueryFilter::Period)
        return true;
    return request.date1 <= request.date2;
}

QueryStatement filter(const QueryTable &table, const QueryRequest &request)
{
    const QString between =
        QStringLiteral(" (") + table.dateColumn + QStringLiteral(" between ? and ?)");
    switch (table.filter) {
    case QueryFilter::Range:
        return {between,
                {request.date1.toString(QStringLiteral("yyyyMMdd")),
                 request.date2.toString(QStringLiteral("yyyyMMdd"))}};
    case QueryFilter::Period:
        return {QStringLiteral(" (") + table.dateColumn + QStringLiteral("=?)"),
                {request.date1.toString(QStringLiteral("yyyyMM"))}};
    case QueryFilter::TimeRange:
        break;
    }
    // The log's times as text in one form on both engines: SQLite compares the stored
    // text, PostgreSQL reads it as a timestamp.
    const QString form = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    return {between,
            {QDateTime(request.date1, request.time1).toString(form),
             QDateTime(request.date2, request.time2).toString(form)}};
}

QueryStatement simpleCondition(const QueryTable &table, const QStringList &texts, Engine engine)
{
    QStringList tests;
    QVariantList values;
    for (int i = 0; i < table.conditions.size(); ++i) {
        const QueryConditionField &f = table.conditions.at(i);
        tests << f.field + QStringLiteral(" like ?");
        values << Connection::likePattern(engine, texts.value(i), f.match);
    }
    if (tests.isEmpty())
        return {};
    return {QLatin1Char('(') + tests.join(QStringLiteral(" and ")) + QLatin1Char(')'), values};
}

QString selectList(const QVector<TFieldRec> &fields, const QueryGroup &group)
{
    QStringList items;
    for (const TFieldRec &f : fields) {
        const QString &n = f.FieldName;
        if (group.grouped.contains(f.Caption))
            items << n + QStringLiteral(" as ") + n;
        else if (group.aggregates.contains(f.Caption))
            items << group.aggregates.value(f.Caption) + QLatin1Char('(') + n +
                         QStringLiteral(") as ") + n;
        else
            items << QStringLiteral("'' as ") + n;
    }
    return items.join(QLatin1Char(','));
}

QString groupBy(const QVector<TFieldRec> &fields, const QueryGroup &group)
{
    QStringList names;
    for (const TFieldRec &f : fields)
        if (group.grouped.contains(f.Caption))
            names << f.FieldName;
    return QStringLiteral(" group by ") + names.join(QLatin1Char(',')) + QLatin1Char(' ');
}

QueryStatement statement(const QueryTable &table, const QVector<TFieldRec> &fields,
                         const QueryRequest &request, Engine engine)
{
    const QueryStatement f = filter(table, request);
    QueryStatement s;
    const QueryGroup *group = request.group > 0 && request.group <= table.groups.size()
                                  ? &table.groups.at(request.group - 1)
                                  : nullptr;
    s.sql = group ? QStringLiteral("select ") + selectList(fields, *group) + QLatin1Char(' ')
                  : QStringLiteral("select * ");
    s.sql += table.fromText + QStringLiteral(" where ") + f.sql;
    s.values = f.values;
    if (request.complex) {
        if (!request.condition.trimmed().isEmpty())
            s.sql += QStringLiteral(" and (") + request.condition + QLatin1Char(')');
    } else {
        const QueryStatement c = simpleCondition(table, request.simpleTexts, engine);
        if (!c.sql.isEmpty()) {
            s.sql += QStringLiteral(" and ") + c.sql;
            s.values += c.values;
        }
    }
    if (group)
        s.sql += groupBy(fields, *group);
    if (request.complex && !request.order.trimmed().isEmpty())
        s.sql += QStringLiteral(" order by ") + request.order;
    return s;
}

QString cellText(const QVariant &value)
{
    if (value.isNull())
        return QString();
    switch (value.metaType().id()) {
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::Double:
    case QMetaType::Float:
        return KvGeneralNumber(value.toDouble());
    default:
        return value.toString();
    }
}

Result run(Connection &conn, const QueryStatement &statement)
{
    Dataset ds = conn.query(statement.sql, statement.values);
    Result result;
    result.columns = ds.fieldCount();
    QVector<QStringList> &rows = result.rows;
    rows.reserve(ds.recordCount());
    for (; !ds.eof(); ds.next()) {
        QStringList row;
        row.reserve(ds.fieldCount());
        for (int i = 0; i < ds.fieldCount(); ++i)
            row << cellText(ds.value(i));
        rows << row;
    }
    return result;
}

double TextToFloat(const QString &text)
{
    bool ok = false;
    const double v = parseNumber(text, &ok);
    return ok ? v : 0.0;
}

QStringList totalsRow(const QVector<TFieldRec> &fields, const QVector<QStringList> &rows)
{
    QStringList totals(fields.size());
    for (int i = 0; i < fields.size(); ++i) {
        const TFieldRec &f = fields.at(i);
        if (f.SumFlag != 1)
            continue;
        int key = -1;
        for (int k = 0; k < fields.size() && !f.OncePer.isEmpty(); ++k)
            if (fields.at(k).Caption == f.OncePer)
                key = k;
        QSet<QString> seen;
        double sum = 0;
        for (const QStringList &row : rows) {
            // A slip's head value counts once; rows without a key (a grouping that leaves
            // the slip number empty) count each.
            if (key >= 0 && !row.value(key).isEmpty()) {
                if (seen.contains(row.value(key)))
                    continue;
                seen.insert(row.value(key));
            }
            sum += TextToFloat(row.value(i));
        }
        totals[i] = KvGeneralNumber(sum);
    }
    if (!totals.isEmpty())
        totals[0] = TotalsLabel;
    return totals;
}

} // namespace QueryBuild
