/*
 * Builds the query-table descriptions of the daily and monthly totals windows from three choices
 * (subject, measure and period) plus each window's class, title and FROM text. totalsTable picks
 * the key parts, lays out the period, key, balance and movement columns, fills one Sum map shared
 * by every grouping option and adds one condition box per key part. totalsWindowTable builds all
 * eight tables on its first call into a function-local static array and hands out references
 * indexed by TotalsWindow. The enum order must therefore match the array order.
 */
#include "TotalsTable.h"

#include <optional>

namespace {

// One part of a totals key: its grouping option's caption, its columns and the
// box of the simple-condition panel that tests it.
struct KeyPart
{
    QString group; // the grouping option of this part alone
    // The key columns this part adds, in display order; they also become the column list of the
    // part's own grouping option.
    QStringList columns;
    QueryConditionField condition;
};

// The material key of the count windows: the material's code and descriptive columns, tested by a
// prefix match on 材料编码 from the box EdtClbm. Its 材料纯度 is the one key column that keyColumns makes
// numeric.
KeyPart materialPart()
{
    return {QStringLiteral("材料合计"),
            {"材料编码", "材料名称", "材料助记符", "材料类型编码", "材料类型名称", "材料纯度",
             "材料备注"},
            simpleField(QStringLiteral("EdtClbm"), QStringLiteral("材料编码"), LikeMatch::Prefix)};
}

// The weight windows key on the material type alone, because their FROM texts carry only the
// type's code and name.
KeyPart typePart()
{
    return {
        QStringLiteral("材料类型合计"),
        {"材料类型编码", "材料类型名称"},
        simpleField(QStringLiteral("EdtLxbm"), QStringLiteral("材料类型编码"), LikeMatch::Prefix)};
}

// The second part of the material count window only, pairing each material with a process step.
KeyPart stepPart()
{
    return {QStringLiteral("工序合计"),
            {"工序编码", "工序名称", "工序助记符"},
            simpleField(QStringLiteral("EdtGxbm"), QStringLiteral("工序编码"), LikeMatch::Prefix)};
}

// The second part of both staff windows. In their key it goes before the material or type columns.
KeyPart staffPart()
{
    return {QStringLiteral("员工合计"),
            {"员工编码", "员工名称"},
            simpleField(QStringLiteral("EdtYgbm"), QStringLiteral("员工编码"), LikeMatch::Prefix)};
}

// The key columns are texts but for the material's purity, a ratio.
QVector<TFieldRec> keyColumns(const QStringList &captions)
{
    // Purity takes its decimals from the Jb_bljd parameter and passes false as the flag that
    // totalsTable sets to true for the columns it totals.
    const QString purity = QStringLiteral("材料纯度");
    QVector<TFieldRec> columns;
    for (const QString &c : captions)
        columns << (c == purity ? numberColumn(c, QStringLiteral("Jb_bljd"), false)
                                : textColumn(c));
    return columns;
}

} // namespace

