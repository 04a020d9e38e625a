#include "MonthClose.h"

#include "NumberFormat.h"
#include "PubUnitModule.h"
#include "SlipBook.h"
#include "SlipKind.h"
#include "SlipLocks.h"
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

// Whether a stored amount differs from what it should be, beyond the rounding of a sum
// taken in another order.
bool differs(double stored, double expected)
{
    const double scale = std::max({1.0, std::fabs(stored), std::fabs(expected)});
    return std::fabs(stored - expected) > 1e-9 * scale;
}

// What a close records of each settlement row (f_jzjl of the details): the weigh-in is kept,
// and which staff weight rows the loss booking added.
enum Booked
{
    WeighInKept = 1,
    DayRowAdded = 2,
    MonthRowAdded = 4
};

// The records that carry `flag`, as a list for "in (...)".
QString recordsWith(int flag)
{
    QStringList out;
    for (int v = 0; v < 8; ++v)
        if ((v & WeighInKept) && (v & flag))
            out << QString::number(v);
    return out.join(QLatin1Char(','));
}

bool isOpening(const QString &column)
{
    return column == QLatin1String("f_qcsl") || column == QLatin1String("f_qczl");
}

// The closing balance of a month row: opening plus what came in less what went out.
QString closingExpr(const QString &table)
{
    if (table == QLatin1String("tbhj_staffmonthcount"))
        return QStringLiteral("(f_qcsl + f_llsl - f_tlsl)");
    if (table == QLatin1String("tbhj_staffmonthweight"))
        return QStringLiteral("(f_qczl + f_llzl - f_tlzl - f_shzl)");
    if (table == QLatin1String("tbhj_matmonthcount"))
        return QStringLiteral("(f_qcsl + f_rksl + f_jgccsl + f_tlsl - f_jgtrsl - f_llsl)");
    return QStringLiteral("(f_qczl + f_rkzl + f_jgcczl + f_tlzl - f_jgtrzl - f_llzl)");
}

const TotalsTableInfo &tableInfo(const QString &name)
{
    for (const TotalsTableInfo &t : totalsTables())
        if (t.name == name)
            return t;
    return totalsTables().first();
}

bool isMonthTable(const TotalsTableInfo &t)
{
    return !t.keys.contains(QLatin1String("f_zdrq"));
}

// Key columns after the period.
QStringList rowKeys(const TotalsTableInfo &t)
{
    return t.keys.mid(1);
}

// The amounts of every row of a table in a period: folded key -> column -> amount.
using TableAmounts = QMap<QString, QHash<QString, double>>;

TableAmounts storedAmounts(Connection &conn, const TotalsTableInfo &t, const QString &period)
{
    TableAmounts out;
    const QStringList keys = rowKeys(t);
    Dataset ds = conn.query(QStringLiteral("select %1,%2 from %3 where f_zq = ?")
                                .arg(keys.join(','), t.amounts.join(','), t.name),
                            {period});
    for (; !ds.eof(); ds.next()) {
        QStringList k;
        for (const QString &c : keys)
            k << ds.asString(c);
        QHash<QString, double> &row = out[foldKey(k)];
        for (const QString &c : t.amounts)
            row[c] += ds.asFloat(c);
    }
    return out;
}

