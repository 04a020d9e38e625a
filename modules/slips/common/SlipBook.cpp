#include "SlipBook.h"

#include "NumberFormat.h"
#include "PubUnitModule.h"
#include "SlipLocks.h"
#include "Totals.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>
#include <algorithm>
#include <numeric>
#include <utility>
#include <vector>

namespace {

// The kind's own line columns, each after `prefix` (", S." or ",").
QString lineColumnList(const SlipKind &kind, const QString &prefix)
{
    QString out;
    for (const SlipLineColumn &c : kind.lineColumns)
        out += prefix + c.dbColumn;
    return out;
}

// The kind's own line values in the order of its line columns.
QVariantList lineValues(const SlipKind &kind, const SlipLine &line)
{
    QVariantList v;
    for (const SlipLineColumn &c : kind.lineColumns) {
        switch (c.field) {
        case SlipLineColumn::Quantity:
            v << line.quantity;
            break;
        case SlipLineColumn::Weight:
            v << line.weight;
            break;
        case SlipLineColumn::Qualified:
            v << (line.qualified ? 0 : 1);
            break;
        case SlipLineColumn::Nature:
            v << (line.output ? 1 : 0);
            break;
        case SlipLineColumn::Remark:
            v << line.remark;
            break;
        }
    }
    return v;
}

// Reads the kind's own line columns of the current row into `line`.
void readLineValues(const SlipKind &kind, const Dataset &ds, SlipLine &line)
{
    for (const SlipLineColumn &c : kind.lineColumns) {
        switch (c.field) {
        case SlipLineColumn::Quantity:
            line.quantity = ds.asFloat(c.dbColumn);
            break;
        case SlipLineColumn::Weight:
            line.weight = ds.asFloat(c.dbColumn);
            break;
        case SlipLineColumn::Qualified:
            line.qualified = ds.asInteger(c.dbColumn) != 1;
            break;
        case SlipLineColumn::Nature:
            line.output = ds.asInteger(c.dbColumn) != 0;
            break;
        case SlipLineColumn::Remark:
            line.remark = ds.asString(c.dbColumn);
            break;
        }
    }
}

// What a save reads once before it writes: whether the staff code exists (when one is
// given), the accounting period and the billing-point code; one statement.
struct Situation
{
    bool staffExists = false;
    QString period;
    QString billingCode;
};

Situation readSituation(Connection &conn, const std::optional<QString> &staffCode)
{
    QString sql = QStringLiteral("select 0 as k, f_csmc as n, f_csz as v from tbsysmsg "
                                 "where f_csmc in (?, ?)");
    QVariantList values{QStringLiteral("JB_DQNY"), QStringLiteral("JB_KPDH")};
    if (staffCode) {
        sql += QStringLiteral(" union all select 1 as k, '' as n, cast(count(*) as varchar(20)) "
                              "as v from tbzyda where f_zybm = ?");
        values << *staffCode;
    }
    Situation s;
    bool period = false, billing = false; // the first row of a parameter counts
    for (Dataset ds = conn.query(sql, values); !ds.eof(); ds.next()) {
        const QString v = ds.value(2).toString();
        if (ds.value(0).toInt() == 1) {
            s.staffExists = v.toInt() > 0;
        } else if (ds.value(1).toString() == QLatin1String("JB_DQNY")) {
            if (!std::exchange(period, true))
                s.period = v;
        } else if (!std::exchange(billing, true)) {
            s.billingCode = v;
        }
    }
    return s;
}

// The server's date and time of the save, and its month against the accounting period.
void checkDate(Connection &conn, const SlipKind &kind, const Situation &s,
               SlipBook::SaveCheck &c)
{
    // Date and time of one reading of the server's clock.
    const QDateTime now = GetServerDate(conn);
    c.date = now.toString(QStringLiteral("yyyyMMdd"));
    if (kind.showTime)
        c.time = now.toString(QStringLiteral("HHmmss"));
    c.period = s.period;
    c.billingCode = s.billingCode;
    if (kind.checkPeriod && c.date.left(6) != c.period)
        c.refusal = SlipBook::periodMismatchText();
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

QString SlipBook::lineWeightText(int line)
{
    return QStringLiteral("第%1行的材料重量无效：必须是绝对值小于1000000000000的数！").arg(line);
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

QString SlipBook::periodClosedText()
{
    return QStringLiteral("该单据所属帐期已经结转，不能再保存、审核、取消审核或删除！");
}

QString SlipBook::slipChangedText()
{
    return QStringLiteral("系统错误，该单据已经被网络用户修改，或删除后单据号已被新单据使用，"
                          "请重新打开该单据！");
}

void SlipBook::holdPeriod(const QString &number, const QString &period)
{
    const std::optional<QString> own =
        number.isEmpty() ? std::optional<QString>(period)
                         : SlipLocks::slipPeriod(m_conn, m_kind.masterTable, number);
    // A slip gone meanwhile is refused by the command's own test.
    if (!SlipLocks::holdPeriod(m_conn, own.value_or(QString())) && own)
        throw SlipRefused(periodClosedText());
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

namespace {

// The highest number of the head at or below `bound` ("<=") or below it ("<"); '' for none.
SqlStatement highestNumber(const QString &masterTable, const QString &head, const QString &bound,
                           const QString &comparison)
{
    return {QStringLiteral("select coalesce(max(f_djhm), '') as MaxDjh from %1 "
                           "where substr(f_djhm, 1, 8) = ? and length(f_djhm) = 15 "
                           "and f_djhm %2 ?")
                .arg(masterTable, comparison),
            {head + '-', bound}};
}

SqlStatement highestNumber(const QString &masterTable, const QString &head)
{
    return highestNumber(masterTable, head, head + QStringLiteral("-9999999"),
                         QStringLiteral("<="));
}

} // namespace

std::optional<QString> SlipBook::nextNumber(const QString &head)
{
    const SqlStatement first = highestNumber(m_kind.masterTable, head);
    return nextNumber(head, m_conn.scalar(first.sql, first.values).toString());
}

std::optional<QString> SlipBook::nextNumber(const QString &head, QString highest)
{
    // Only well-formed numbers of the head count: the head, "-" and a seven-digit serial.
    // A hand-edited or foreign number of the same head is passed over, from the highest
    // down, until a well-formed one is found.
    for (;;) {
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
        const SqlStatement below =
            highestNumber(m_kind.masterTable, head, highest, QStringLiteral("<"));
        highest = m_conn.scalar(below.sql, below.values).toString();
    }
}

namespace {

// The read of one slip: its master row, each line (none: one row without a line) with the
// names of its material and step and its material's type as the master tables give them
// now, in line order.
SqlStatement slipRead(const SlipKind &kind, const QString &number)
{
    return {QStringLiteral(
                "select N.f_djhm as n_djhm, N.%3 as n_rq, %4 as n_sj, N.f_jsrbm as n_jsrbm, "
                "N.f_jsrmc as n_jsrmc, %5 as n_zl, N.%6 as n_bz, N.f_zdrbm as n_zdrbm, "
                "N.f_zdrmc as n_zdrmc, N.f_shrbm as n_shrbm, N.f_shrmc as n_shrmc, "
                "S.f_dnxh, S.f_clbm, coalesce(C.f_zjf, '') as f_clzjf, "
                "coalesce(C.f_clmc, '') as f_clmc, coalesce(C.f_lxbm, '') as f_lxbm, "
                "S.f_gxbm, coalesce(G.f_zjf, '') as f_gxzjf, coalesce(G.f_gxmc, '') as f_gxmc%7 "
                "from %1 N left outer join %2 S on N.f_djhm = S.f_djhm "
                "left outer join tbda_cl C on S.f_clbm = C.f_clbm "
                "left outer join tbda_gx G on S.f_gxbm = G.f_gxbm "
                "where N.f_djhm = ? order by S.f_dnxh")
                .arg(kind.masterTable, kind.lineTable, kind.dateColumn,
                     kind.timeColumn.isEmpty() ? QStringLiteral("''")
                                               : QStringLiteral("N.") + kind.timeColumn,
                     kind.weightColumn.isEmpty() ? QStringLiteral("0")
                                                 : QStringLiteral("N.") + kind.weightColumn,
                     kind.remarkColumn, lineColumnList(kind, QStringLiteral(", S."))),
            {number}};
}

} // namespace

std::optional<Slip> SlipBook::load(const QString &number)
{
    const SqlStatement read = slipRead(m_kind, number);
    Dataset ds = m_conn.query(read.sql, read.values);
    if (ds.eof())
        return std::nullopt;
    Slip slip;
    slip.number = ds.asString(QStringLiteral("n_djhm"));
    slip.date = ds.asString(QStringLiteral("n_rq"));
    slip.time = ds.asString(QStringLiteral("n_sj"));
    slip.staffCode = ds.asString(QStringLiteral("n_jsrbm"));
    slip.staffName = ds.asString(QStringLiteral("n_jsrmc"));
    slip.weight = ds.asFloat(QStringLiteral("n_zl"));
    slip.remark = ds.asString(QStringLiteral("n_bz"));
    slip.makerCode = ds.asString(QStringLiteral("n_zdrbm"));
    slip.makerName = ds.asString(QStringLiteral("n_zdrmc"));
    slip.checkerCode = ds.asString(QStringLiteral("n_shrbm"));
    slip.checkerName = ds.asString(QStringLiteral("n_shrmc"));
    // Materials and steps since removed from the master tables come back without names.
    for (; !ds.eof() && !ds.value(QStringLiteral("f_dnxh")).isNull(); ds.next()) {
        SlipLine line;
        line.materialCode = ds.asString(QStringLiteral("f_clbm"));
        line.materialMnemonic = ds.asString(QStringLiteral("f_clzjf"));
        line.materialName = ds.asString(QStringLiteral("f_clmc"));
        line.stepCode = ds.asString(QStringLiteral("f_gxbm"));
        line.stepMnemonic = ds.asString(QStringLiteral("f_gxzjf"));
        line.stepName = ds.asString(QStringLiteral("f_gxmc"));
        line.typeCode = ds.asString(QStringLiteral("f_lxbm"));
        readLineValues(m_kind, ds, line);
        slip.lines.append(line);
    }
    return slip;
}

bool SlipBook::sameSlip(const Slip &a, const Slip &b)
{
    const auto sameLine = [](const SlipLine &x, const SlipLine &y) {
        return x.materialCode == y.materialCode && x.stepCode == y.stepCode &&
               x.quantity == y.quantity && x.weight == y.weight && x.qualified == y.qualified &&
               x.output == y.output && x.remark == y.remark;
    };
    return a.number == b.number && a.date == b.date && a.time == b.time &&
           a.staffCode == b.staffCode && a.staffName == b.staffName && a.weight == b.weight &&
           a.remark == b.remark && a.makerCode == b.makerCode && a.makerName == b.makerName &&
           std::equal(a.lines.cbegin(), a.lines.cend(), b.lines.cbegin(), b.lines.cend(),
                      sameLine);
}

void SlipBook::holdLoaded(const Slip &loaded)
{
    const std::optional<Slip> stored = load(loaded.number);
    if (stored && !sameSlip(*stored, loaded))
        throw SlipRefused(slipChangedText());
}

QString SlipBook::staleRefusal(const Slip &loaded, const QString &period)
{
    // In the order of save()'s own tests.
    const std::optional<QString> own =
        SlipLocks::slipPeriod(m_conn, m_kind.masterTable, loaded.number);
    if (own && *own != period)
        return periodClosedText();
    const std::optional<Slip> stored = load(loaded.number);
    if (!stored || stored->isApproved())
        return saveRefusedText();
    if (!sameSlip(*stored, loaded))
        return slipChangedText();
    return QString();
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

// The material type of each code, or no value where the material does not exist. The
// materials are read with one "in" list. A code spelled as stored takes that row; any other
// (typed in another case, or unknown) is looked up alone, so that the engine decides, as
// for a single line, which row it names.
QVector<std::optional<QString>> materialTypes(Connection &conn, const QStringList &codes)
{
    QStringList distinct = codes;
    distinct.removeDuplicates();
    QHash<QString, std::optional<QString>> typeOf; // code -> its material's type
    for (qsizetype begin = 0; begin < distinct.size(); begin += Connection::MaxRowsPerStatement) {
        const QStringList part = distinct.mid(begin, Connection::MaxRowsPerStatement);
        QVariantList values;
        for (const QString &code : part)
            values << code;
        for (Dataset ds = conn.query(
                 QStringLiteral("select f_clbm, f_lxbm from tbda_cl where f_clbm in (%1)")
                     .arg(Connection::placeholders(int(part.size()))),
                 values);
             !ds.eof(); ds.next())
            typeOf.insert(ds.asString(QStringLiteral("f_clbm")),
                          ds.asString(QStringLiteral("f_lxbm")));
    }
    for (const QString &code : distinct) {
        if (typeOf.contains(code))
            continue;
        const Dataset ds =
            conn.query(QStringLiteral("select f_lxbm from tbda_cl where f_clbm = ?"), {code});
        typeOf.insert(code, ds.eof()
                                ? std::nullopt
                                : std::optional<QString>(ds.asString(QStringLiteral("f_lxbm"))));
    }
    QVector<std::optional<QString>> out;
    out.reserve(codes.size());
    for (const QString &code : codes)
        out << typeOf.value(code);
    return out;
}

// The line check of a save: a line whose material is unknown loses its code (and so
// drops out without a message); the others get their material type.
void SlipBook::checkLines(Connection &conn, Slip &slip, SaveCheck &c, TotalsSending sending)
{
    QVector<SlipLine *> lines;
    for (SlipLine &line : slip.lines)
        if (!line.isEmpty())
            lines << &line;
    QVector<std::optional<QString>> types;
    if (sending == TotalsSending::Batched) {
        QStringList codes;
        for (const SlipLine *line : lines)
            codes << line->materialCode;
        types = materialTypes(conn, codes);
    } else {
        for (const SlipLine *line : lines)
            types << (MaterialCodeExists(conn, line->materialCode)
                          ? std::optional<QString>(GetMaterialType(conn, line->materialCode))
                          : std::nullopt);
    }
    bool found = false;
    for (int i = 0; i < lines.size(); ++i) {
        if (types.at(i)) {
            found = true;
            lines[i]->typeCode = *types.at(i);
            c.typeCode = lines[i]->typeCode;
        } else {
            lines[i]->materialCode.clear();
        }
    }
    if (!found)
        c.refusal = SlipBook::noLinesText();
}

// Amounts that are not finite or too large never reach the totals, on either engine: the
// saved lines' quantities and weights, and the slip's weight where the kind has one.
void SlipBook::checkAmounts(const SlipKind &kind, const Slip &slip, SaveCheck &c)
{
    for (int i = 0; i < slip.lines.size(); ++i) {
        const SlipLine &l = slip.lines.at(i);
        if (l.isEmpty())
            continue;
        if (!isValidAmount(l.quantity) || !isValidAmount(l.weight)) {
            c.refusal = isValidAmount(l.quantity) ? lineWeightText(i + 1) : lineAmountText(i + 1);
            return;
        }
    }
    if (kind.headCell(SlipHeadCell::Weight, 0) && !isValidAmount(slip.weight))
        c.refusal = SlipBook::weightAmountText();
}

SlipBook::SaveCheck SlipBook::check(Slip &slip)
{
    SaveCheck c;
    const bool staff = !m_kind.staffMissing.isEmpty();
    const Situation s =
        readSituation(m_conn, staff ? std::optional<QString>(slip.staffCode) : std::nullopt);
    if (staff && !s.staffExists) {
        c.refusal = m_kind.staffMissing;
        return c;
    }
    checkLines(m_conn, slip, c, m_sending);
    if (c.refusal.isEmpty())
        checkAmounts(m_kind, slip, c);
    if (c.refusal.isEmpty())
        checkDate(m_conn, m_kind, s, c);
    return c;
}

QString SlipBook::headOf(const SaveCheck &check)
{
    // The head must be as the slip-number dialog takes it: billing-point code and period,
    // seven characters.
    const QString head = check.billingCode + check.period.right(4);
    if (head.size() != 7)
        throw SlipRefused(headRefusedText());
    return head;
}

void SlipBook::lockNumbering(const QString &head)
{
    SlipLocks::lockNumbering(m_conn, m_kind.masterTable, head);
}

bool SlipBook::lockOrder(const SlipKind *a, const SlipKind *b)
{
    return a->masterTable < b->masterTable;
}

QString SlipBook::drawNumber(const QString &head)
{
    const auto number = nextNumber(head);
    if (!number)
        throw SlipRefused(numberingRefusedText());
    return *number;
}

QString SlipBook::drawNumber(const QString &head, const QString &highest)
{
    const auto number = nextNumber(head, highest);
    if (!number)
        throw SlipRefused(numberingRefusedText());
    return *number;
}

SqlStatement SlipBook::highestNumberRead(const QString &head) const
{
    return highestNumber(m_kind.masterTable, head);
}

// A save in two steps. First, outside the transaction, everything that needs no lock: the
// names, the rows' values, the totals changes. Then the transaction: the master row of a
// loaded slip, the totals, then for a new slip the numbering lock, taken last so that it is
// held only for drawing the number, the writes and the commit. Batched, the transaction
// takes two round trips: the begin with the locks and the reads they guard, then the
// totals, the writes and the commit together, so that the totals rows every approval
// shares are held only while the server runs the end of the pipeline.
void SlipBook::admit(const SaveCheck &check)
{
    if (!check.refusal.isEmpty())
        throw SlipRefused(check.refusal);
    if (check.period.isEmpty() || check.date.isEmpty())
        throw SlipRefused(periodMismatchText());
}

void SlipBook::save(Slip &slip, const SaveCheck &check, const Slip *loaded, bool approve,
                    const QString &makerCode, const QString &operatorCode)
{
    admit(check);
    const bool isNew = !loaded;
    if (loaded)
        slip.number = loaded->number;
    const QString head = isNew ? headOf(check) : QString();
    SlipTotals totals;
    prepare(slip, check, approve, makerCode, operatorCode, totals);

    if (m_sending == TotalsSending::Batched) {
        QVector<SqlStatement> reads;
        int periodAt = 0; // the answer of the current period
        if (isNew) {
            reads = SlipLocks::holdPeriodStatements(m_conn);
            periodAt = int(reads.size()) - 1;
            reads += SlipLocks::numberingStatements(m_conn, m_kind.masterTable, head);
            reads << highestNumber(m_kind.masterTable, head);
        } else {
            reads << SlipLocks::slipPeriodStatement(m_kind.masterTable, slip.number);
            reads += SlipLocks::holdPeriodStatements(m_conn);
            periodAt = int(reads.size()) - 1;
            reads << SlipLocks::lockMasterStatement(m_conn, m_kind.masterTable, slip.number);
        }
        // PostgreSQL draws a new slip's number itself, in the statements that insert it:
        // the numbering lock goes out with the writes, and no round trip to this client
        // falls between taking it and the commit. Near the end of the serials the number
        // is drawn here, under the lock, so that a used-up serial is refused plainly.
        const bool serverDraws = isNew && m_conn.dialect().carriesSettings();
        if (serverDraws)
            reads = SlipLocks::holdPeriodStatements(m_conn) << highestNumber(m_kind.masterTable,
                                                                               head);
        QVector<std::optional<QString>> answers;
        Transaction tran(m_conn, reads, answers);
        if (serverDraws) {
            if (answers.at(periodAt).value_or(QString()) != check.period)
                throw SlipRefused(periodClosedText());
            const std::optional<QString> proposed =
                nextNumber(head, answers.constLast().value_or(QString()));
            if (proposed && proposed->mid(8).toLongLong() < 9999000) {
                QVector<SqlStatement> statements =
                    SlipLocks::numberingStatements(m_conn, m_kind.masterTable, head);
                const int drawAt = int(statements.size());
                statements += writes(slip, check.period, true, head);
                QVector<std::optional<QString>> drawn;
                send(m_conn, statements, totals, check.period, m_sending, &tran, &drawn);
                slip.number = drawn.value(drawAt).value_or(QString());
                return;
            }
            sendTotals(m_conn, totals, check.period, m_sending);
            lockNumbering(head);
            slip.number = drawNumber(head);
        } else if (isNew) {
            if (answers.at(periodAt).value_or(QString()) != check.period)
                throw SlipRefused(periodClosedText());
            slip.number = drawNumber(head, answers.constLast().value_or(QString()));
        } else {
            const std::optional<QString> own = answers.constFirst();
            // A slip gone meanwhile is refused below, as not saveable.
            if (own && answers.at(periodAt).value_or(QString()) != *own)
                throw SlipRefused(periodClosedText());
            const std::optional<QString> checker = answers.constLast();
            if (!checker || !checker->trimmed().isEmpty())
                throw SlipRefused(saveRefusedText());
            holdLoaded(*loaded);
        }
        send(m_conn, writes(slip, check.period, isNew), totals, check.period, m_sending, &tran);
        return;
    }

    Transaction tran(m_conn);
    holdPeriod(isNew ? QString() : slip.number, check.period);
    if (isNew) {
        // The number shown was only proposed; it is drawn again now, under the lock.
        sendTotals(m_conn, totals, check.period, m_sending);
        lockNumbering(head);
        slip.number = drawNumber(head);
    } else {
        const auto checker = SlipLocks::lockMaster(m_conn, m_kind.masterTable, slip.number);
        if (!checker || !checker->trimmed().isEmpty())
            throw SlipRefused(saveRefusedText());
        holdLoaded(*loaded);
    }
    send(m_conn, writes(slip, check.period, isNew), totals, check.period, m_sending);
    tran.commit();
}

void SlipBook::prepare(Slip &slip, const SaveCheck &check, bool approve, const QString &makerCode,
                       const QString &operatorCode, SlipTotals &totals)
{
    slip.date = check.date;
    slip.time = m_kind.timeColumn.isEmpty() ? QString() : check.time;
    slip.makerCode = makerCode;
    slip.makerName = GetOperatorName(m_conn, makerCode);
    slip.checkerCode = approve ? operatorCode : QString();
    // The one who saves usually approves too: the name is looked up once then.
    slip.checkerName = !approve                        ? QString()
                       : slip.checkerCode == makerCode ? slip.makerName
                                                       : GetOperatorName(m_conn, slip.checkerCode);
    if (approve && m_kind.totals)
        m_kind.totals(slip, check.date, totals);
}

QVector<SqlStatement> SlipBook::writes(const Slip &slip, const QString &period, bool isNew,
                                      const QString &head) const
{
    QStringList columns{QStringLiteral("f_zq"), QStringLiteral("f_zdrq"), m_kind.dateColumn};
    QVariantList values{period, slip.date, slip.date};
    if (!m_kind.timeColumn.isEmpty()) {
        columns << m_kind.timeColumn;
        values << slip.time;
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

    QVector<SqlStatement> out;
    if (isNew && !head.isEmpty()) {
        // The number drawn by the server, the head's next well-formed number, kept in a
        // setting of the transaction for the master row and the lines, and answered. A
        // used-up serial leaves no number and the master row refuses it.
        const SqlStatement next = serverNumber(head);
        out.append({QStringLiteral("select set_config('%1', (%2), true)")
                        .arg(drawnSetting(), next.sql),
                    next.values});
        out.append({QStringLiteral("insert into %1 (f_djhm,%2) values "
                                   "(nullif(current_setting('%3'), ''),%4)")
                        .arg(m_kind.masterTable, columns.join(','), drawnSetting(),
                             Connection::placeholders(int(columns.size()))),
                    values});
    } else if (isNew) {
        out.append({QStringLiteral("insert into %1 (f_djhm,%2) values (%3)")
                        .arg(m_kind.masterTable, columns.join(','),
                             Connection::placeholders(int(columns.size()) + 1)),
                    QVariantList{slip.number} + values});
    } else {
        // Rewritten in place, so that a save waiting on the lock finds the row again.
        QStringList sets;
        for (const QString &c : columns)
            sets << c + QStringLiteral(" = ?");
        out.append({QStringLiteral("update %1 set %2 where f_djhm = ?")
                        .arg(m_kind.masterTable, sets.join(QStringLiteral(", "))),
                    values + QVariantList{slip.number}});
        out.append({QStringLiteral("delete from %1 where f_djhm = ?").arg(m_kind.lineTable),
                    {slip.number}});
    }
    out += lineInserts(slip, isNew ? head : QString());
    return out;
}

// PostgreSQL: the number after the head's highest well-formed number, NULL once the serial
// is used up; as the one value of a select.
SqlStatement SlipBook::serverNumber(const QString &head) const
{
    // The range lets the key's index find the head's numbers; the rest picks the
    // well-formed ones exactly.
    return {QStringLiteral("select ? || case when max(f_djhm) is null then '0000001' "
                           "when substr(max(f_djhm), 9) < '9999999' then "
                           "lpad(cast(cast(substr(max(f_djhm), 9) as integer) + 1 as text), 7, "
                           "'0') end from %1 where f_djhm between ? and ? and "
                           "substr(f_djhm, 1, 8) = ? and length(f_djhm) = 15 and "
                           "substr(f_djhm, 9) ~ '^[0-9]{7}$'")
                .arg(m_kind.masterTable),
            {head + '-', head + QStringLiteral("-0000000"), head + QStringLiteral("-9999999"),
             head + '-'}};
}

// The transaction's setting that holds the number the server drew for this kind.
QString SlipBook::drawnSetting() const
{
    return QStringLiteral("quendal.") + m_kind.masterTable;
}

// The slip's lines that are not empty, numbered by their place in the grid.
QVector<SqlStatement> SlipBook::lineInserts(const Slip &slip, const QString &numberHead) const
{
    const int columns = 4 + int(m_kind.lineColumns.size());
    const QString head = QStringLiteral("insert into %1 (f_djhm,f_dnxh,f_clbm,f_gxbm%2) values ")
                             .arg(m_kind.lineTable, lineColumnList(m_kind, QStringLiteral(",")));
    // The number bound, or the one the server drew for the master row.
    const bool bound = numberHead.isEmpty();
    const QString tuple =
        bound ? QLatin1Char('(') + Connection::placeholders(columns) + QLatin1Char(')')
              : QStringLiteral("(current_setting('%1'),%2)")
                    .arg(drawnSetting(), Connection::placeholders(columns - 1));
    const int perStatement =
        m_sending == TotalsSending::Batched ? Connection::MaxRowsPerStatement : 1;
    QVector<SqlStatement> out;
    QStringList tuples;
    QVariantList values;
    auto flush = [&] {
        if (tuples.isEmpty())
            return;
        out.append({head + tuples.join(','), values});
        tuples.clear();
        values.clear();
    };
    for (int i = 0; i < slip.lines.size(); ++i) {
        const SlipLine &line = slip.lines.at(i);
        if (line.isEmpty())
            continue;
        tuples << tuple;
        if (bound)
            values << slip.number;
        values << i + 1 << line.materialCode << line.stepCode;
        values += lineValues(m_kind, line);
        if (tuples.size() == perStatement)
            flush();
    }
    flush();
    return out;
}

void SlipBook::send(Connection &conn, const QVector<SqlStatement> &writes,
                    const SlipTotals &totals, const QString &period, TotalsSending sending,
                    Transaction *commit, QVector<std::optional<QString>> *answers)
{
    // The totals in four lists, one after the other, each in the canonical order of its
    // rows: every slip transaction takes its totals rows in the same order.
    const std::pair<const TotalsChanges *, const char *> steps[] = {
        {&totals.materialQty, "保存失败，更新材料数量合计表时错误！"},
        {&totals.staffQty, "保存失败，更新员工数量合计表时错误！"},
        {&totals.materialWeight, "保存失败，更新材料重量合计表时错误！"},
        {&totals.staffWeight, "保存失败，更新员工重量合计表时错误！"},
    };
    // The totals go first: a new slip's writes begin with the numbering lock, which is
    // then held only for the master row, the lines and the commit. Every transaction still
    // takes its locks in one order (the totals rows, then the numbering), so none waits on
    // another that waits on it.
    QVector<SqlStatement> statements;
    QVector<std::pair<int, const char *>> ends; // where each list's statements end
    for (const auto &[changes, text] : steps) {
        statements += changes->statements(period, sending);
        ends.append({int(statements.size()), text});
    }
    const int totalsEnd = int(statements.size());
    statements += writes;
    int failed = -1;
    try {
        if (sending == TotalsSending::Batched && commit) {
            commit->commitWith(statements, &failed, answers);
            if (answers) // the callers count answers from their first write
                answers->remove(0, std::min<qsizetype>(totalsEnd, answers->size()));
        } else if (sending == TotalsSending::Batched) {
            conn.executeAll(statements, &failed);
        } else {
            for (failed = 0; failed < statements.size(); ++failed)
                conn.execute(statements.at(failed).sql, statements.at(failed).values);
        }
    } catch (const DbError &e) {
        if (failed < 0 || failed >= totalsEnd)
            throw; // a write, or the commit
        for (const auto &[end, text] : ends)
            if (failed < end)
                throw SlipFailure(QString::fromUtf8(text), e.message());
        throw;
    }
}

void SlipBook::sendTotals(Connection &conn, SlipTotals &totals, const QString &period,
                          TotalsSending sending)
{
    send(conn, {}, totals, period, sending);
    totals = SlipTotals();
}

// ---- Withdrawing and deleting ---------------------------------------------------------

void SlipBook::withdraw(const Slip &loaded)
{
    const QString &number = loaded.number;
    // Batched, the locks go with the begin and the totals with the commit, as a save sends
    // them.
    const bool together = m_sending == TotalsSending::Batched;
    std::optional<Transaction> tran;
    std::optional<QString> checker;
    QString current; // the period current now
    if (together) {
        QVector<SqlStatement> reads{SlipLocks::slipPeriodStatement(m_kind.masterTable, number)};
        reads += SlipLocks::holdPeriodStatements(m_conn);
        const int periodAt = int(reads.size()) - 1;
        reads << SlipLocks::lockMasterStatement(m_conn, m_kind.masterTable, number);
        QVector<std::optional<QString>> answers;
        tran.emplace(m_conn, reads, answers);
        current = answers.at(periodAt).value_or(QString());
        if (answers.constFirst() && current != *answers.constFirst())
            throw SlipRefused(periodClosedText());
        checker = answers.constLast();
    } else {
        tran.emplace(m_conn);
        holdPeriod(number);
        checker = SlipLocks::lockMaster(m_conn, m_kind.masterTable, number);
    }
    if (!checker || checker->trimmed().isEmpty())
        throw SlipRefused(withdrawRefusedText());

    // The stored slip, still the one loaded, with its lines' material types as the
    // material table gives them now: the approval's own rule, negated, takes back what it
    // added.
    const std::optional<Slip> stored = load(number);
    if (!stored)
        throw SlipRefused(withdrawRefusedText());
    if (!sameSlip(*stored, loaded))
        throw SlipRefused(slipChangedText());
    SlipTotals totals;
    if (m_kind.totals) {
        Slip slip = *stored;
        slip.weight = -slip.weight;
        for (SlipLine &line : slip.lines) {
            line.quantity = -line.quantity;
            line.weight = -line.weight;
        }
        m_kind.totals(slip, stored->date, totals);
    }
    // The totals first (in the period current now), then the checker emptied.
    const SqlStatement unapprove{
        QStringLiteral("update %1 set f_shrbm = ?, f_shrmc = ? where f_djhm = ?")
            .arg(m_kind.masterTable),
        {QString(), QString(), number}};
    const bool changes = !totals.materialQty.isEmpty() || !totals.staffQty.isEmpty() ||
                         !totals.materialWeight.isEmpty() || !totals.staffWeight.isEmpty();
    if (together) {
        // The checker emptied under the master row's lock first: the totals rows then are
        // the last locks taken before the commit.
        send(m_conn, {unapprove}, totals, current, m_sending, &*tran);
        return;
    }
    if (changes)
        send(m_conn, {}, totals, ReadSysParam(m_conn, QStringLiteral("jb_dqny"), QString()),
             m_sending);
    m_conn.execute(unapprove.sql, unapprove.values);
    tran->commit();
}

void SlipBook::approvedTotals(const QString &period, SlipTotals &out)
{
    if (!m_kind.totals)
        return;
    // The stored slips with their lines' material types as the material table gives them
    // now, as withdrawal reads them.
    Dataset ds = m_conn.query(
        QStringLiteral("select N.f_djhm, N.%3 as f_rq, N.f_jsrbm, %4 as f_zl, "
                       "coalesce(C.f_lxbm, '') as f_lxbm, coalesce(S.f_clbm, '') as f_clbm, "
                       "coalesce(S.f_gxbm, '') as f_gxbm%5 "
                       "from %1 N left outer join %2 S on N.f_djhm = S.f_djhm "
                       "left outer join tbda_cl C on S.f_clbm = C.f_clbm "
                       "where N.f_zq = ? and trim(N.f_shrbm) <> '' order by N.f_djhm, S.f_dnxh")
            .arg(m_kind.masterTable, m_kind.lineTable, m_kind.dateColumn,
                 m_kind.weightColumn.isEmpty() ? QStringLiteral("0")
                                               : QStringLiteral("N.") + m_kind.weightColumn,
                 lineColumnList(m_kind, QStringLiteral(", S."))),
        {period});
    while (!ds.eof()) {
        const QString number = ds.asString(QStringLiteral("f_djhm"));
        const QString date = ds.asString(QStringLiteral("f_rq"));
        Slip slip;
        slip.staffCode = ds.asString(QStringLiteral("f_jsrbm"));
        slip.weight = ds.asFloat(QStringLiteral("f_zl"));
        for (; !ds.eof() && ds.asString(QStringLiteral("f_djhm")) == number; ds.next()) {
            SlipLine line;
            line.materialCode = ds.asString(QStringLiteral("f_clbm"));
            line.stepCode = ds.asString(QStringLiteral("f_gxbm"));
            line.typeCode = ds.asString(QStringLiteral("f_lxbm"));
            readLineValues(m_kind, ds, line);
            slip.lines.append(line);
        }
        m_kind.totals(slip, date, out);
    }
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

void SlipBook::remove(const Slip &loaded)
{
    const QString &number = loaded.number;
    Transaction tran(m_conn);
    holdPeriod(number);
    // Tested again under the row lock: a slip approved meanwhile is never deleted, nor
    // another slip that drew the number since.
    SlipLocks::lockMaster(m_conn, m_kind.masterTable, number);
    if (!isDeletable(number))
        throw SlipRefused(deleteRefusedText());
    holdLoaded(loaded);
    m_conn.execute(QStringLiteral("delete from %1 where f_djhm = ?").arg(m_kind.lineTable),
                   {number});
    m_conn.execute(QStringLiteral("delete from %1 where f_djhm = ?").arg(m_kind.masterTable),
                   {number});
    tran.commit();
}

// ---- Requisition and return at once ---------------------------------------------------

namespace SlipPair {

SlipBook::SaveCheck check(Connection &conn, QVector<Slip> &slips, TotalsSending sending)
{
    const SlipKind &pair = SlipKind::swap();
    SlipBook::SaveCheck c;
    // The returner first, then the requisitioner.
    for (int i = int(slips.size()) - 1; i >= 0; --i) {
        const SlipKind &kind = *pair.members.at(i);
        if (!StaffCodeExists(conn, slips[i].staffCode)) {
            c.refusal = kind.staffMissing;
            return c;
        }
    }
    SlipBook::checkLines(conn, slips[0], c, sending);
    if (c.refusal.isEmpty())
        SlipBook::checkAmounts(pair, slips[0], c);
    for (int i = 1; i < slips.size(); ++i)
        for (int n = 0; n < slips[i].lines.size(); ++n) {
            slips[i].lines[n].materialCode = slips[0].lines.at(n).materialCode;
            slips[i].lines[n].typeCode = slips[0].lines.at(n).typeCode;
        }
    if (c.refusal.isEmpty())
        checkDate(conn, pair, readSituation(conn, std::nullopt), c);
    return c;
}

void save(Connection &conn, QVector<Slip> &slips, const SlipBook::SaveCheck &check, bool approve,
          const QString &makerCode, const QString &operatorCode, TotalsSending sending)
{
    SlipBook::admit(check);
    const SlipKind &pair = SlipKind::swap();
    const QString head = SlipBook::headOf(check);
    std::vector<SlipBook> books;
    for (const SlipKind *kind : pair.members) {
        books.emplace_back(conn, *kind);
        books.back().setSending(sending);
    }
    SlipTotals totals;
    for (int i = int(slips.size()) - 1; i >= 0; --i)
        books[i].prepare(slips[i], check, approve, makerCode, operatorCode, totals);

    // Both numbering locks, in the one order every slip transaction keeps, then the numbers.
    QVector<int> order(int(books.size()));
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        return SlipBook::lockOrder(&books.at(a).kind(), &books.at(b).kind());
    });
    // The return slip is written first, then the requisition slip.
    auto writes = [&] {
        QVector<SqlStatement> out;
        for (int i = int(slips.size()) - 1; i >= 0; --i)
            out += books.at(i).writes(slips[i], check.period, true);
        return out;
    };
    if (sending == TotalsSending::Batched) {
        // As SlipBook::save sends it: the period lock and the reads with the begin, the
        // numbering locks (where the server draws the numbers), the writes and the totals
        // with the commit.
        QVector<SqlStatement> reads = SlipLocks::holdPeriodStatements(conn);
        const int periodAt = int(reads.size()) - 1;
        const int highestAt = int(reads.size());
        for (const SlipBook &book : books)
            reads << book.highestNumberRead(head);
        QVector<std::optional<QString>> answers;
        Transaction tran(conn, reads, answers);
        if (answers.at(periodAt).value_or(QString()) != check.period)
            throw SlipRefused(SlipBook::periodClosedText());
        // On PostgreSQL the server draws both numbers, as SlipBook::save lets it, unless a
        // serial is near its end.
        bool serverDraws = conn.dialect().carriesSettings();
        for (int i = 0; serverDraws && i < int(books.size()); ++i) {
            const std::optional<QString> proposed =
                books[i].nextNumber(head, answers.at(highestAt + i).value_or(QString()));
            serverDraws = proposed && proposed->mid(8).toLongLong() < 9999000;
        }
        if (serverDraws) {
            QVector<SqlStatement> statements;
            for (int i : order)
                statements +=
                    SlipLocks::numberingStatements(conn, books.at(i).kind().masterTable, head);
            QVector<int> drawAt(int(slips.size())); // where each slip's number is drawn
            for (int i = int(slips.size()) - 1; i >= 0; --i) {
                drawAt[i] = int(statements.size());
                statements += books.at(i).writes(slips[i], check.period, true, head);
            }
            QVector<std::optional<QString>> drawn;
            SlipBook::send(conn, statements, totals, check.period, sending, &tran, &drawn);
            for (int i = 0; i < int(slips.size()); ++i)
                slips[i].number = drawn.value(drawAt.at(i)).value_or(QString());
            return;
        }
        SlipBook::sendTotals(conn, totals, check.period, sending);
        for (int i : order)
            books[i].lockNumbering(head);
        for (int i = 0; i < int(books.size()); ++i)
            slips[i].number = books[i].drawNumber(head);
        SlipBook::send(conn, writes(), totals, check.period, sending, &tran);
        return;
    }

    Transaction tran(conn);
    if (!SlipLocks::holdPeriod(conn, check.period))
        throw SlipRefused(SlipBook::periodClosedText());
    SlipBook::sendTotals(conn, totals, check.period, sending);
    for (int i : order)
        books[i].lockNumbering(head);
    for (int i = 0; i < int(books.size()); ++i)
        slips[i].number = books[i].drawNumber(head);
    SlipBook::send(conn, writes(), totals, check.period, sending);
    tran.commit();
}

} // namespace SlipPair
