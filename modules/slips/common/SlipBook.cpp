#include "SlipBook.h"

#include "NumberFormat.h"
#include "PubUnitModule.h"
#include "SlipLocks.h"
#include "Totals.h"

#include <QStringList>
#include <algorithm>

namespace {

QString joinPlaceholders(int n)
{
    QStringList marks;
    for (int i = 0; i < n; ++i)
        marks << QStringLiteral("?");
    return marks.join(',');
}

} // namespace

SlipBook::SlipBook(Connection &conn, const SlipKind &kind) : m_conn(conn), m_kind(kind) {}

QString SlipBook::noLinesText()
{
    return QStringLiteral("没有可保存的行！");
}

QString SlipBook::periodMismatchText()
{
    return QStringLiteral("当前系统日期与帐务日期不符！");
}

QString SlipBook::lineAmountText(int line)
{
    return QStringLiteral("第%1行的材料数量无效：必须是绝对值小于1000000000000的数！").arg(line);
}

QString SlipBook::weightAmountText()
{
    return QStringLiteral("材料重量无效：必须是绝对值小于1000000000000的数！");
}

QString SlipBook::saveRefusedText()
{
    return QStringLiteral("系统错误，该单据已经被网络用户删除或审核，无法保存！");
}

QString SlipBook::headRefusedText()
{
    return QStringLiteral("单据前段设置错误！");
}

QString SlipBook::numberingRefusedText()
{
    return QStringLiteral("无法生成新的单据号，单据没有保存！");
}

QString SlipBook::withdrawRefusedText()
{
    return QStringLiteral("系统错误，该单据已经被网络用户删除或取消审核，无法取消审核！");
}

QString SlipBook::deleteRefusedText()
{
    return QStringLiteral("系统错误，该单据已经被网络用户删除或审核，无法删除！");
}

QString SlipBook::currentPeriod()
{
    return ReadSysParam(m_conn, QStringLiteral("jb_dqny"), QString());
}

// ---- Numbering, loading, browsing ------------------------------------------------------

QString SlipBook::numberHead()
{
    return ReadSysParam(m_conn, QStringLiteral("Jb_kpdh"), QString()) + currentPeriod().right(4);
}

std::optional<QString> SlipBook::nextNumber(const QString &head)
{
    // Only well-formed numbers of the head count: the head, "-" and a seven-digit serial.
    // A hand-edited or foreign number of the same head is passed over, from the highest
    // down, until a well-formed one is found.
    const QString sql = QStringLiteral("select coalesce(max(f_djhm), '') as MaxDjh from %1 "
                                       "where substr(f_djhm, 1, 8) = ? and length(f_djhm) = 15 "
                                       "and f_djhm %2 ?")
                            .arg(m_kind.masterTable);
    QString bound = head + QStringLiteral("-9999999");
    QString comparison = QStringLiteral("<=");
    for (;;) {
        const QString highest = m_conn.scalar(sql.arg(comparison), {head + '-', bound}).toString();
        if (highest.isEmpty())
            return head + QStringLiteral("-0000001");
        const QString serial = highest.mid(8);
        const bool digits = std::all_of(serial.cbegin(), serial.cend(), [](QChar ch) {
            return ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
        });
        if (digits) {
            const qint64 n = serial.toLongLong();
            if (n >= 9999999)
                return std::nullopt; // the serial would no longer fit the number
            return head + '-' + QStringLiteral("%1").arg(n + 1, 7, 10, QLatin1Char('0'));
        }
        bound = highest;
        comparison = QStringLiteral("<");
    }
}