// Example of the derivation: Staff, Weight, Day gives own = type part and other = staff part. The
// key is 员工编码, 员工名称, 材料类型编码, 材料类型名称 and the movements are 领料, 退料, 损耗. That yields the columns 帐期,
// 制单日期, the key, 期初重量, 领料重量, 退料重量, 损耗重量, 期末重量, and the groups 材料类型合计, 员工合计, 材料类型员工合计.
QueryTable totalsTable(const QString &className, const QString &title, TotalsSubject subject,
                       TotalsMeasure measure, TotalsPeriod period, const QString &fromText)
{
    const bool count = measure == TotalsMeasure::Count;
    const bool day = period == TotalsPeriod::Day;
    // The first key part is what is counted or weighed; the second the process step of a
    // material count, or the staff member of a staff total (its columns come first).
    const KeyPart own = count ? materialPart() : typePart();
    // Stays empty for the material weight window, which then gets a single condition and a single
    // grouping option.
    std::optional<KeyPart> other;
    if (subject == TotalsSubject::Staff)
        other = staffPart();
    else if (count)
        other = stepPart();
    QStringList key = own.columns;
    // For Material and Count the key becomes the seven material columns followed by 工序编码, 工序名称,
    // 工序助记符.
    if (other)
        key = subject == TotalsSubject::Staff ? other->columns + key : key + other->columns;

    // The measure word is appended to every balance and movement caption. The result must equal an
    // alias in the FROM text, for example 入库 plus 数量 gives 入库数量.
    const QString word = count ? QStringLiteral("数量") : QStringLiteral("重量");
    // The decimals of every measure column come from Jb_sljd for quantities and from Jb_zljd for
    // weights.
    const QString digits = count ? QStringLiteral("Jb_sljd") : QStringLiteral("Jb_zljd");
    QStringList movements;
    // The movement order follows the FROM texts. For materials the closing adds the first three
    // movements and subtracts the last two. For staff, 领料 adds and 退料 (and 损耗 for weight)
    // subtract.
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
    // A daily window filters a date range on 制单日期. A monthly one filters a single period on 帐期 and
    // sets no range label.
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
    // Maps each totalled caption to the aggregate "Sum". The same map is given to every grouping
    // option below.
    QMap<QString, QString> sums;
    // 帐期 always leads. Daily windows add 制单日期 because each of their rows is one day.
    t.columns =
        textColumns(day ? QStringList{"帐期", "制单日期"} : QStringList{"帐期"}) + keyColumns(key);
    t.columns << numberColumn(opening, digits, !day);
    // Movements total in both daily and monthly windows, so each one gets the true flag and an
    // entry in sums.
    for (const QString &m : movements) {
        t.columns << numberColumn(m + word, digits, true);
        sums.insert(m + word, QStringLiteral("Sum"));
    }
    t.columns << numberColumn(closing, digits, !day);
    // Only monthly balances are summed. Grouping by 材料类型合计 over a month then adds the openings and
    // closings of its materials.
    if (!day) {
        sums.insert(opening, QStringLiteral("Sum"));
        sums.insert(closing, QStringLiteral("Sum"));
    }

    // Conditions and groups keep one order: own part first, then the other part, then both
    // together.
    t.conditions = {own.condition};
    t.groups = {{own.group, own.columns, sums}};
    if (other) {
        // Both parts together, as each window names that option.
        const QString both = subject == TotalsSubject::Material ? QStringLiteral("材料工序合计")
                             : count ? QStringLiteral("材料员工合计")
                                     : QStringLiteral("材料类型员工合计");
        t.conditions << other->condition;
        // The combined group uses the full key, so its columns are exactly the key in the same
        // order.
        t.groups << QueryGroup{other->group, other->columns, sums} << QueryGroup{both, key, sums};
    }
    return t;
}

