/*
 * Turns a QueryTable and the window's QueryRequest into one statement with bound values, then
 * reads its rows. statement() chains the filter, then either the complex condition or the simple
 * one, then a grouping option's select list and group by, then the complex order, keeping values
 * in the order of their ? marks. run() gives plain cell texts. readIntoRows() formats each cell as
 * its grid column shows it and sums the totals while reading, by the rules totalsRow() applies to
 * a filled grid, so both give the same totals.
 */
#include "QueryBuild.h"

#include "KvCellFormat.h"
#include "NumberFormat.h"

#include <QHash>
#include <QSet>
#include <QVarLengthArray>
#include <bit>
#include <charconv>
#include <cmath>

namespace QueryBuild {

// Copies the table's columns and replaces each format starting with Jb_, in any case, by what
// digits answers for that name. In the window digits reads a system parameter with "2" as its
// default, so an unset Jb_sljd becomes "2", two decimals; formats such as "N" stay as written.
QVector<TFieldRec> fields(const QueryTable &table,
                          const std::function<QString(const QString &)> &digits)
{
    QVector<TFieldRec> result = table.columns;
    for (TFieldRec &f : result)
        if (f.Format.startsWith(QLatin1String("Jb_"), Qt::CaseInsensitive))
            f.Format = digits(f.Format);
    return result;
}

// Only dates are compared: one day with a start time later than its end time still passes, and a
// period window, which reads date1 alone, always passes.
bool rangeValid(const QueryTable &table, const QueryRequest &request)
{
    if (table.filter == QueryFilter::Period)
        return true;
    return request.date1 <= request.date2;
}

QueryStatement filter(const QueryTable &table, const QueryRequest &request)
{
    // Shared by Range and TimeRange; dateColumn is spliced as written, only the two bounds are
    // bound.
    const QString between =
        QStringLiteral(" (") + table.dateColumn + QStringLiteral(" between ? and ?)");
    switch (table.filter) {
    case QueryFilter::Range:
        // Both bounds as eight-digit yyyyMMdd texts, each end included through between.
        return {between,
                {request.date1.toString(QStringLiteral("yyyyMMdd")),
                 request.date2.toString(QStringLiteral("yyyyMMdd"))}};
    case QueryFilter::Period:
        // One period: date1 as yyyyMM text, its day ignored.
        return {QStringLiteral(" (") + table.dateColumn + QStringLiteral("=?)"),
                {request.date1.toString(QStringLiteral("yyyyMM"))}};
    case QueryFilter::TimeRange:
        break;
    }
    // The log's times as text in one form on both engines: SQLite compares the stored
    // text, PostgreSQL reads it as a timestamp.
    const QString form = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    // Each bound joins a date edit with its time edit, so the default 00:00:00 to 23:59:59 covers
    // both whole days.
    return {between,
            {QDateTime(request.date1, request.time1).toString(form),
             QDateTime(request.date2, request.time2).toString(form)}};
}

// Adds one like test per condition field, in table order, even for an empty box; texts.value(i)
// gives the empty text for a missing entry, and Connection::likePattern decides what that pattern
// matches. With no condition fields the result is empty and statement() adds nothing.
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

// Every field keeps its own name through "as", so a grouped result has the columns of select * in
// the same order: under Stocklines' 单据合计, 入库重量 becomes Avg(入库重量) as 入库重量 and 材料编码 becomes '' as
// 材料编码.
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

// The grouped columns in field order, by the same plain names selectList wrote for them.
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
    // Option 0 (无合计), or a number past the table's groups, means no grouping and select *.
    const QueryGroup *group = request.group > 0 && request.group <= table.groups.size()
                                  ? &table.groups.at(request.group - 1)
                                  : nullptr;
    s.sql = group ? QStringLiteral("select ") + selectList(fields, *group) + QLatin1Char(' ')
                  : QStringLiteral("select * ");
    s.sql += table.fromText + QStringLiteral(" where ") + f.sql;
    // The filter's values go first because its ? marks come first in the text.
    s.values = f.values;
    // In complex mode the simple boxes are ignored, and a blank condition adds nothing.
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
    // NULL becomes the empty text; floating values take KvGeneralNumber's general form, and every
    // other type its QVariant text.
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

namespace {

// A column's value format, read once.
struct ColumnFormat
{
    enum Kind
    {
        None, // the text as written ("S", or a column without a format)
        General,
        Digits
    } kind = None;
    int digits = 0;
};

// "N" or "n" gives the general form, an integer text a fixed count of decimals with a negative
// count taken as 0 ("-1" gives 0 decimals), and anything else, "S" or empty included, no number
// format.
ColumnFormat columnFormat(const QString &format)
{
    if (format == QLatin1String("N") || format == QLatin1String("n"))
        return {ColumnFormat::General, 0};
    bool isInteger = false;
    const int decimals = format.toInt(&isInteger);
    if (isInteger)
        return {ColumnFormat::Digits, std::max(0, decimals)};
    return {};
}

QString numberText(double value, const ColumnFormat &format)
{
    // A value that is no finite number shows as 0, as its general text "0" does.
    if (!std::isfinite(value))
        value = 0;
    // A Digits column takes formatNumber with its count; a General or unformatted column takes the
    // general text.
    return format.kind == ColumnFormat::Digits ? formatNumber(value, format.digits)
                                               : KvGeneralNumber(value);
}

// The value of a number text made by formatNumber or KvGeneralNumber (plain ASCII digits,
// point and sign), exactly as parseNumber reads it.
double ownNumberValue(const QString &text)
{
    // Narrows each character into a stack buffer and asks std::from_chars for the whole text; a
    // text of 64 characters or more, or one from_chars does not consume to its end, goes through
    // TextToFloat instead.
    char buffer[64];
    const qsizetype n = text.size();
    if (n >= qsizetype(sizeof buffer))
        return TextToFloat(text);
    for (qsizetype i = 0; i < n; ++i)
        buffer[i] = char(text.at(i).unicode());
    double value = 0;
    const auto [end, error] = std::from_chars(buffer, buffer + n, value);
    if (error != std::errc() || end != buffer + n)
        return TextToFloat(text);
    return value;
}

} // namespace

QString shownNumber(double value, const QString &format)
{
    return numberText(value, columnFormat(format));
}

GridResult readIntoRows(Connection &conn, const QueryStatement &statement,
                        const QVector<TFieldRec> &fields)
{
    GridResult result;
    QVector<ColumnFormat> formats;
    for (const TFieldRec &f : fields)
        formats << columnFormat(f.Format);

    // The summed columns, each with the column whose value it counts once per (or -1).
    struct Sum
    {
        int column;
        int key;
        double total = 0;
        QSet<QString> seen;
        QString lastKey; // rows of one slip come together: most keys are the last one again
    };
    // Only SumFlag 1 columns are summed; the key is the column whose caption equals OncePer, the
    // last such one if several match, or -1 when OncePer is empty or names no column.
    std::vector<Sum> sums;
    for (int i = 0; i < fields.size(); ++i) {
        if (fields.at(i).SumFlag != 1)
            continue;
        int key = -1;
        for (int k = 0; k < fields.size() && !fields.at(i).OncePer.isEmpty(); ++k)
            if (fields.at(k).Caption == fields.at(i).OncePer)
                key = k;
        sums.push_back({i, key, 0, {}, {}});
    }

    // A number's text and the value it shows, made once per distinct number of a column
    // (quantities, weights and prices repeat down a column); a column keeps at most
    // `CachedNumbers` of them.
    struct Shown
    {
        QString text;
        double value;
    };
    // Past 4096 distinct numbers, a column's new numbers are formatted every time and not stored,
    // so a column of unique values does not grow its cache without end.
    constexpr qsizetype CachedNumbers = 4096;
    std::vector<QHash<quint64, Shown>> shown;
    auto numberShown = [&](int column, double value, QString &holder, double &shownValue) {
        const ColumnFormat format = column < formats.size() ? formats.at(column) : ColumnFormat();
        QHash<quint64, Shown> &known = shown[size_t(column)];
        // Keyed on the double's bits, so equal values with different bits, such as 0 and -0, get
        // separate entries.
        const quint64 bits = std::bit_cast<quint64>(value);
        if (auto it = known.constFind(bits); it != known.cend()) {
            shownValue = it->value;
            return QStringView(it->text);
        }
        holder = numberText(value, format);
        shownValue = ownNumberValue(holder);
        // The returned view points into this column's hash; the row is packed before the next
        // insert into the same hash can move that entry.
        if (known.size() < CachedNumbers)
            return QStringView(known.insert(bits, {holder, shownValue})->text);
        return QStringView(holder);
    };

    // Each row's texts are views: into the engine's row, the number cache, or `held` for
    // the texts made here; the row is packed from them once.
    QVarLengthArray<QStringView, 32> views;
    QVarLengthArray<QString, 32> held;
    QVarLengthArray<double, 32> values;
    QVarLengthArray<bool, 32> own; // the text is a number this routine wrote
    const QStringList names =
        conn.readRows(statement.sql, statement.values, [&](const RowCursor &row) {
            const int n = row.fieldCount();
            // Buffers and per-column caches are sized on the first row and again only if the field
            // count changes; resizing shown moves the hashes, which happens before any view of
            // this row is taken.
            if (views.size() != n) {
                views.resize(n);
                held.resize(n);
                values.resize(n);
                own.resize(n);
                shown.resize(size_t(n));
            }
            for (int i = 0; i < n; ++i) {
                const ColumnFormat format = i < formats.size() ? formats.at(i) : ColumnFormat();
                own[i] = false;
                const RowCursor::Kind kind = row.kind(i);
                switch (kind) {
                case RowCursor::Kind::Null:
                    views[i] = QStringView();
                    break;
                case RowCursor::Kind::Real:
                case RowCursor::Kind::Integer:
                    // An integer in a column without a format keeps its digits as stored.
                    own[i] = kind == RowCursor::Kind::Real || format.kind != ColumnFormat::None;
                    if (own[i])
                        views[i] = numberShown(i, row.number(i), held[i], values[i]);
                    else
                        views[i] = held[i] = row.text(i);
                    break;
                case RowCursor::Kind::Text:
                    if (format.kind == ColumnFormat::None) {
                        views[i] = row.textView(i);
                    } else {
                        // Text in a formatted column is reformatted by KvFormatCellValue with the
                        // field's own format text.
                        held[i] = KvFormatCellValue(fields.at(i).Format, row.text(i));
                        views[i] = held[i];
                    }
                    break;
                case RowCursor::Kind::Other:
                    // Any other type, a date for one, first takes cellText's form and then, in a
                    // formatted column, the column's format.
                    held[i] = cellText(row.value(i));
                    if (format.kind != ColumnFormat::None)
                        held[i] = KvFormatCellValue(fields.at(i).Format, held[i]);
                    views[i] = held[i];
                    break;
                }
            }
            for (Sum &s : sums) {
                // A slip's head value counts once; rows without a key count each.
                if (s.key >= 0 && s.key < n && !views[s.key].isEmpty()) {
                    if (views[s.key] == s.lastKey)
                        continue;
                    s.lastKey = views[s.key].toString();
                    if (s.seen.contains(s.lastKey))
                        continue;
                    s.seen.insert(s.lastKey);
                }
                // A number written here adds the value its shown text holds, not the raw value, so
                // the total equals the sum of the texts; other cells are parsed, and a text that
                // is no number adds 0.
                if (s.column < n)
                    s.total += own[s.column] ? values[s.column]
                                             : TextToFloat(views[s.column].toString());
            }
            // The row is packed from the views before the next row reuses held and the caches.
            result.rows.push_back(TKvPackedRow::fromTexts(views.constData(), n));
        });
    result.columns = int(names.size());
    // Totals are sized by the fields, not the result columns; unsummed cells stay empty, and
    // column 0 takes 合计 even when it is itself summed.
    result.totals = QStringList(fields.size());
    for (const Sum &s : sums)
        result.totals[s.column] = KvGeneralNumber(s.total);
    if (!result.totals.isEmpty())
        result.totals[0] = QStringLiteral("合计");
    return result;
}

double TextToFloat(const QString &text)
{
    bool ok = false;
    const double v = parseNumber(text, &ok);
    // A text that parseNumber does not accept reads as 0.
    return ok ? v : 0.0;
}

// Same rules as readIntoRows, but over finished texts: the key column is found the same way, and
// only the first row of each distinct key is counted.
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
            // Each cell is parsed back from its shown text, so the sum is of the values after the
            // column format's rounding.
            sum += TextToFloat(row.value(i));
        }
        totals[i] = KvGeneralNumber(sum);
    }
    if (!totals.isEmpty())
        totals[0] = TotalsLabel;
    return totals;
}

} // namespace QueryBuild