std::optional<Slip> SlipBook::load(const QString &number)
{
    Dataset m = m_conn.query(
        QStringLiteral("select * from %1 where f_djhm = ?").arg(m_kind.masterTable), {number});
    if (m.eof())
        return std::nullopt;
    Slip slip;
    slip.number = m.asString(QStringLiteral("f_djhm"));
    slip.date = m.asString(m_kind.dateColumn);
    if (!m_kind.timeColumn.isEmpty())
        slip.time = m.asString(m_kind.timeColumn);
    slip.staffCode = m.asString(QStringLiteral("f_jsrbm"));
    slip.staffName = m.asString(QStringLiteral("f_jsrmc"));
    if (!m_kind.weightColumn.isEmpty())
        slip.weight = m.asFloat(m_kind.weightColumn);
    slip.remark = m.asString(m_kind.remarkColumn);
    slip.makerCode = m.asString(QStringLiteral("f_zdrbm"));
    slip.makerName = m.asString(QStringLiteral("f_zdrmc"));
    slip.checkerCode = m.asString(QStringLiteral("f_shrbm"));
    slip.checkerName = m.asString(QStringLiteral("f_shrmc"));

    // Materials and steps since removed from the master tables come back without names.
    Dataset l = m_conn.query(
        QStringLiteral(
            "select S.f_clbm, coalesce(C.f_zjf, '') as f_clzjf, coalesce(C.f_clmc, '') as f_clmc, "
            "S.f_gxbm, coalesce(G.f_zjf, '') as f_gxzjf, coalesce(G.f_gxmc, '') as f_gxmc, "
            "S.%2 as f_sl%3, S.f_bz from %1 S "
            "left outer join tbda_cl C on S.f_clbm = C.f_clbm "
            "left outer join tbda_gx G on S.f_gxbm = G.f_gxbm "
            "where S.f_djhm = ? order by S.f_dnxh")
            .arg(m_kind.lineTable, m_kind.quantityColumn,
                 m_kind.hasQualified ? QStringLiteral(", S.f_hg") : QString()),
        {number});
    while (!l.eof()) {
        SlipLine line;
        line.materialCode = l.asString(QStringLiteral("f_clbm"));
        line.materialMnemonic = l.asString(QStringLiteral("f_clzjf"));
        line.materialName = l.asString(QStringLiteral("f_clmc"));
        line.stepCode = l.asString(QStringLiteral("f_gxbm"));
        line.stepMnemonic = l.asString(QStringLiteral("f_gxzjf"));
        line.stepName = l.asString(QStringLiteral("f_gxmc"));
        line.quantity = l.asFloat(QStringLiteral("f_sl"));
        line.qualified = !m_kind.hasQualified || l.asInteger(QStringLiteral("f_hg")) != 1;
        line.remark = l.asString(QStringLiteral("f_bz"));
        slip.lines.append(line);
        l.next();
    }
    return slip;
}

bool SlipBook::exists(const QString &number)
{
    return m_conn
               .scalar(QStringLiteral("select count(*) as CountNum from %1 where f_djhm = ?")
                           .arg(m_kind.masterTable),
                       {number})
               .toInt() > 0;
}

QString SlipBook::browse(const QString &aggregate, const QString &condition, const QString &number)
{
    QVariantList values{currentPeriod()};
    QString sql = QStringLiteral("select coalesce(%1(f_djhm), '') as Djh from %2 where f_zq = ?")
                      .arg(aggregate, m_kind.masterTable);
    if (!condition.isEmpty()) {
        sql += QStringLiteral(" and f_djhm %1 ?").arg(condition);
        values << number;
    }
    return m_conn.scalar(sql, values).toString();
}

QString SlipBook::firstNumber()
{
    return browse(QStringLiteral("min"), QString(), QString());
}

QString SlipBook::previousNumber(const QString &number)
{
    return browse(QStringLiteral("max"), QStringLiteral("<"), number);
}

QString SlipBook::followingNumber(const QString &number)
{
    return browse(QStringLiteral("min"), QStringLiteral(">"), number);
}

QString SlipBook::lastNumber()
{
    return browse(QStringLiteral("max"), QString(), QString());
}

// ---- Saving -------------------------------------------------------------------------

SlipBook::SaveCheck SlipBook::check(Slip &slip)
{
    SaveCheck c;
    if (!m_kind.staffMissing.isEmpty() && !StaffCodeExists(m_conn, slip.staffCode)) {
        c.refusal = m_kind.staffMissing;
        return c;
    }
    bool found = false;
    for (SlipLine &line : slip.lines) {
        if (line.isEmpty())
            continue;
        if (MaterialCodeExists(m_conn, line.materialCode)) {
            found = true;
            c.typeCode = GetMaterialType(m_conn, line.materialCode);
        } else {
            line.materialCode.clear(); // dropped from the save without a message
        }
    }
    if (!found) {
        c.refusal = noLinesText();
        return c;
    }
    // Amounts that are not finite or too large never reach the totals, on either engine.
    for (int i = 0; i < slip.lines.size(); ++i) {
        if (!slip.lines.at(i).isEmpty() && !isValidAmount(slip.lines.at(i).quantity)) {
            c.refusal = lineAmountText(i + 1);
            return c;
        }
    }
    if (!m_kind.weightColumn.isEmpty() && !isValidAmount(slip.weight)) {
        c.refusal = weightAmountText();
        return c;
    }
    c.date = GetServerDate(m_conn).toString(QStringLiteral("yyyyMMdd"));
    c.time = GetServerDate(m_conn).toString(QStringLiteral("HHmmss"));
    c.period = currentPeriod();
    if (c.date.left(6) != c.period)
        c.refusal = periodMismatchText();
    return c;
}

