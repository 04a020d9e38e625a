#include "MonthClose.h"

#include "NumberFormat.h"
#include "PubUnitModule.h"
#include "SlipBook.h"
#include "SlipKind.h"
#include "SlipLocks.h"
#include "OwnerOnly.h"
#include "PartFile.h"
#include "SqliteBackup.h"
#include "StaffAccount.h"
#include "StaffPayRules.h"
#include "Totals.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace {

const QString ParamPeriod = QStringLiteral("JB_DQNY");

// A row key after the period, folded as the engines compare codes.
QString foldKey(const QStringList &values)
{
    return values.join(QLatin1Char('/')).toLower();
}

// What a close records of each settlement row (f_jzjl of the details): the weigh-in is kept,
// which staff weight rows the loss booking added, and that the books it was weighed against
// are kept (f_zmzsz; a close of an earlier build kept none).
enum Booked
{
    WeighInKept = 1,
    DayRowAdded = 2,
    MonthRowAdded = 4,
    BooksKept = 8
};

// The records that carry `flag`, as a list for "in (...)".
QString recordsWith(int flag)
{
    QStringList out;
    for (int v = 0; v < 16; ++v)
        if ((v & WeighInKept) && (v & flag))
            out << QString::number(v);
    return out.join(QLatin1Char(','));
}

// What the close stores is what the windows show: weights at the weight decimals, money
// (wages, bonus) at two decimals.
const int MoneyDecimals = 2;

double rounded(double value, int decimals)
{
    return parseNumber(formatNumber(value, decimals));
}

// The decimals of a value as written at its 15 significant digits: those a weight was
// entered with, without the residue of binary sums (0.1 + 0.2 has one).
int decimalsOf(double value)
{
    const QString text = formatNumber(value, 15);
    const int point = int(text.indexOf(QLatin1Char('.')));
    int end = int(text.size());
    while (end > point + 1 && text.at(end - 1) == QLatin1Char('0'))
        --end;
    return point < 0 ? 0 : end - point - 1;
}

// The loss a close books: what takes the books to the weighed weight, at the decimals of
// the two (books of 0.375 weighed at 0.38 lose -0.005, not -0.01), so that the closing is
// the weight as weighed whatever decimals the books hold.
double bookedLoss(const SettlementRow &r)
{
    return rounded(r.actualLoss(), std::max(decimalsOf(r.books()), decimalsOf(r.weighed)));
}

// Key columns after the period.
QStringList rowKeys(const TotalsTableInfo &t)
{
    return t.keys.mid(1);
}

// The staff weight month rows are the weighed ones: each carries the weight as weighed,
// which the close writes to the settlement details (f_sjzsz) before it carries, rather than
// its closing, which sums may leave a residue off it.
bool carriesWeighIn(const TotalsTableInfo &t)
{
    return t.isMonth() && t.updater == TotalsChanges::Updater::StaffWeight;
}

// What a month row `alias` carries into the next period's opening: its closing, or for a
// weighed row its weigh-in, looked up by the detail's key.
QString carriedExpr(const TotalsTableInfo &t, const QString &alias)
{
    const QString closing = t.closingExpr(alias);
    if (!carriesWeighIn(t))
        return closing;
    QStringList match;
    for (const QString &k : t.keys)
        match << QStringLiteral("W.%1 = %2.%1").arg(k, alias);
    return QStringLiteral("coalesce((select W.f_sjzsz from tbhj_yggzmxb W where %1), %2)")
        .arg(match.join(QStringLiteral(" and ")), closing);
}

// Whether the month rows of the period after a close differ from what the close carried
// into them: one statement that answers at most one row, 1 when some row has a movement, 0
// when only the openings are not exactly the carried closings (a closing zero at the
// table's decimals carried as none). Each row of the period is matched by key (as the
// engine compares codes) with the closed period's row; every carried closing has its row
// when, beyond that, as many rows hold an opening as closings were carried. Binds the
// closed period, the current one, the current, the closed.
QString carriedDifferenceSql(const TotalsTableInfo &t, const TotalsPrecision &precision)
{
    QStringList match, moved;
    for (const QString &k : rowKeys(t))
        match << QStringLiteral("P.%1 = N.%1").arg(k);
    for (const QString &c : t.movements())
        moved << QStringLiteral("N.%1 <> 0").arg(c);
    const QString half = precision.halfUnitSql(t);
    auto carriedOrZero = [&half](const QString &amount) {
        return QStringLiteral("coalesce(case when abs(%1) >= %2 then %1 end, 0)").arg(amount, half);
    };
    const QString closing = t.closingExpr(QStringLiteral("P"));
    // A weighed row carries its weigh-in; a close of an earlier build carried the closing.
    QString changed = QStringLiteral("N.%1 <> %2").arg(t.opening(), carriedOrZero(closing));
    if (carriesWeighIn(t))
        changed += QStringLiteral(" and N.%1 <> %2")
                       .arg(t.opening(), carriedOrZero(carriedExpr(t, QStringLiteral("P"))));
    const QString movedExpr = moved.join(QStringLiteral(" or "));
    // The closings count the rows carried: a weigh-in is at the weight decimals and its
    // row's closing off it by a residue at most, so the two are zero alike.
    return QStringLiteral(
               "select moved from ("
               "select case when %4 then 1 else 0 end as moved from %1 N left outer join %1 P "
               "on P.f_zq = ? and %2 where N.f_zq = ? and (%4 or (%5)) "
               "union all "
               "select 0 as moved from "
               "(select count(*) as n from %1 N where N.f_zq = ? and N.%3 <> 0) a, "
               "(select count(*) as n from %1 P where P.f_zq = ? and abs(%6) >= %7) b "
               "where a.n <> b.n"
               ") x order by moved desc limit 1")
        .arg(t.name, match.join(QStringLiteral(" and ")), t.opening(), movedExpr, changed, closing,
             half);
}

// One source of the amounts that the approvals of a period's slips add to one updater's
// tables, as the kinds' approval rules book them (SlipKind::totals): the rows of `from`
// (which binds one value, the period), the key expressions, and per amount column the
// expression it adds.
struct SlipPart
{
    TotalsChanges::Updater updater;
    QString from;
    QString date, staff, code, step; // code: the material, or for weights the material type
    QVector<std::pair<QString, QString>> amounts;
};