// The static array is initialised once, on the first call. The day FROM texts compute running
// balances: the opening is the period's month-row opening (0 via coalesce when there is none) plus
// the movements of earlier days with the same key, and the closing also includes the row's own
// day. Example: a month opening of 10, day 1 in 5, day 2 out 3 gives day 2 an opening of 15 and a
// closing of 12.
const QueryTable &totalsWindowTable(TotalsWindow window)
{
    // clang-format off
    static const QueryTable tables[] = {
        totalsTable(QStringLiteral("TMatdaycountForm"), QStringLiteral("材料日数量合计查询"),
                    TotalsSubject::Material, TotalsMeasure::Count, TotalsPeriod::Day,
                    QStringLiteral(R"sql( from (select R.f_zq as 帐期,R.f_zdrq as 制单日期,R.f_clbm as 材料编码,C.f_clmc as 材料名称,C.f_zjf as 材料助记符,C.f_lxbm as 材料类型编码,L.f_lxmc as 材料类型名称, C.f_clcd as 材料纯度,C.f_bz as 材料备注,R.f_gxbm as 工序编码,G.f_gxmc as 工序名称,G.f_zjf as 工序助记符, coalesce((select Sum(f_rksl)+Sum(f_jgccsl)+Sum(f_tlsl)-Sum(f_jgtrsl)-Sum(f_llsl) from tbhj_matdaycount where f_zq=R.f_zq and f_zdrq<R.f_zdrq and f_clbm=R.f_clbm and f_gxbm=R.f_gxbm),0)+coalesce(Y.f_qcsl,0) as 期初数量, R.f_rksl as 入库数量,R.f_jgccsl as 加工产出数量,R.f_tlsl as 退料数量,R.f_jgtrsl as 加工投入数量,R.f_llsl as 领料数量, (select Sum(f_rksl)+Sum(f_jgccsl)+Sum(f_tlsl)-Sum(f_jgtrsl)-Sum(f_llsl) from tbhj_matdaycount where f_zq=R.f_zq and f_zdrq<=R.f_zdrq and f_clbm=R.f_clbm and f_gxbm=R.f_gxbm)+coalesce(Y.f_qcsl,0) as 期末数量  from tbhj_matdaycount R left outer  join tbhj_matmonthcount Y on Y.f_zq=R.f_zq and Y.f_clbm=R.f_clbm and Y.f_gxbm=R.f_gxbm left outer  join tbda_cl C on R.f_clbm=C.f_clbm left outer  join tbda_cllx L on C.f_lxbm=L.f_lxbm left outer  join tbda_gx G on R.f_gxbm=G.f_gxbm) A )sql")),
        totalsTable(QStringLiteral("TMatdayweightForm"), QStringLiteral("材料日重量合计查询"),
                    TotalsSubject::Material, TotalsMeasure::Weight, TotalsPeriod::Day,
                    QStringLiteral(R"sql( from (select R.f_zq as 帐期,R.f_zdrq as 制单日期,R.f_lxbm as 材料类型编码,L.f_lxmc as 材料类型名称, coalesce((select Sum(f_rkzl)+Sum(f_jgcczl)+Sum(f_tlzl)-Sum(f_jgtrzl)-Sum(f_llzl) from tbhj_matdayweight where f_zq=R.f_zq and f_zdrq<R.f_zdrq and f_lxbm=R.f_lxbm),0)+coalesce(Y.f_qczl,0) as 期初重量, R.f_rkzl as 入库重量,R.f_jgcczl as 加工产出重量,R.f_tlzl as 退料重量,R.f_jgtrzl as 加工投入重量,R.f_llzl as 领料重量, (select Sum(f_rkzl)+Sum(f_jgcczl)+Sum(f_tlzl)-Sum(f_jgtrzl)-Sum(f_llzl) from tbhj_matdayweight where f_zq=R.f_zq and f_zdrq<=R.f_zdrq and f_lxbm=R.f_lxbm)+coalesce(Y.f_qczl,0) as 期末重量  from tbhj_matdayweight R left outer  join tbhj_matmonthweight Y on Y.f_zq=R.f_zq and Y.f_lxbm=R.f_lxbm left outer  join tbda_cllx L on R.f_lxbm=L.f_lxbm) A )sql")),
        totalsTable(QStringLiteral("TMatmonthcountForm"), QStringLiteral("材料月数量合计查询"),
                    TotalsSubject::Material, TotalsMeasure::Count, TotalsPeriod::Month,
                    QStringLiteral(R"sql( from (select Y.f_zq as 帐期,Y.f_clbm as 材料编码,C.f_clmc as 材料名称,C.f_zjf as 材料助记符,C.f_lxbm as 材料类型编码,L.f_lxmc as 材料类型名称, C.f_clcd as 材料纯度,C.f_bz as 材料备注,Y.f_gxbm as 工序编码,G.f_gxmc as 工序名称,G.f_zjf as 工序助记符, Y.f_qcsl as 期初数量,Y.f_rksl as 入库数量,Y.f_jgccsl as 加工产出数量,Y.f_tlsl as 退料数量,Y.f_jgtrsl as 加工投入数量,Y.f_llsl as 领料数量, Y.f_qcsl+Y.f_rksl+Y.f_jgccsl+Y.f_tlsl-Y.f_jgtrsl-Y.f_llsl as 期末数量  from tbhj_matmonthcount Y left outer  join tbda_cl C on Y.f_clbm=C.f_clbm left outer  join tbda_cllx L on C.f_lxbm=L.f_lxbm left outer  join tbda_gx G on Y.f_gxbm=G.f_gxbm) A )sql")),
        totalsTable(QStringLiteral("TMatmonthweightForm"), QStringLiteral("材料月重量合计查询"),
                    TotalsSubject::Material, TotalsMeasure::Weight, TotalsPeriod::Month,
                    QStringLiteral(R"sql( from (select Y.f_zq as 帐期,Y.f_lxbm as 材料类型编码,L.f_lxmc as 材料类型名称, Y.f_qczl as 期初重量,Y.f_rkzl as 入库重量,Y.f_jgcczl as 加工产出重量,Y.f_tlzl as 退料重量,Y.f_jgtrzl as 加工投入重量,Y.f_llzl as 领料重量, Y.f_qczl+Y.f_rkzl+Y.f_jgcczl+Y.f_tlzl-Y.f_jgtrzl-Y.f_llzl as 期末重量  from tbhj_matmonthweight Y left outer  join tbda_cllx L on Y.f_lxbm=L.f_lxbm) A )sql")),
        totalsTable(QStringLiteral("TStaffdaycountForm"), QStringLiteral("员工日数量合计查询"),
                    TotalsSubject::Staff, TotalsMeasure::Count, TotalsPeriod::Day,
                    QStringLiteral(R"sql( from (select R.f_zq as 帐期,R.f_zdrq as 制单日期,R.f_ygbm as 员工编码,Z.f_zymc as 员工名称, R.f_clbm as 材料编码,C.f_clmc as 材料名称,C.f_zjf as 材料助记符,C.f_lxbm as 材料类型编码,L.f_lxmc as 材料类型名称,C.f_clcd as 材料纯度,C.f_bz as 材料备注, coalesce((select Sum(f_llsl)-Sum(f_tlsl) from tbhj_staffdaycount where f_zq=R.f_zq and f_zdrq<R.f_zdrq and f_ygbm=R.f_ygbm and f_clbm=R.f_clbm),0)+coalesce(Y.f_qcsl,0) as 期初数量, R.f_llsl as 领料数量,R.f_tlsl as 退料数量, (select Sum(f_llsl)-Sum(f_tlsl) from tbhj_staffdaycount where f_zq=R.f_zq and f_zdrq<=R.f_zdrq and f_ygbm=R.f_ygbm and f_clbm=R.f_clbm)+coalesce(Y.f_qcsl,0) as 期末数量  from tbhj_staffdaycount R left outer  join tbhj_staffmonthcount Y on Y.f_zq=R.f_zq and Y.f_ygbm=R.f_ygbm and Y.f_clbm=R.f_clbm left outer  join tbZyda Z on R.f_ygbm=Z.f_zybm left outer  join tbda_cl C on R.f_clbm=C.f_clbm left outer  join tbda_cllx L on C.f_lxbm=L.f_lxbm ) A )sql")),
        totalsTable(QStringLiteral("TStaffdayweightForm"), QStringLiteral("员工日重量合计查询"),
                    TotalsSubject::Staff, TotalsMeasure::Weight, TotalsPeriod::Day,
                    QStringLiteral(R"sql( from (select R.f_zq as 帐期,R.f_zdrq as 制单日期,R.f_ygbm as 员工编码,Z.f_zymc as 员工名称, R.f_lxbm as 材料类型编码,L.f_lxmc as 材料类型名称, coalesce((select Sum(f_llzl)-Sum(f_tlzl)-Sum(f_shzl) from tbhj_staffdayweight where f_zq=R.f_zq and f_zdrq<R.f_zdrq and f_ygbm=R.f_ygbm and f_lxbm=R.f_lxbm),0)+coalesce(Y.f_qczl,0) as 期初重量, R.f_llzl as 领料重量,R.f_tlzl as 退料重量,R.f_shzl as 损耗重量, (select Sum(f_llzl)-Sum(f_tlzl)-Sum(f_shzl) from tbhj_staffdayweight where f_zq=R.f_zq and f_zdrq<=R.f_zdrq and f_ygbm=R.f_ygbm and f_lxbm=R.f_lxbm)+coalesce(Y.f_qczl,0) as 期末重量  from tbhj_staffdayweight R left outer  join tbhj_staffmonthweight Y on Y.f_zq=R.f_zq and Y.f_ygbm=R.f_ygbm and Y.f_lxbm=R.f_lxbm left outer  join tbZyda Z on R.f_ygbm=Z.f_zybm left outer  join tbda_cllx L on R.f_lxbm=L.f_lxbm ) A )sql")),
        totalsTable(QStringLiteral("TStaffmonthcountForm"), QStringLiteral("员工月数量合计查询"),
                    TotalsSubject::Staff, TotalsMeasure::Count, TotalsPeriod::Month,
                    QStringLiteral(R"sql( from (select Y.f_zq as 帐期,Y.f_ygbm as 员工编码,Z.f_zymc as 员工名称,Y.f_clbm as 材料编码,C.f_clmc as 材料名称, C.f_zjf as 材料助记符,C.f_lxbm as 材料类型编码,L.f_lxmc as 材料类型名称,C.f_clcd as 材料纯度,C.f_bz as 材料备注, Y.f_qcsl as 期初数量,Y.f_llsl as 领料数量,Y.f_tlsl as 退料数量,Y.f_qcsl+Y.f_llsl-Y.f_tlsl as 期末数量  from tbhj_staffmonthcount Y left outer  join tbzyda Z on Y.f_ygbm=Z.f_zybm left outer  join tbda_cl C on Y.f_clbm=C.f_clbm left outer  join tbda_cllx L on C.f_lxbm=L.f_lxbm) A )sql")),
        totalsTable(QStringLiteral("TStaffmonthweightForm"), QStringLiteral("员工月重量合计查询"),
                    TotalsSubject::Staff, TotalsMeasure::Weight, TotalsPeriod::Month,
                    QStringLiteral(R"sql( from (select Y.f_zq as 帐期,Y.f_ygbm as 员工编码,Z.f_zymc as 员工名称,Y.f_lxbm as 材料类型编码,L.f_lxmc as 材料类型名称, Y.f_qczl as 期初重量,Y.f_llzl as 领料重量,Y.f_tlzl as 退料重量,Y.f_shzl as 损耗重量,Y.f_qczl+Y.f_llzl-Y.f_tlzl-Y.f_shzl as 期末重量  from tbhj_staffmonthweight Y left outer  join tbzyda Z on Y.f_ygbm=Z.f_zybm left outer  join tbda_cllx L on Y.f_lxbm=L.f_lxbm) A )sql")),
    };
    // clang-format on
    return tables[int(window)];
}