void SlipBook::save(Slip &slip, const SaveCheck &check, bool isNew, bool approve,
                    const QString &makerCode, const QString &operatorCode)
{
    Transaction tran(m_conn);
    if (isNew) {
        // The number shown was only proposed; draw it again now, under the numbering lock.
        const QString head = numberHead();
        // The head must be as the slip-number dialog takes it: billing-point code and
        // period, seven characters.
        if (head.size() != 7)
            throw SlipRefused(headRefusedText());
        SlipLocks::lockNumbering(m_conn, m_kind.masterTable, head);
        const auto number = nextNumber(head);
        if (!number)
            throw SlipRefused(numberingRefusedText());
        slip.number = *number;
    } else {
        const auto checker = SlipLocks::lockMaster(m_conn, m_kind.masterTable, slip.number);
        if (!checker || !checker->trimmed().isEmpty())
            throw SlipRefused(saveRefusedText());
    }

    slip.date = check.date;
    slip.time = check.time;
    slip.makerCode = makerCode;
    slip.makerName = GetOperatorName(m_conn, makerCode);
    slip.checkerCode = approve ? operatorCode : QString();
    slip.checkerName = GetOperatorName(m_conn, slip.checkerCode);

    QStringList columns{QStringLiteral("f_zq"), QStringLiteral("f_zdrq"), m_kind.dateColumn};
    QVariantList values{check.period, check.date, check.date};
    if (!m_kind.timeColumn.isEmpty()) {
        columns << m_kind.timeColumn;
        values << check.time;
    }
    columns << QStringLiteral("f_jsrbm") << QStringLiteral("f_jsrmc") << QStringLiteral("f_zdrbm")
            << QStringLiteral("f_zdrmc") << QStringLiteral("f_shrbm") << QStringLiteral("f_shrmc");
    values << slip.staffCode << slip.staffName << slip.makerCode << slip.makerName
           << slip.checkerCode << slip.checkerName;
    if (!m_kind.weightColumn.isEmpty()) {
        columns << m_kind.weightColumn;
        values << slip.weight;
    }
    columns << m_kind.remarkColumn;
    values << slip.remark;

    if (isNew) {
        m_conn.execute(QStringLiteral("insert into %1 (f_djhm,%2) values (%3)")
                           .arg(m_kind.masterTable, columns.join(','),
                                joinPlaceholders(int(columns.size()) + 1)),
                       QVariantList{slip.number} + values);
    } else {
        // Rewritten in place, so that a save waiting on the lock finds the row again.
        QStringList sets;
        for (const QString &c : columns)
            sets << c + QStringLiteral(" = ?");
        m_conn.execute(QStringLiteral("update %1 set %2 where f_djhm = ?")
                           .arg(m_kind.masterTable, sets.join(QStringLiteral(", "))),
                       values + QVariantList{slip.number});
        m_conn.execute(QStringLiteral("delete from %1 where f_djhm = ?").arg(m_kind.lineTable),
                       {slip.number});
    }

    QStringList lineColumns{QStringLiteral("f_djhm"), QStringLiteral("f_dnxh"),
                            QStringLiteral("f_clbm"), QStringLiteral("f_gxbm"),
                            m_kind.quantityColumn};
    if (m_kind.hasQualified)
        lineColumns << QStringLiteral("f_hg");
    lineColumns << QStringLiteral("f_bz");
    const QString lineInsert = QStringLiteral("insert into %1 (%2) values (%3)")
                                   .arg(m_kind.lineTable, lineColumns.join(','),
                                        joinPlaceholders(int(lineColumns.size())));
    QVector<LineAmount> amounts;
    for (int i = 0; i < slip.lines.size(); ++i) {
        const SlipLine &line = slip.lines.at(i);
        if (line.isEmpty())
            continue;
        QVariantList v{slip.number, i + 1, line.materialCode, line.stepCode, line.quantity};
        if (m_kind.hasQualified)
            v << (line.qualified ? 0 : 1);
        v << line.remark;
        m_conn.execute(lineInsert, v);
        amounts.append({line.materialCode, line.stepCode, line.quantity});
    }

    if (approve)
        applyTotals(slip.staffCode, check.date, amounts, check.typeCode, slip.weight);
    tran.commit();
}