QVector<SlipPart> slipParts()
{
    using U = TotalsChanges::Updater;
    QVector<SlipPart> out;
    for (const SlipKind *kind : SlipKind::singleKinds()) {
        if (!kind->totals)
            continue;
        const QString approved =
            QStringLiteral(" where N.f_zq = ? and trim(N.f_shrbm) <> ''");
        // The saved lines: those with a material code, typed as the material table says.
        const QString lines =
            QStringLiteral("from %1 N join %2 S on N.f_djhm = S.f_djhm "
                           "left outer join tbda_cl C on S.f_clbm = C.f_clbm")
                .arg(kind->masterTable, kind->lineTable) +
            approved + QStringLiteral(" and coalesce(S.f_clbm, '') <> ''");
        const QString masters = QStringLiteral("from %1 N").arg(kind->masterTable) + approved;
        const QString date = QStringLiteral("coalesce(N.%1, '')").arg(kind->dateColumn);
        const QString staff = QStringLiteral("coalesce(N.f_jsrbm, '')");
        const QString material = QStringLiteral("S.f_clbm");
        const QString step = QStringLiteral("coalesce(S.f_gxbm, '')");
        const QString lineType = QStringLiteral("coalesce(C.f_lxbm, '')");
        auto lineColumn = [&](SlipLineColumn::Field f) {
            const int i = kind->lineColumnOf(f);
            return i < 0 ? QStringLiteral("0")
                         : QStringLiteral("coalesce(S.%1, 0)").arg(kind->lineColumns.at(i).dbColumn);
        };
        const QString quantity = lineColumn(SlipLineColumn::Quantity);

        if (kind->lineColumnOf(SlipLineColumn::Nature) >= 0) {
            // Processing: each line its quantity and weight, as output or as input, the
            // weight under the line's own type.
            const QString output = QStringLiteral("coalesce(S.%1, 0) <> 0")
                                       .arg(kind->lineColumns.at(kind->lineColumnOf(
                                                SlipLineColumn::Nature)).dbColumn);
            auto split = [&](U updater, const QString &amount) {
                return QVector<std::pair<QString, QString>>{
                    {totalsColumn(updater, TotalKinds::ProcessOutput),
                     QStringLiteral("case when %1 then %2 else 0 end").arg(output, amount)},
                    {totalsColumn(updater, TotalKinds::ProcessInput),
                     QStringLiteral("case when %1 then 0 else %2 end").arg(output, amount)}};
            };
            out.append({U::MaterialQty, lines, date, {}, material, step,
                        split(U::MaterialQty, quantity)});
            out.append({U::MaterialWeight, lines, date, {}, lineType, {},
                        split(U::MaterialWeight, lineColumn(SlipLineColumn::Weight))});
            continue;
        }

        // One movement: the lines' quantities under material and step, the slip's one
        // weight under the type of its last saved line; the staff member's too.
        TotalKind movement = TotalKinds::StockIn;
        bool staffToo = false;
        if (kind == &SlipKind::draw()) {
            movement = TotalKinds::Requisition;
            staffToo = true;
        } else if (kind == &SlipKind::back()) {
            movement = TotalKinds::Return;
            staffToo = true;
        }
        const QString lastType =
            QStringLiteral("coalesce((select coalesce(C2.f_lxbm, '') from %1 S2 "
                           "left outer join tbda_cl C2 on S2.f_clbm = C2.f_clbm "
                           "where S2.f_djhm = N.f_djhm and coalesce(S2.f_clbm, '') <> '' "
                           "order by S2.f_dnxh desc limit 1), '')")
                .arg(kind->lineTable);
        const QString weight = kind->weightColumn.isEmpty()
                                   ? QStringLiteral("0")
                                   : QStringLiteral("coalesce(N.%1, 0)").arg(kind->weightColumn);
        out.append({U::MaterialQty, lines, date, {}, material, step,
                    {{totalsColumn(U::MaterialQty, movement), quantity}}});
        out.append({U::MaterialWeight, masters, date, {}, lastType, {},
                    {{totalsColumn(U::MaterialWeight, movement), weight}}});
        if (staffToo) {
            out.append({U::StaffQty, lines, date, staff, material, {},
                        {{totalsColumn(U::StaffQty, movement), quantity}}});
            out.append({U::StaffWeight, masters, date, staff, lastType, {},
                        {{totalsColumn(U::StaffWeight, movement), weight}}});
        }
    }
    return out;
}

// The key expressions of a part in the order of `t`'s key columns after the period.
QStringList partKeys(const SlipPart &p, const TotalsTableInfo &t)
{
    using U = TotalsChanges::Updater;
    QStringList out;
    if (t.isDay())
        out << p.date;
    switch (p.updater) {
    case U::MaterialQty:
        out << p.code << p.step;
        break;
    case U::MaterialWeight:
        out << p.code;
        break;
    case U::StaffQty:
    case U::StaffWeight:
        out << p.staff << p.code;
        break;
    }
    return out;
}

// One branch of a comparison: the folded keys, then per group of amount columns either the
// columns' expressions or zeros.
QString branch(const QStringList &keys, int groups, int group, const QStringList &amounts,
               const QString &from)
{
    QStringList select;
    for (int i = 0; i < keys.size(); ++i)
        select << QStringLiteral("lower(%1) as q%2").arg(keys.at(i)).arg(i);
    for (int g = 0; g < groups; ++g)
        for (int i = 0; i < amounts.size(); ++i)
            select << (g == group ? amounts.at(i) : QStringLiteral("0")) +
                          QStringLiteral(" as a%1_%2").arg(g).arg(i);
    return QStringLiteral("select ") + select.join(QStringLiteral(", ")) + QLatin1Char(' ') + from;
}

} // namespace

MonthClose::MonthClose(Connection &conn) : m_conn(conn) {}

// ---- Texts ------------------------------------------------------------------------------

QString MonthClose::moduleText()
{
    return QStringLiteral("结转下月");
}

