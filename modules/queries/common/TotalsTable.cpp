#include "TotalsTable.h"

#include <optional>

namespace {

// One part of a totals key: the word its grouping option is named by, its columns and the
// box of the simple-condition panel that tests it.
struct KeyPart
{
    QString word;
    QStringList columns;
    QueryConditionField condition;
};

KeyPart materialPart()
{
    return {QStringLiteral("材料"),
            {"材料编码", "材料名称", "材料助记符", "材料类型编码", "材料类型名称", "材料纯度",
             "材料备注"},
            simpleField(QStringLiteral("EdtClbm"), QStringLiteral("材料编码"), LikeMatch::Prefix)};
}

KeyPart typePart()
{
    return {
        QStringLiteral("材料类型"),
        {"材料类型编码", "材料类型名称"},
        simpleField(QStringLiteral("EdtLxbm"), QStringLiteral("材料类型编码"), LikeMatch::Prefix)};
}

KeyPart stepPart()
{
    return {QStringLiteral("工序"),
            {"工序编码", "工序名称", "工序助记符"},
            simpleField(QStringLiteral("EdtGxbm"), QStringLiteral("工序编码"), LikeMatch::Prefix)};
}

KeyPart staffPart()
{
    return {QStringLiteral("员工"),
            {"员工编码", "员工名称"},
            simpleField(QStringLiteral("EdtYgbm"), QStringLiteral("员工编码"), LikeMatch::Prefix)};
}

// The key columns are texts but for the material's purity, a ratio.
QVector<TFieldRec> keyColumns(const QStringList &captions)
{
    const QString purity = QStringLiteral("材料纯度");
    QVector<TFieldRec> columns;
    for (const QString &c : captions)
        columns << (c == purity ? numberColumn(c, QStringLiteral("Jb_bljd"), false)
                                : textColumn(c));
    return columns;
}

} // namespace

QueryTable totalsTable(const QString &className, const QString &title, TotalsSubject subject,
                       TotalsMeasure measure, TotalsPeriod period, const QString &fromText)
{
    const bool count = measure == TotalsMeasure::Count;
    const bool day = period == TotalsPeriod::Day;
    // The first key part is what is counted or weighed; the second the process step of a
    // material count, or the staff member of a staff total (its columns come first).
    const KeyPart own = count ? materialPart() : typePart();
    std::optional<KeyPart> other;
    if (subject == TotalsSubject::Staff)
        other = staffPart();
    else if (count)
        other = stepPart();
    QStringList key = own.columns;
    if (other)
        key = subject == TotalsSubject::Staff ? other->columns + key : key + other->columns;

    const QString word = count ? QStringLiteral("数量") : QStringLiteral("重量");
    const QString digits = count ? QStringLiteral("Jb_sljd") : QStringLiteral("Jb_zljd");
    QStringList movements;
    if (subject == TotalsSubject::Material)
        movements = QStringList{"入库", "加工产出", "退料", "加工投入", "领料"};
    else if (count)
        movements = QStringList{"领料", "退料"};
    else
        movements = QStringList{"领料", "退料", "损耗"};

    QueryTable t;
    t.className = className;
    t.title = title;
    t.fromText = fromText;
    if (day) {
        t.filter = QueryFilter::Range;
        t.dateColumn = QStringLiteral("制单日期");
        t.rangeLabel = QStringLiteral("制单日期：从 ");
    } else {
        t.filter = QueryFilter::Period;
        t.dateColumn = QStringLiteral("帐期");
    }

    // A day's balances are running balances: summing them over days or keys means nothing,
    // so they neither total nor group. A month's do both.
    const QString opening = QStringLiteral("期初") + word, closing = QStringLiteral("期末") + word;
    QMap<QString, QString> sums;
    t.columns =
        textColumns(day ? QStringList{"帐期", "制单日期"} : QStringList{"帐期"}) + keyColumns(key);
    t.columns << numberColumn(opening, digits, !day);
    for (const QString &m : movements) {
        t.columns << numberColumn(m + word, digits, true);
        sums.insert(m + word, QStringLiteral("Sum"));
    }
    t.columns << numberColumn(closing, digits, !day);
    if (!day) {
        sums.insert(opening, QStringLiteral("Sum"));
        sums.insert(closing, QStringLiteral("Sum"));
    }

    t.conditions = {own.condition};
    t.groups = {{own.word + QStringLiteral("合计"), own.columns, sums}};
    if (other) {
        t.conditions << other->condition;
        t.groups << QueryGroup{other->word + QStringLiteral("合计"), other->columns, sums}
                 << QueryGroup{own.word + other->word + QStringLiteral("合计"), key, sums};
    }
    return t;
}