void SlipBook::applyTotals(const QString &staff, const QString &date,
                           const QVector<LineAmount> &lines, const QString &typeCode, double weight)
{
    // Four lists applied one after the other, each in the canonical order of its rows:
    // every slip transaction takes its totals rows in the same order.
    TotalsChanges materialQty, staffQty, materialWeight, staffWeight;
    for (const LineAmount &l : lines) {
        materialQty.addMaterialQty(date, l.material, l.step, m_kind.kind, l.quantity);
        if (m_kind.staffTotals)
            staffQty.addStaffQty(staff, date, l.material, m_kind.kind, l.quantity);
    }
    if (!m_kind.weightColumn.isEmpty()) {
        materialWeight.addMaterialWeight(date, typeCode, m_kind.kind, weight);
        if (m_kind.staffTotals)
            staffWeight.addStaffWeight(staff, date, typeCode, m_kind.kind, weight);
    }
    const std::pair<const TotalsChanges *, const char *> steps[] = {
        {&materialQty, "保存失败，更新材料数量合计表时错误！"},
        {&staffQty, "保存失败，更新员工数量合计表时错误！"},
        {&materialWeight, "保存失败，更新材料重量合计表时错误！"},
        {&staffWeight, "保存失败，更新员工重量合计表时错误！"},
    };
    // The engine's message follows the text, so that a lost connection or an overflow
    // shows its cause.
    for (const auto &[changes, text] : steps) {
        QString error;
        if (!changes->isEmpty() && changes->apply(m_conn, &error) != 1)
            throw SlipFailure(QString::fromUtf8(text) + '\n' + error);
    }
}

// ---- Withdrawing and deleting ---------------------------------------------------------

void SlipBook::withdraw(const QString &number)
{
    Transaction tran(m_conn);
    const auto checker = SlipLocks::lockMaster(m_conn, m_kind.masterTable, number);
    if (!checker || checker->trimmed().isEmpty())
        throw SlipRefused(withdrawRefusedText());

    Dataset ds = m_conn.query(
        QStringLiteral("select N.%3 as f_rq, N.f_jsrbm, %4 as f_zl, "
                       "coalesce(C.f_lxbm, '') as f_lxbm, coalesce(S.f_clbm, '') as f_clbm, "
                       "coalesce(S.f_gxbm, '') as f_gxbm, coalesce(S.%5, 0) as f_sl "
                       "from %1 N left outer join %2 S on N.f_djhm = S.f_djhm "
                       "left outer join tbda_cl C on S.f_clbm = C.f_clbm "
                       "where N.f_djhm = ? order by S.f_dnxh")
            .arg(m_kind.masterTable, m_kind.lineTable, m_kind.dateColumn,
                 m_kind.weightColumn.isEmpty() ? QStringLiteral("0")
                                               : QStringLiteral("N.") + m_kind.weightColumn,
                 m_kind.quantityColumn),
        {number});
    if (!ds.eof()) {
        const QString date = ds.asString(QStringLiteral("f_rq"));
        const QString staff = ds.asString(QStringLiteral("f_jsrbm"));
        const double weight = ds.asFloat(QStringLiteral("f_zl"));
        QVector<LineAmount> amounts;
        QString typeCode;
        while (!ds.eof()) {
            amounts.append({ds.asString(QStringLiteral("f_clbm")),
                            ds.asString(QStringLiteral("f_gxbm")),
                            -ds.asFloat(QStringLiteral("f_sl"))});
            // The approval put the weight under the type of the last line: take it back
            // from there.
            typeCode = ds.asString(QStringLiteral("f_lxbm"));
            ds.next();
        }
        applyTotals(staff, date, amounts, typeCode, -weight);
    }
    m_conn.execute(QStringLiteral("update %1 set f_shrbm = ?, f_shrmc = ? where f_djhm = ?")
                       .arg(m_kind.masterTable),
                   {QString(), QString(), number});
    tran.commit();
}

bool SlipBook::isDeletable(const QString &number)
{
    // A checker of blanks counts as none, as everywhere else.
    return m_conn
               .scalar(QStringLiteral("select count(*) as CountNum from %1 "
                                      "where f_djhm = ? and trim(f_shrbm) = ?")
                           .arg(m_kind.masterTable),
                       {number, QString()})
               .toInt() == 1;
}

void SlipBook::remove(const QString &number)
{
    Transaction tran(m_conn);
    // Tested again under the row lock: a slip approved meanwhile is never deleted.
    SlipLocks::lockMaster(m_conn, m_kind.masterTable, number);
    if (!isDeletable(number))
        throw SlipRefused(deleteRefusedText());
    m_conn.execute(QStringLiteral("delete from %1 where f_djhm = ?").arg(m_kind.lineTable),
                   {number});
    m_conn.execute(QStringLiteral("delete from %1 where f_djhm = ?").arg(m_kind.masterTable),
                   {number});
    tran.commit();
}