QString MonthClose::notAdministratorText()
{
    return QStringLiteral("只有系统管理员才能结转或反结转！");
}

QString MonthClose::periodMovedText()
{
    return QStringLiteral("当前帐期已经被网络用户改变，请重新检查后再结转！");
}

QString MonthClose::unapprovedText()
{
    return QStringLiteral("本帐期还有未审核的单据，请先审核或删除：");
}

QString MonthClose::differencesText(int count)
{
    return QStringLiteral("合计表与单据不符（共%1处），不能结转！请查明原因后再结转。").arg(count);
}

QString MonthClose::amountText(const QString &staff, const QString &type, const QString &column,
                               const QString &typed)
{
    return QStringLiteral("员工%1材料类型%2的%3“%4”无效：必须是绝对值小于1000000000000的数！")
        .arg(staff, type, column, typed);
}

QString MonthClose::negativeWeightText(const QString &staff, const QString &type)
{
    return QStringLiteral("员工%1材料类型%2的实称在手重量不能小于0！").arg(staff, type);
}

QString MonthClose::nothingToReopenText()
{
    return QStringLiteral("当前帐期是启用帐期，没有可以反结转的帐期！");
}

QString MonthClose::nextHasSlipsText(const QString &period)
{
    return QStringLiteral("帐期%1已经有单据，不能反结转！").arg(period);
}

QString MonthClose::nextHasMovementText(const QString &period)
{
    return QStringLiteral("帐期%1已经有发生额，不能反结转！").arg(period);
}

QString MonthClose::nextOpeningsChangedText(const QString &period)
{
    return QStringLiteral("帐期%1的期初已经变动，与结转时不符，不能反结转！").arg(period);
}

QString MonthClose::tooEarlyText(const QString &period)
{
    const QDate last = QDate::fromString(lastDay(period), QStringLiteral("yyyyMMdd"));
    return QStringLiteral("当前系统日期还没有到帐期%1的最后一天（%2），不能结转！结转后，"
                          "单据要等系统日期到了新帐期才能保存。")
        .arg(period, last.toString(QStringLiteral("yyyy-MM-dd")));
}

QString MonthClose::bonusRateText()
{
    return QStringLiteral("奖罚单价必须是不小于0的数！");
}

QString MonthClose::closedBeforeText(const QString &period)
{
    return QStringLiteral("帐期%1已经结转过（已有工资结算或结转到%2的期初），不能再次结转！")
        .arg(period, nextPeriod(period));
}

QString MonthClose::reopenUnclosableText(const QString &period, int count, const QStringList &types)
{
    const QString where = types.isEmpty() ? QStringLiteral("共%1处").arg(count)
                                          : QStringLiteral("共%1处，材料类型：%2")
                                                .arg(count)
                                                .arg(types.join(QStringLiteral("、")));
    return QStringLiteral(
               "帐期%1结转后，其单据中材料的类型被修改过：反结转后合计表与单据不符（%2），"
               "帐期%1将不能再结转，所以不能反结转！请先在材料档案中把这些材料的类型"
               "改回结转时的类型。")
        .arg(period, where);
}

QString MonthClose::backupFolderText(const QString &path, const QString &why)
{
    if (why.isEmpty())
        return QStringLiteral("无法建立备份文件夹 %1").arg(path);
    return QStringLiteral("无法建立备份文件夹 %1：%2").arg(path, why);
}

QString MonthClose::dayRowsText()
{
    return QStringLiteral("日合计");
}

QString MonthClose::slipsText()
{
    return QStringLiteral("已审核单据");
}

QString MonthClose::weighedCaption()
{
    return QStringLiteral("实称在手重量");
}

QString MonthClose::bonusCaption()
{
    return QStringLiteral("奖罚金额");
}

QString MonthClose::bonusRateParam()
{
    return QStringLiteral("JB_JFDJ");
}

QString MonthCheck::text() const
{
    QStringList lines;
    if (!unapproved.isEmpty()) {
        lines << MonthClose::unapprovedText();
        for (const Unapproved &u : unapproved)
            lines << QStringLiteral("%1 %2张：%3")
                         .arg(u.kind)
                         .arg(u.numbers.size())
                         .arg(u.numbers.join(QStringLiteral("，")));
    }
    if (!differences.isEmpty())
        lines << MonthClose::differencesText(int(differences.size()));
    return lines.join(QLatin1Char('\n'));
}

// ---- Periods ----------------------------------------------------------------------------

QString MonthClose::currentPeriod()
{
    return ReadSysParam(m_conn, ParamPeriod, QString());
}

QString MonthClose::nextPeriod(const QString &period)
{
    const QDate d = QDate::fromString(period + QStringLiteral("01"), QStringLiteral("yyyyMMdd"));
    return d.addMonths(1).toString(QStringLiteral("yyyyMM"));
}

QString MonthClose::previousPeriod(const QString &period)
{
    const QDate d = QDate::fromString(period + QStringLiteral("01"), QStringLiteral("yyyyMMdd"));
    return d.addMonths(-1).toString(QStringLiteral("yyyyMM"));
}

QString MonthClose::lastDay(const QString &period)
{
    const QDate d = QDate::fromString(period + QStringLiteral("01"), QStringLiteral("yyyyMMdd"));
    return d.addMonths(1).addDays(-1).toString(QStringLiteral("yyyyMMdd"));
}

bool MonthClose::mayClose(const QString &operatorCode)
{
    return StaffType(m_conn, operatorCode) == 0;
}

bool MonthClose::tooEarly(const QString &period)
{
    return GetServerDate(m_conn).toString(QStringLiteral("yyyyMMdd")) < lastDay(period);
}

bool MonthClose::closedBefore(const QString &period)
{
    if (m_conn.scalar(QStringLiteral("select count(*) from tbhj_yggzhjb where f_zq = ?"), {period})
            .toInt() > 0)
        return true;
    const QString next = nextPeriod(period);
    for (const TotalsTableInfo &t : totalsTables())
        if (t.isMonth() &&
            m_conn.scalar(QStringLiteral("select count(*) from %1 where f_zq = ? and %2 <> 0")
                              .arg(t.name, t.opening()),
                          {next})
                    .toInt() > 0)
            return true;
    return false;
}