// Compares the movement columns of two sets of rows; a row missing on one side is zeros.
void compare(const QString &table, const QStringList &columns, const TableAmounts &stored,
             const TableAmounts &expected, const QString &against,
             QVector<MonthCheck::Difference> &out)
{
    QStringList keys = stored.keys() + expected.keys();
    keys.removeDuplicates();
    std::sort(keys.begin(), keys.end());
    for (const QString &key : keys) {
        const QHash<QString, double> s = stored.value(key), e = expected.value(key);
        for (const QString &c : columns) {
            if (isOpening(c))
                continue;
            if (differs(s.value(c), e.value(c)))
                out.append({table, key, c, s.value(c), e.value(c), against});
        }
    }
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

QString MonthClose::amountText(const QString &staff, const QString &type)
{
    return QStringLiteral("员工%1材料类型%2的实称重量或奖罚金额无效：必须是绝对值小于1000000000000的数！")
        .arg(staff, type);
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

QString MonthClose::backupFolderText(const QString &path)
{
    return QStringLiteral("无法建立备份文件夹 %1").arg(path);
}

QString MonthClose::dayRowsText()
{
    return QStringLiteral("日合计");
}

QString MonthClose::slipsText()
{
    return QStringLiteral("已审核单据");
}

QString MonthClose::bonusRateParam()
{
    return QStringLiteral("JB_JFDJ");
}

QString MonthCheck::text() const
{
    if (!unapproved.isEmpty()) {
        QStringList lines{MonthClose::unapprovedText()};
        for (const Unapproved &u : unapproved)
            lines << QStringLiteral("%1 %2张：%3")
                         .arg(u.kind)
                         .arg(u.numbers.size())
                         .arg(u.numbers.join(QStringLiteral("，")));
        return lines.join(QLatin1Char('\n'));
    }
    if (!differences.isEmpty())
        return MonthClose::differencesText(int(differences.size()));
    return QString();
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

void MonthClose::refuseEarlyClose(const QString &period)
{
    if (GetServerDate(m_conn).toString(QStringLiteral("yyyyMMdd")) < lastDay(period))
        throw MonthRefused(tooEarlyText(period));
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

    // The totals as the approvals of the period's slips made them, through each kind's rule.
    SlipTotals recomputed;
    for (const SlipKind *kind : kinds)
        SlipBook(m_conn, *kind).approvedTotals(period, recomputed);
    QHash<QString, TableAmounts> expected;
    for (const TotalsChanges *list : {&recomputed.materialQty, &recomputed.staffQty,
                                      &recomputed.materialWeight, &recomputed.staffWeight}) {
        for (const TotalsChanges::RowAmount &r : list->rowAmounts(period)) {
            QStringList k;
            for (int i = 1; i < r.key.size(); ++i)
                k << r.key.at(i).toString();
            QHash<QString, double> &row = expected[r.table][foldKey(k)];
            if (!r.column.isEmpty())
                row[r.column] += r.amount;
        }
    }

    QHash<QString, TableAmounts> stored;
    for (const TotalsTableInfo &t : totalsTables())
        stored.insert(t.name, storedAmounts(m_conn, t, period));

    // Month rows against the sums of their day rows.
    for (const TotalsTableInfo &day : totalsTables()) {
        if (isMonthTable(day))
            continue;
        const QString monthName = QString(day.name).replace(QLatin1String("day"), QLatin1String("month"));
        const TotalsTableInfo &month = tableInfo(monthName);
        TableAmounts sums;
        const TableAmounts &days = stored.value(day.name);
        // Day keys are the date and the month key: drop the date.
        for (auto it = days.cbegin(); it != days.cend(); ++it) {
            const QString key = it.key().section(QLatin1Char('/'), 1);
            QHash<QString, double> &row = sums[key];
            for (auto c = it->cbegin(); c != it->cend(); ++c)
                row[c.key()] += c.value();
        }
        compare(month.name, month.amounts, stored.value(month.name), sums, dayRowsText(),
                out.differences);
    }
    // Every row against the recomputation.
    for (const TotalsTableInfo &t : totalsTables())
        compare(t.name, t.amounts, stored.value(t.name), expected.value(t.name), slipsText(),
                out.differences);
}

// ---- Weigh-in and settlement rows ----------------------------------------------------------

QVector<SettlementRow> MonthClose::rows()
{
    const QString period = currentPeriod();
    QVector<SettlementRow> out = rowsOf(period);
    // The current period's settlement rows are those its reopened close kept: their weigh-in
    // stands in for the books' proposal.
    QHash<QString, int> index;
    for (int i = 0; i < out.size(); ++i)
        index.insert(foldKey({out.at(i).staff, out.at(i).type}), i);
    for (Dataset ds = m_conn.query(QStringLiteral("select f_ygbm, f_lxbm, f_sjzsz, f_jfje from "
                                                  "tbhj_yggzmxb where f_zq = ? and f_jzjl <> 0"),
                                   {period});
         !ds.eof(); ds.next()) {
        const int i = index.value(foldKey({ds.asString(QStringLiteral("f_ygbm")),
                                           ds.asString(QStringLiteral("f_lxbm"))}),
                                  -1);
        if (i < 0)
            continue;
        SettlementRow &r = out[i];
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
        if (!isValidAmount(t.weighed) || !isValidAmount(t.bonus))
            throw MonthRefused(amountText(t.staff, t.type));

    Transaction tran(m_conn);
    // Every slip write holds the period lock shared: the close waits for those under way
    // and holds off the rest, which then find their period closed.
    SlipLocks::lockPeriodExclusive(m_conn);
    if (currentPeriod() != period || period.size() != 6)
        throw MonthRefused(periodMovedText());
    refuseEarlyClose(period);
    MonthCheck check;
    checkIn(period, check);
    if (!check.passed())
        throw MonthRefused(check.text());

    QHash<QString, const SettlementRow *> typedRows;
    for (const SettlementRow &t : typed)
        typedRows.insert(foldKey({t.staff, t.type}), &t);
    QVector<SettlementRow> rows = rowsOf(period);
    for (SettlementRow &r : rows) {
        if (const SettlementRow *t = typedRows.value(foldKey({r.staff, r.type}))) {
            r.weighed = t->weighed;
            r.bonus = t->bonus;
        }
        if (!isValidAmount(r.actualLoss()) || !isValidAmount(r.paid()))
            throw MonthRefused(amountText(r.staff, r.type));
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
        int record = WeighInKept;
        if (r.actualLoss() != 0) {
            loss.addStaffWeight(r.staff, date, r.type, TotalKinds::Loss, r.actualLoss());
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
        double wages = 0, books = 0, weighed = 0, actual = 0, planned = 0, above = 0, bonus = 0,
               paid = 0;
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
    const QString detailColumns = QStringLiteral(
        "f_zq,f_ygbm,f_lxbm,f_tlzl,f_hgzl,f_gzdj,f_gzje,f_jhshl,f_jhsh,f_sjzsz,f_jfje,f_jzjl");
    const QString tuple12 = QLatin1Char('(') + Connection::placeholders(12) + QLatin1Char(')');
    for (int i = 0; i < rows.size(); ++i) {
        const SettlementRow &r = rows.at(i);
        details << tuple12;
        detailValues << period << r.staff << r.type << r.returned << r.basis << r.pieceRate()
                     << r.wages << r.plannedRate() << r.planned << r.weighed << r.bonus
                     << booked.value(i, WeighInKept);
        if (details.size() == Connection::MaxRowsPerStatement)
            flush(QStringLiteral("tbhj_yggzmxb"), detailColumns, details, detailValues);
        Sums &s = staff[r.staff.toLower()];
        if (s.staff.isEmpty())
            s.staff = r.staff;
        s.wages += r.wages;
        s.books += r.books();
        s.weighed += r.weighed;
        s.actual += r.actualLoss();
        s.planned += r.planned;
        s.above += r.abovePlan();
        s.bonus += r.bonus;
        s.paid += r.paid();
    }
    flush(QStringLiteral("tbhj_yggzmxb"), detailColumns, details, detailValues);

    const QString totalColumns =
        QStringLiteral("f_zq,f_ygbm,f_gzje,f_zmzsz,f_sjzsz,f_sjsh,f_jhsh,f_ch,f_jfje,f_sjgz");
    const QString tuple10 = QLatin1Char('(') + Connection::placeholders(10) + QLatin1Char(')');
    QStringList totals;
    QVariantList totalValues;
    for (const Sums &s : staff) {
        totals << tuple10;
        totalValues << period << s.staff << s.wages << s.books << s.weighed << s.actual
                    << s.planned << s.above << s.bonus << s.paid;
        if (totals.size() == Connection::MaxRowsPerStatement)
            flush(QStringLiteral("tbhj_yggzhjb"), totalColumns, totals, totalValues);
    }
    flush(QStringLiteral("tbhj_yggzhjb"), totalColumns, totals, totalValues);
}

QStringList MonthClose::carryStatements()
{
    // Each month row with a closing balance becomes the next period's opening, added to
    // any opening there; movements start at zero. One statement per table.
    QStringList out;
    for (const TotalsTableInfo &t : totalsTables()) {
        if (!isMonthTable(t))
            continue;
        const QString opening = t.amounts.first(); // f_qcsl or f_qczl
        QStringList zeros;
        for (int i = 1; i < t.amounts.size(); ++i)
            zeros << QStringLiteral("0");
        out << QStringLiteral("insert into %1 (%2,%3) select ?,%4,%5,%6 from %1 "
                              "where f_zq = ? and %5 <> 0 "
                              "on conflict (%2) do update set %7 = %1.%7 + excluded.%7")
                   .arg(t.name, t.keys.join(','), t.amounts.join(','), rowKeys(t).join(','),
                        closingExpr(t.name), zeros.join(','), opening);
    }
    return out;
}

void MonthClose::carry(const QString &period, const QString &next)
{
    for (const QString &sql : carryStatements())
        m_conn.execute(sql, {next, period});
}

void MonthClose::setCurrentPeriod(const QString &period)
{
    m_conn.execute(QStringLiteral("update tbSysMsg set f_csz = ? where f_csmc = ?"),
                   {period, ParamPeriod});
}

// ---- Reopen -----------------------------------------------------------------------------

void MonthClose::reopen(const QString &operatorCode)
{
    if (!mayClose(operatorCode))
        throw MonthRefused(notAdministratorText());
    Transaction tran(m_conn);
    SlipLocks::lockPeriodExclusive(m_conn);
    const QString current = currentPeriod();
    const QString first = ReadSysParam(m_conn, QStringLiteral("JB_QYNY"), QString());
    if (current.size() != 6 || current <= first)
        throw MonthRefused(nothingToReopenText());
    const QString closed = previousPeriod(current);

    // Slips of the current period, approved or not, belong to it: nothing to reopen under.
    for (const SlipKind *kind : SlipKind::singleKinds())
        if (m_conn
                .scalar(QStringLiteral("select count(*) from %1 where f_zq = ?").arg(kind->masterTable),
                        {current})
                .toInt() > 0)
            throw MonthRefused(nextHasSlipsText(current));

    for (const TotalsTableInfo &t : totalsTables()) {
        const TableAmounts now = storedAmounts(m_conn, t, current);
        if (!isMonthTable(t)) {
            if (!now.isEmpty())
                throw MonthRefused(nextHasMovementText(current));
            continue;
        }
        // Movement columns all zero, openings exactly the carried closings.
        for (const auto &row : now)
            for (const QString &c : t.amounts)
                if (!isOpening(c) && row.value(c) != 0)
                    throw MonthRefused(nextHasMovementText(current));
        TableAmounts carried;
        const QStringList keys = rowKeys(t);
        for (Dataset ds = m_conn.query(QStringLiteral("select %1, %2 as f_qm from %3 where f_zq = ? "
                                                      "and %2 <> 0")
                                           .arg(keys.join(','), closingExpr(t.name), t.name),
                                       {closed});
             !ds.eof(); ds.next()) {
            QStringList k;
            for (const QString &c : keys)
                k << ds.asString(c);
            carried[foldKey(k)][t.amounts.first()] += ds.asFloat(QStringLiteral("f_qm"));
        }
        QStringList all = now.keys() + carried.keys();
        all.removeDuplicates();
        for (const QString &k : all)
            if (now.value(k).value(t.amounts.first()) != carried.value(k).value(t.amounts.first()))
                throw MonthRefused(nextOpeningsChangedText(current));
    }

    for (const TotalsTableInfo &t : totalsTables())
        if (isMonthTable(t))
            m_conn.execute(QStringLiteral("delete from %1 where f_zq = ?").arg(t.name), {current});
    // A weigh-in the current period kept from a reopen of its own ends with the period.
    m_conn.execute(QStringLiteral("delete from tbhj_yggzmxb where f_zq = ?"), {current});

    // The booked loss taken back through the totals' own path; the day rows the booking
    // made, zero again, go with it.
    TotalsChanges loss;
    const QString date = lastDay(closed);
    for (Dataset ds = m_conn.query(QStringLiteral("select f_ygbm, f_lxbm, f_shzl from "
                                                  "tbhj_staffmonthweight where f_zq = ? and "
                                                  "f_shzl <> 0"),
                                   {closed});
         !ds.eof(); ds.next())
        loss.addStaffWeight(ds.asString(QStringLiteral("f_ygbm")), date,
                            ds.asString(QStringLiteral("f_lxbm")), TotalKinds::Loss,
                            -ds.asFloat(QStringLiteral("f_shzl")));
    QString error;
    if (loss.applyInPeriod(m_conn, closed, &error, TotalsSending::Batched) != 1)
        throw DbError(error);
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
    m_conn.execute(QStringLiteral("update tbhj_yggzmxb set f_jzjl = ? where f_zq = ?"),
                   {int(WeighInKept), closed});
    setCurrentPeriod(closed);
    WriteWorkLog(m_conn, operatorCode, moduleText(),
                 QStringLiteral("反结转帐期%1，当前帐期改为%1").arg(closed));
    tran.commit();
}

// ---- Backup -----------------------------------------------------------------------------

QString MonthClose::backup()
{
    if (!Connection::isEmbedded(m_conn.config().ServerName))
        return QString();
    const QFileInfo file(Connection::sqliteFilePath(m_conn.config()));
    QDir folder = file.absoluteDir();
    const QString name = QStringLiteral("备份");
    // A plain file of that name takes the folder's place: no copy can go there.
    if (!QFileInfo(folder.filePath(name)).isDir() && !folder.mkdir(name))
        throw DbError(backupFolderText(folder.filePath(name)));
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