QStringList MonthClose::refusals(const QString &period, const QString &operatorCode,
                                 MonthCheck &check)
{
    QStringList out;
    if (!mayClose(operatorCode))
        out << notAdministratorText();
    if (closedBefore(period))
        out << closedBeforeText(period);
    if (tooEarly(period))
        out << tooEarlyText(period);
    check = MonthCheck();
    checkIn(period, check);
    if (!check.passed())
        out << check.text();
    return out;
}

bool MonthClose::onLastDay(const QString &period)
{
    return GetServerDate(m_conn).toString(QStringLiteral("yyyyMMdd")) == lastDay(period);
}

double MonthClose::bonusRate()
{
    bool ok = false;
    const double rate = ReadSysParam(m_conn, bonusRateParam(), QString()).trimmed().toDouble(&ok);
    return ok && isValidAmount(rate) ? rate : 0.0;
}

void MonthClose::setBonusRate(const QString &text, const QString &operatorCode)
{
    if (!mayClose(operatorCode))
        throw MonthRefused(notAdministratorText());
    bool ok = false;
    const double rate = parseNumber(text, &ok) + 0.0; // "-0" is 0
    if (!ok || !isValidAmount(rate) || rate < 0)
        throw MonthRefused(bonusRateText());
    const QString value = QString::number(rate, 'g', 15);
    if (m_conn.execute(QStringLiteral("update tbSysMsg set f_csz = ? where f_csmc = ?"),
                       {value, bonusRateParam()}) == 0)
        m_conn.execute(QStringLiteral("insert into tbSysMsg (f_csmc, f_csz) values (?, ?)"),
                       {bonusRateParam(), value});
}

// ---- Checks -----------------------------------------------------------------------------

MonthCheck MonthClose::check()
{
    MonthCheck out;
    checkIn(currentPeriod(), out);
    return out;
}

void MonthClose::checkIn(const QString &period, MonthCheck &out)
{
    out.period = period;
    const QVector<const SlipKind *> kinds = SlipKind::singleKinds();

    // Unapproved slips of the period, per kind.
    for (const SlipKind *kind : kinds) {
        MonthCheck::Unapproved u{kind->caption, {}};
        for (Dataset ds = m_conn.query(QStringLiteral("select f_djhm from %1 where f_zq = ? and "
                                                      "trim(f_shrbm) = '' order by f_djhm")
                                           .arg(kind->masterTable),
                                       {period});
             !ds.eof(); ds.next())
            u.numbers << ds.asString(QStringLiteral("f_djhm"));
        if (!u.numbers.isEmpty())
            out.unapproved.append(u);
    }

    // Every totals row against what the approvals of the period's slips add, and every
    // month row against the sum of its day rows too. Compared in SQL, one statement per
    // table: the stored rows, the day rows and the recomputation as branches of one union
    // summed per folded key, answering only the keys where some amount differs at the
    // table's decimals.
    const TotalsPrecision precision = TotalsPrecision::read(m_conn);
    const QVector<SlipPart> parts = slipParts();
    QVector<MonthCheck::Difference> dayDifferences, slipDifferences;
    for (const TotalsTableInfo &t : totalsTables()) {
        const QStringList keys = rowKeys(t);
        const QStringList columns = t.movements();
        const TotalsTableInfo *day = t.isMonth() ? totalsTable(t.dayTable) : nullptr;
        const int groups = day ? 3 : 2; // stored, expected, and the day rows' sums
        QStringList branches;
        QVariantList values;
        // A row whose movements are all exactly zero cannot differ from what has none, and
        // where the slips or day rows have some, their branch brings the key: such rows
        // (the carried openings nothing moved) are left out of the sums.
        QStringList moved;
        for (const QString &c : columns)
            moved << c + QStringLiteral(" <> 0");
        const QString where = QStringLiteral("from %1 where f_zq = ? and (") +
                              moved.join(QStringLiteral(" or ")) + QLatin1Char(')');
        branches << branch(keys, groups, 0, columns, where.arg(t.name));
        values << period;
        for (const SlipPart &p : parts) {
            if (p.updater != t.updater)
                continue;
            QStringList amounts;
            bool any = false;
            for (const QString &c : columns) {
                QString expr = QStringLiteral("0");
                for (const auto &[column, e] : p.amounts)
                    if (column == c) {
                        expr = e;
                        any = true;
                    }
                amounts << expr;
            }
            if (!any)
                continue;
            branches << branch(partKeys(p, t), groups, 1, amounts, p.from);
            values << period;
        }
        if (day) {
            // Day keys are the date and the month key: the date dropped.
            branches << branch(rowKeys(*day).mid(1), groups, 2, columns, where.arg(day->name));
            values << period;
        }
        QStringList keyAliases, sums, differing;
        for (int i = 0; i < keys.size(); ++i)
            keyAliases << QStringLiteral("q%1").arg(i);
        const QString half = precision.halfUnitSql(t);
        for (int g = 0; g < groups; ++g)
            for (int i = 0; i < columns.size(); ++i)
                sums << QStringLiteral("sum(a%1_%2) as s%1_%2").arg(g).arg(i);
        for (int g = 1; g < groups; ++g)
            for (int i = 0; i < columns.size(); ++i)
                differing << QStringLiteral("abs(sum(a0_%1) - sum(a%2_%1)) >= %3")
                                 .arg(i)
                                 .arg(g)
                                 .arg(half);
        const QString sql = QStringLiteral("select %1, %2 from (%3) x group by %1 having %4 "
                                           "order by %1")
                                .arg(keyAliases.join(','), sums.join(QStringLiteral(", ")),
                                     branches.join(QStringLiteral(" union all ")),
                                     differing.join(QStringLiteral(" or ")));
        for (Dataset ds = m_conn.query(sql, values); !ds.eof(); ds.next()) {
            QStringList k;
            for (const QString &alias : keyAliases)
                k << ds.asString(alias);
            const QString key = foldKey(k);
            for (int i = 0; i < columns.size(); ++i) {
                const double stored = ds.asFloat(QStringLiteral("s0_%1").arg(i));
                const double expected = ds.asFloat(QStringLiteral("s1_%1").arg(i));
                if (!precision.isZero(t, stored - expected))
                    slipDifferences.append(
                        {t.name, key, columns.at(i), stored, expected, slipsText()});
                if (!day)
                    continue;
                const double days = ds.asFloat(QStringLiteral("s2_%1").arg(i));
                if (!precision.isZero(t, stored - days))
                    dayDifferences.append({t.name, key, columns.at(i), stored, days, dayRowsText()});
            }
        }
    }
    out.differences = dayDifferences + slipDifferences;
}

// ---- Weigh-in and settlement rows ----------------------------------------------------------

QVector<SettlementRow> MonthClose::rows()
{
    const QString period = currentPeriod();
    QVector<SettlementRow> out = rowsOf(period);
    // The current period's settlement rows are those its reopened close kept: their weigh-in
    // stands in for the books' proposal where the books are still those it was weighed
    // against; elsewhere the books are proposed again.
    QHash<QString, int> index;
    for (int i = 0; i < out.size(); ++i)
        index.insert(foldKey({out.at(i).staff, out.at(i).type}), i);
    const int decimals = TotalsPrecision::read(m_conn).weight;
    for (Dataset ds = m_conn.query(QStringLiteral("select f_ygbm, f_lxbm, f_sjzsz, f_jfje, f_jzjl, "
                                                  "f_zmzsz from tbhj_yggzmxb where f_zq = ? and "
                                                  "f_jzjl <> 0"),
                                   {period});
         !ds.eof(); ds.next()) {
        const int i = index.value(foldKey({ds.asString(QStringLiteral("f_ygbm")),
                                           ds.asString(QStringLiteral("f_lxbm"))}),
                                  -1);
        if (i < 0)
            continue;
        SettlementRow &r = out[i];
        if (!(ds.asInteger(QStringLiteral("f_jzjl")) & BooksKept) ||
            rounded(r.books(), decimals) != ds.asFloat(QStringLiteral("f_zmzsz"))) {
            r.reproposed = true;
            continue;
        }
        r.weighed = ds.asFloat(QStringLiteral("f_sjzsz"));
        r.bonus = ds.asFloat(QStringLiteral("f_jfje"));
        r.fromSettlement = true;
    }
    return out;
}

QVector<SettlementRow> MonthClose::rowsOf(const QString &period)
{
    QMap<QString, SettlementRow> rows; // folded staff/type -> row
    auto rowFor = [&](const QString &staff, const QString &type) -> SettlementRow & {
        SettlementRow &r = rows[foldKey({staff, type})];
        if (r.staff.isEmpty() && r.type.isEmpty()) {
            r.staff = staff;
            r.type = type;
        }
        return r;
    };

    for (Dataset ds = m_conn.query(QStringLiteral("select f_ygbm, f_lxbm, f_qczl, f_llzl, f_tlzl, "
                                                  "f_shzl from tbhj_staffmonthweight where f_zq = ?"),
                                   {period});
         !ds.eof(); ds.next()) {
        SettlementRow &r = rowFor(ds.asString(QStringLiteral("f_ygbm")),
                                  ds.asString(QStringLiteral("f_lxbm")));
        r.opening += ds.asFloat(QStringLiteral("f_qczl"));
        r.drawn += ds.asFloat(QStringLiteral("f_llzl"));
        r.returned += ds.asFloat(QStringLiteral("f_tlzl"));
        r.lossBooked += ds.asFloat(QStringLiteral("f_shzl"));
    }

    // Wages payable, the lines' materials summed under their type.
    for (Dataset ds = m_conn.query(
             QStringLiteral("select A.员工编码 as f_ygbm, coalesce(C.f_lxbm, '') as f_lxbm, "
                            "sum(coalesce(A.应发工资, 0)) as f_gzje, "
                            "sum(case when A.工资单价 is null then 0 else A.退料数量 end) as f_sl") +
                 StaffPayFromText() +
                 QStringLiteral(" left outer join tbda_cl C on C.f_clbm = A.材料编码 "
                                "where A.帐期 = ? group by A.员工编码, coalesce(C.f_lxbm, '')"),
             {period});
         !ds.eof(); ds.next()) {
        const double wages = ds.asFloat(QStringLiteral("f_gzje"));
        const double quantity = ds.asFloat(QStringLiteral("f_sl"));
        if (wages == 0 && quantity == 0)
            continue;
        SettlementRow &r =
            rowFor(ds.asString(QStringLiteral("f_ygbm")), ds.asString(QStringLiteral("f_lxbm")));
        r.wages += wages;
        r.rateQuantity += quantity;
    }

    // Planned loss, summed over the steps.
    for (Dataset ds = m_conn.query(
             QStringLiteral("select 员工编码 as f_ygbm, coalesce(材料类型编码, '') as f_lxbm, "
                            "sum(coalesce(计划损耗, 0)) as f_jhsh, sum(材料重量) as f_zl") +
                 StaffLossPlanFromText() +
                 QStringLiteral(" where 帐期 = ? group by 员工编码, coalesce(材料类型编码, '')"),
             {period});
         !ds.eof(); ds.next()) {
        const double planned = ds.asFloat(QStringLiteral("f_jhsh"));
        const double basis = ds.asFloat(QStringLiteral("f_zl"));
        if (planned == 0 && basis == 0)
            continue;
        SettlementRow &r =
            rowFor(ds.asString(QStringLiteral("f_ygbm")), ds.asString(QStringLiteral("f_lxbm")));
        r.planned += planned;
        r.basis += basis;
    }

    // Names as the staff and type tables give them now (types may be listed twice).
    QHash<QString, QString> staffNames, typeNames;
    for (Dataset ds = m_conn.query(QStringLiteral("select f_zybm, f_zymc from tbzyda")); !ds.eof();
         ds.next())
        staffNames.insert(ds.asString(QStringLiteral("f_zybm")).toLower(),
                          ds.asString(QStringLiteral("f_zymc")));
    for (Dataset ds = m_conn.query(QStringLiteral("select f_lxbm, f_lxmc from tbda_cllx"));
         !ds.eof(); ds.next())
        if (!typeNames.contains(ds.asString(QStringLiteral("f_lxbm")).toLower()))
            typeNames.insert(ds.asString(QStringLiteral("f_lxbm")).toLower(),
                             ds.asString(QStringLiteral("f_lxmc")));

    const double rate = bonusRate();
    QVector<SettlementRow> out;
    out.reserve(rows.size());
    for (SettlementRow &r : rows) {
        r.staffName = staffNames.value(r.staff.toLower());
        r.typeName = typeNames.value(r.type.toLower());
        r.weighed = r.books();
        r.bonus = rate == 0 ? 0.0 : -r.abovePlan() * rate;
        out.append(r);
    }
    return out;
}

// ---- Close ------------------------------------------------------------------------------

void MonthClose::close(const QString &period, const QVector<SettlementRow> &typed,
                       const QString &operatorCode)
{
    if (!mayClose(operatorCode))
        throw MonthRefused(notAdministratorText());
    for (const SettlementRow &t : typed)
        if (!isValidAmount(t.weighed))
            throw MonthRefused(
                amountText(t.staff, t.type, weighedCaption(), QString::number(t.weighed)));
        else if (!isValidAmount(t.bonus))
            throw MonthRefused(
                amountText(t.staff, t.type, bonusCaption(), QString::number(t.bonus)));
        // A weight as weighed is never below zero; only books below zero go as they are.
        else if (t.weighed < 0 && t.weighed != t.books())
            throw MonthRefused(negativeWeightText(t.staff, t.type));

    Transaction tran(m_conn);
    // Every slip write holds the period lock shared: the close waits for those under way
    // and holds off the rest, which then find their period closed.
    SlipLocks::lockPeriodExclusive(m_conn);
    if (currentPeriod() != period || period.size() != 6)
        throw MonthRefused(periodMovedText());
    MonthCheck check;
    if (const QStringList refused = refusals(period, operatorCode, check); !refused.isEmpty())
        throw MonthRefused(refused.join(QLatin1Char('\n')));

    QHash<QString, const SettlementRow *> typedRows;
    for (const SettlementRow &t : typed)
        typedRows.insert(foldKey({t.staff, t.type}), &t);
    const int weightDecimals = TotalsPrecision::read(m_conn).weight;
    QVector<SettlementRow> rows = rowsOf(period);
    for (SettlementRow &r : rows) {
        if (const SettlementRow *t = typedRows.value(foldKey({r.staff, r.type}))) {
            r.weighed = t->weighed;
            r.bonus = t->bonus;
        }
        // Figures within bounds may still make a loss or pay that is not.
        if (!isValidAmount(r.actualLoss()))
            throw MonthRefused(
                amountText(r.staff, r.type, weighedCaption(), QString::number(r.weighed)));
        if (!isValidAmount(r.paid()))
            throw MonthRefused(
                amountText(r.staff, r.type, bonusCaption(), QString::number(r.bonus)));
        r.weighed = rounded(r.weighed, weightDecimals);
        r.bonus = rounded(r.bonus, MoneyDecimals);
    }

    // The actual loss into the staff weight totals, dated the last day of the period. What
    // the booking adds (the day row of the last day, the month row) is recorded with the
    // settlement, so that reopening removes those rows and no others.
    const QString date = lastDay(period);
    auto keysOf = [this](const QString &sql, const QVariantList &values) {
        QSet<QString> out;
        for (Dataset ds = m_conn.query(sql, values); !ds.eof(); ds.next())
            out.insert(foldKey({ds.asString(QStringLiteral("f_ygbm")),
                                ds.asString(QStringLiteral("f_lxbm"))}));
        return out;
    };
    const QSet<QString> monthRows = keysOf(
        QStringLiteral("select f_ygbm, f_lxbm from tbhj_staffmonthweight where f_zq = ?"), {period});
    const QSet<QString> dayRows =
        keysOf(QStringLiteral("select f_ygbm, f_lxbm from tbhj_staffdayweight where f_zq = ? and "
                              "f_zdrq = ?"),
               {period, date});
    TotalsChanges loss;
    QVector<int> booked;
    booked.reserve(rows.size());
    for (const SettlementRow &r : rows) {
        int record = WeighInKept | BooksKept;
        if (const double actual = bookedLoss(r); actual != 0) {
            loss.addStaffWeight(r.staff, date, r.type, TotalKinds::Loss, actual);
            const QString key = foldKey({r.staff, r.type});
            if (!dayRows.contains(key))
                record |= DayRowAdded;
            if (!monthRows.contains(key))
                record |= MonthRowAdded;
        }
        booked.append(record);
    }
    QString error;
    if (loss.applyInPeriod(m_conn, period, &error, TotalsSending::Batched) != 1)
        throw DbError(error);

    writeSettlement(period, rows, booked);
    const QString next = nextPeriod(period);
    carry(period, next);
    setCurrentPeriod(next);
    WriteWorkLog(m_conn, operatorCode, moduleText(),
                 QStringLiteral("结转帐期%1，当前帐期改为%2").arg(period, next));
    tran.commit();
}

void MonthClose::writeSettlement(const QString &period, const QVector<SettlementRow> &rows,
                                 const QVector<int> &booked)
{
    m_conn.execute(QStringLiteral("delete from tbhj_yggzmxb where f_zq = ?"), {period});
    m_conn.execute(QStringLiteral("delete from tbhj_yggzhjb where f_zq = ?"), {period});

    // Per staff member the sums over the types; in the order of the rows.
    struct Sums
    {
        QString staff;
        double wages = 0, books = 0, weighed = 0, actual = 0, planned = 0, bonus = 0;
    };
    QMap<QString, Sums> staff;
    QStringList details;
    QVariantList detailValues;
    auto flush = [&](const QString &table, const QString &columns, QStringList &tuples,
                     QVariantList &values) {
        if (tuples.isEmpty())
            return;
        m_conn.execute(QStringLiteral("insert into %1 (%2) values %3")
                           .arg(table, columns, tuples.join(QLatin1Char(','))),
                       values);
        tuples.clear();
        values.clear();
    };
    const QString detailColumns = QStringLiteral("f_zq,f_ygbm,f_lxbm,f_tlzl,f_hgzl,f_gzdj,f_gzje,"
                                                 "f_jhshl,f_jhsh,f_sjzsz,f_jfje,f_jzjl,f_zmzsz");
    const QString tuple13 = QLatin1Char('(') + Connection::placeholders(13) + QLatin1Char(')');
    // Each amount at the decimals it is shown with, and the staff member's sums of those, so
    // that the settlement reads as the sum of its details. The two rates stay as reckoned.
    const int decimals = TotalsPrecision::read(m_conn).weight;
    auto weight = [decimals](double v) { return rounded(v, decimals); };
    auto money = [](double v) { return rounded(v, MoneyDecimals); };
    for (int i = 0; i < rows.size(); ++i) {
        const SettlementRow &r = rows.at(i);
        const double wages = money(r.wages), books = weight(r.books()), weighed = weight(r.weighed),
                     actual = weight(bookedLoss(r)), planned = weight(r.planned),
                     bonus = money(r.bonus);
        details << tuple13;
        detailValues << period << r.staff << r.type << weight(r.returned) << weight(r.basis)
                     << r.pieceRate() << wages << r.plannedRate() << planned << weighed << bonus
                     << booked.value(i, WeighInKept) << books;
        if (details.size() == Connection::MaxRowsPerStatement)
            flush(QStringLiteral("tbhj_yggzmxb"), detailColumns, details, detailValues);
        Sums &s = staff[r.staff.toLower()];
        if (s.staff.isEmpty())
            s.staff = r.staff;
        s.wages += wages;
        s.books += books;
        s.weighed += weighed;
        s.actual += actual;
        s.planned += planned;
        s.bonus += bonus;
    }
    flush(QStringLiteral("tbhj_yggzmxb"), detailColumns, details, detailValues);

    const QString totalColumns =
        QStringLiteral("f_zq,f_ygbm,f_gzje,f_zmzsz,f_sjzsz,f_sjsh,f_jhsh,f_ch,f_jfje,f_sjgz");
    const QString tuple10 = QLatin1Char('(') + Connection::placeholders(10) + QLatin1Char(')');
    QStringList totals;
    QVariantList totalValues;
    for (const Sums &s : staff) {
        totals << tuple10;
        totalValues << period << s.staff << money(s.wages) << weight(s.books)
                    << weight(s.weighed) << weight(s.actual) << weight(s.planned)
                    << weight(s.actual - s.planned) << money(s.bonus) << money(s.wages + s.bonus);
        if (totals.size() == Connection::MaxRowsPerStatement)
            flush(QStringLiteral("tbhj_yggzhjb"), totalColumns, totals, totalValues);
    }
    flush(QStringLiteral("tbhj_yggzhjb"), totalColumns, totals, totalValues);
}

QStringList MonthClose::carryStatements(const TotalsPrecision &precision)
{
    // Each month row with a closing balance (not zero at the table's decimals) becomes the
    // next period's opening, added to any opening there; movements start at zero. One
    // statement per table, from the table's own closing rule; a weighed row's closing is its
    // weigh-in.
    QStringList out;
    const QString p = QStringLiteral("P");
    for (const TotalsTableInfo &t : totalsTables()) {
        if (!t.isMonth())
            continue;
        QStringList keys, zeros;
        for (const QString &k : rowKeys(t))
            keys << p + QLatin1Char('.') + k;
        for (int i = 1; i < t.amounts.size(); ++i)
            zeros << QStringLiteral("0");
        out << QStringLiteral("insert into %1 (%2,%3) select ?,%4,%5,%6 from %1 P "
                              "where P.f_zq = ? and abs(%5) >= %8 "
                              "on conflict (%2) do update set %7 = %1.%7 + excluded.%7")
                   .arg(t.name, t.keys.join(','), t.amounts.join(','), keys.join(','),
                        carriedExpr(t, p), zeros.join(','), t.opening(), precision.halfUnitSql(t));
    }
    return out;
}

void MonthClose::carry(const QString &period, const QString &next)
{
    for (const QString &sql : carryStatements(TotalsPrecision::read(m_conn)))
        m_conn.execute(sql, {next, period});
}

void MonthClose::setCurrentPeriod(const QString &period)
{
    m_conn.execute(QStringLiteral("update tbSysMsg set f_csz = ? where f_csmc = ?"),
                   {period, ParamPeriod});
}

// ---- Reopen -----------------------------------------------------------------------------

QString MonthClose::reopenablePeriod()
{
    const QString current = currentPeriod();
    const QString first = ReadSysParam(m_conn, QStringLiteral("JB_QYNY"), QString());
    if (current.size() != 6 || current <= first)
        throw MonthRefused(nothingToReopenText());
    return previousPeriod(current);
}

void MonthClose::reopen(const QString &operatorCode)
{
    if (!mayClose(operatorCode))
        throw MonthRefused(notAdministratorText());
    Transaction tran(m_conn);
    SlipLocks::lockPeriodExclusive(m_conn);
    const QString closed = reopenablePeriod();
    const QString current = currentPeriod();

    // Slips of the current period, approved or not, belong to it: nothing to reopen under.
    for (const SlipKind *kind : SlipKind::singleKinds())
        if (m_conn
                .scalar(QStringLiteral("select count(*) from %1 where f_zq = ?").arg(kind->masterTable),
                        {current})
                .toInt() > 0)
            throw MonthRefused(nextHasSlipsText(current));

    // The current period holds nothing but the carried openings: no day row, no movement,
    // each opening exactly the closing carried. Compared in SQL, one statement per table.
    const TotalsPrecision precision = TotalsPrecision::read(m_conn);
    for (const TotalsTableInfo &t : totalsTables()) {
        if (!t.isMonth()) {
            if (!m_conn.query(QStringLiteral("select 1 from %1 where f_zq = ? limit 1").arg(t.name),
                              {current})
                     .eof())
                throw MonthRefused(nextHasMovementText(current));
            continue;
        }
        Dataset ds = m_conn.query(carriedDifferenceSql(t, precision),
                                  {closed, current, current, closed});
        if (!ds.eof())
            throw MonthRefused(ds.asInteger(QStringLiteral("moved")) != 0
                                   ? nextHasMovementText(current)
                                   : nextOpeningsChangedText(current));
    }

    for (const TotalsTableInfo &t : totalsTables())
        if (t.isMonth())
            m_conn.execute(QStringLiteral("delete from %1 where f_zq = ?").arg(t.name), {current});
    // A weigh-in the current period kept from a reopen of its own ends with the period.
    m_conn.execute(QStringLiteral("delete from tbhj_yggzmxb where f_zq = ?"), {current});

    // The booked loss taken back as the totals add it: each month row's loss subtracted from
    // the day row of the last day (made when missing) and from the month row.
    const QString date = lastDay(closed);
    m_conn.execute(QStringLiteral("insert into tbhj_staffdayweight (f_zq, f_zdrq, f_ygbm, f_lxbm, "
                                  "f_llzl, f_tlzl, f_shzl) select f_zq, ?, f_ygbm, f_lxbm, 0, 0, "
                                  "-f_shzl from tbhj_staffmonthweight where f_zq = ? and "
                                  "f_shzl <> 0 on conflict (f_zq, f_zdrq, f_ygbm, f_lxbm) do "
                                  "update set f_shzl = tbhj_staffdayweight.f_shzl + "
                                  "excluded.f_shzl"),
                   {date, closed});
    m_conn.execute(QStringLiteral("update tbhj_staffmonthweight set f_shzl = 0 where f_zq = ? and "
                                  "f_shzl <> 0"),
                   {closed});
    // The rows the booking added, zero again, go; rows that were there before the close stay,
    // all-zero ones included. A settlement of an earlier build recorded nothing: nothing goes.
    const QString added = QStringLiteral(
        " and exists (select 1 from tbhj_yggzmxb M where M.f_zq = %1.f_zq and "
        "M.f_ygbm = %1.f_ygbm and M.f_lxbm = %1.f_lxbm and M.f_jzjl in (%2))");
    m_conn.execute(QStringLiteral("delete from tbhj_staffdayweight where f_zq = ? and f_zdrq = ? "
                                  "and f_llzl = 0 and f_tlzl = 0 and f_shzl = 0") +
                       added.arg(QStringLiteral("tbhj_staffdayweight"),
                                 recordsWith(DayRowAdded)),
                   {closed, date});
    m_conn.execute(QStringLiteral("delete from tbhj_staffmonthweight where f_zq = ? and "
                                  "f_qczl = 0 and f_llzl = 0 and f_tlzl = 0 and f_shzl = 0") +
                       added.arg(QStringLiteral("tbhj_staffmonthweight"),
                                 recordsWith(MonthRowAdded)),
                   {closed});

    // The settlement goes; each row's weigh-in stays for the next close to propose, out of
    // the settlement query's sight (it has no totals row), booking nothing any more.
    m_conn.execute(QStringLiteral("delete from tbhj_yggzhjb where f_zq = ?"), {closed});
    m_conn.execute(QStringLiteral("delete from tbhj_yggzmxb where f_zq = ? and f_jzjl = 0"),
                   {closed});
    m_conn.execute(QStringLiteral("update tbhj_yggzmxb set f_jzjl = case when f_jzjl in (%1) "
                                  "then %2 else %3 end where f_zq = ?")
                       .arg(recordsWith(BooksKept))
                       .arg(int(WeighInKept | BooksKept))
                       .arg(int(WeighInKept)),
                   {closed});
    refuseUnclosable(closed);
    setCurrentPeriod(closed);
    WriteWorkLog(m_conn, operatorCode, moduleText(),
                 QStringLiteral("反结转帐期%1，当前帐期改为%1").arg(closed));
    tran.commit();
}

void MonthClose::refuseUnclosable(const QString &period)
{
    // The slip lines keep no type: a material's type changed since the close shows only as
    // the period's weight totals disagreeing with its slips, which would keep it from
    // closing again. Those totals name the types.
    MonthCheck check;
    checkIn(period, check);
    if (check.passed())
        return;
    QHash<QString, QString> typeCodes; // folded -> as the type table writes it
    for (Dataset ds = m_conn.query(QStringLiteral("select f_lxbm from tbda_cllx")); !ds.eof();
         ds.next())
        typeCodes.insert(ds.asString(QStringLiteral("f_lxbm")).toLower(),
                         ds.asString(QStringLiteral("f_lxbm")));
    QStringList types;
    for (const MonthCheck::Difference &d : std::as_const(check.differences)) {
        const TotalsTableInfo *t = totalsTable(d.table);
        if (!t || !t->weights)
            continue;
        const QString type = d.key.section(QLatin1Char('/'), -1);
        const QString code = typeCodes.value(type, type);
        if (!types.contains(code))
            types << code;
    }
    std::sort(types.begin(), types.end());
    throw MonthRefused(reopenUnclosableText(period, int(check.differences.size()), types));
}

// ---- Backup -----------------------------------------------------------------------------

QString MonthClose::backup()
{
    if (!Connection::isEmbedded(m_conn.config().ServerName))
        return QString();
    const QFileInfo file(Connection::sqliteFilePath(m_conn.config()));
    QDir folder = file.absoluteDir();
    const QString name = QStringLiteral("备份");
    const QString backupFolder = folder.filePath(name);
    // A plain file of that name takes the folder's place: no copy can go there.
    if (!QFileInfo(backupFolder).isDir() && !OwnerOnly::makeFolder(backupFolder)) {
        const QString shown = QDir::toNativeSeparators(backupFolder);
        throw DbError(backupFolderText(shown, QFileInfo::exists(backupFolder)
                                                  ? FolderText::notFolder(shown)
                                                  : FolderWriteProblem(folder.path())));
    }
    // Each copy under a name of its own: a second close of the period (after a reopen)
    // keeps the first one's copy.
    const QString stem = folder.filePath(name + QLatin1Char('/') + file.completeBaseName() +
                                         QLatin1Char('_') + currentPeriod());
    QString target = stem + QStringLiteral(".db");
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = stem + QStringLiteral("_%1.db").arg(n);
    BackupSqliteFile(file.absoluteFilePath(), target);
    return target;
}
