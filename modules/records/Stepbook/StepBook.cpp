/*
 * Implements StepBook. It reads the steps of tbda_gx with their loss rows in tbda_gx_sh, checks
 * typed input and writes it. insert and update run their checks first and return the first refusal
 * before any write. A save that passes writes the step, then rewrites its loss rows through
 * writeLosses, all inside one Transaction, and the operation log is written after the commit.
 * Amounts are rounded through the display format, using the loss-rate decimals held in
 * m_lossDecimals, which the window sets.
 */
#include "StepBook.h"

#include "NumberFormat.h"
#include "PubUnitModule.h"

namespace {
const QString ModuleName = QStringLiteral("工序档案");

// A loss-grid row whose three cells are blank is no row.
bool isBlank(const StepInput::Loss &l)
{
    return l.typeCode.trimmed().isEmpty() && l.typeName.trimmed().isEmpty() &&
           l.rate.trimmed().isEmpty();
}

QString trimmedRight(const QString &text)
{
    // Only trailing whitespace is dropped; leading blanks stay. load, update and remove use it to
    // turn a node's code into the key, so "0012  " becomes "0012".
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1).isSpace())
        --n;
    return text.left(n);
}
} // namespace

StepBook::StepBook(Connection &conn, const QString &operatorCode)
    : m_conn(conn), m_operatorCode(operatorCode)
{
}

QString StepBook::lossPrecision()
{
    return ReadSysParam(m_conn, QStringLiteral("JB_BLJD"), QStringLiteral("2"));
}

int StepBook::decimalsOf(const QString &precision)
{
    const QString p = precision.trimmed();
    // "0" is tested on its own because toInt gives 0 for it, and the rule below would turn 0 into
    // 2. Examples: "3" gives 3, "20" gives 15, and "-1" or "x" gives 2.
    if (p == QLatin1String("0"))
        return 0;
    bool ok = false;
    const int n = p.toInt(&ok);
    // A value that gives no count of zeros keeps the default format "0.00".
    return ok && n > 0 ? qMin(n, 15) : 2;
}

double StepBook::TextToFloat(const QString &text)
{
    return parseNumber(text);
}

QString StepBook::padCode(const QString &code)
{
    // For example, " 7" becomes "0007". A code longer than four characters is kept whole, since
    // rightJustified does not truncate by default.
    return code.trimmed().rightJustified(4, QLatin1Char('0'));
}

QString StepBook::goneText()
{
    return QStringLiteral("该工序已经不存在,可能被其他网络用户删除！");
}

double StepBook::round(double value, int decimals) const
{
    // Formatting and then parsing stores the value the field will show, not the unrounded one.
    return parseNumber(formatNumber(value, decimals));
}

QVector<QPair<QString, QString>> StepBook::steps()
{
    QVector<QPair<QString, QString>> list;
    for (Dataset ds = m_conn.query("select f_gxbm,f_gxmc from tbda_gx order by f_gxbm"); !ds.eof();
         ds.next())
        list.append({ds.asString("f_gxbm"), ds.asString("f_gxmc")});
    return list;
}

std::optional<Step> StepBook::load(const QString &code)
{
    const QString key = trimmedRight(code);
    Dataset ds = m_conn.query("select * from tbda_gx where f_gxbm=?", {key});
    if (ds.eof())
        return std::nullopt;
    Step s;
    s.code = ds.asString("f_gxbm");
    s.name = ds.asString("f_gxmc");
    s.mnemonic = ds.asString("f_zjf");
    s.lossMode = ds.asInteger("f_shjsff");
    s.lossRate = ds.asFloat("f_shl");
    s.wage = ds.asFloat("f_gzdj");
    s.remark = ds.asString("f_bz");
    // The left join with coalesce lets a loss row whose type is missing from tbda_cllx still load,
    // with an empty name.
    for (Dataset l = m_conn.query("select a.f_lxbm as f_lxbm,coalesce(b.f_lxmc,'') as f_lxmc,"
                                  "a.f_shl as f_shl  from tbda_gx_sh a left join tbda_cllx b "
                                  "on a.f_lxbm=b.f_lxbm  where a.f_gxbm=?",
                                  {key});
         !l.eof(); l.next())
        s.losses.append({l.asString("f_lxbm"), l.asString("f_lxmc"), l.asFloat("f_shl")});
    return s;
}

QVector<QStringList> StepBook::printRows()
{
    QVector<QStringList> rows;
    // The loss method becomes text in SQL. 0 and 1 get their own names, and any other value, 2
    // included, prints as 款式.
    Dataset ds = m_conn.query(
        "select f_gxbm,f_gxmc,f_zjf,case f_shjsff when 0 then '实耗' when 1 then '固定' "
        "else '款式' end as f_shjsff,f_shl,f_gzdj,f_bz from tbda_gx order by f_gxbm");
    for (; !ds.eof(); ds.next())
        rows.append({ds.asString("f_gxbm"), ds.asString("f_gxmc"), ds.asString("f_zjf"),
                     ds.asString("f_shjsff"), formatNumber(ds.asFloat("f_shl"), m_lossDecimals),
                     formatNumber(ds.asFloat("f_gzdj"), m_lossDecimals), ds.asString("f_bz")});
    return rows;
}

// The amounts of the step and of its loss rows, rounded to their formats; refused when
// one is not a valid amount.
StepRefusal StepBook::checkAmounts(const StepInput &input, Step &step)
{
    step.lossMode = input.lossMode;
    // The rate is checked before the wage. TextToFloat reads a text that is no number as 0.
    const double rate = TextToFloat(input.lossRate);
    if (!isValidAmount(rate))
        return {QStringLiteral("损耗率超出范围！"), StepRefusal::LossRate};
    const double wage = TextToFloat(input.wage);
    if (!isValidAmount(wage))
        return {QStringLiteral("工资单价超出范围！"), StepRefusal::Wage};
    // Rounding happens only after both checks have passed.
    step.lossRate = round(rate, m_lossDecimals);
    step.wage = round(wage, 2);
    // With an empty list, a step whose mode is not by-type makes writeLosses delete every stored
    // loss row of the step.
    step.losses.clear();
    // Loss rows belong to the by-material-type method only; the others keep none.
    if (input.lossMode != LossByType)
        return {};
    for (int i = 0; i < input.losses.size(); ++i) {
        const StepInput::Loss &l = input.losses.at(i);
        // Blank rows are skipped, but i still counts them, so lossRow matches the row's place in
        // input.losses.
        if (isBlank(l))
            continue;
        const double r = TextToFloat(l.rate);
        if (!isValidAmount(r))
            return {QStringLiteral("损耗率超出范围！"), StepRefusal::LossGrid, i};
        step.losses.append({l.typeCode.trimmed(), l.typeName.trimmed(), round(r, m_lossDecimals)});
    }
    return {};
}

// Every loss row names a stored material type.
StepRefusal StepBook::checkLossTypes(const StepInput &input)
{
    if (input.lossMode != LossByType)
        return {};
    for (int i = 0; i < input.losses.size(); ++i) {
        const StepInput::Loss &l = input.losses.at(i);
        if (isBlank(l))
            continue;
        // Each non-blank type code is trimmed and looked up, and the first unknown one is refused
        // with its row index.
        if (m_conn.query("select f_lxbm from tbda_cllx where f_lxbm=?", {l.typeCode.trimmed()})
                .isEmpty())
            return {QStringLiteral("材料类型编码输入错误！"), StepRefusal::LossGrid, i};
    }
    return {};
}

// The step's loss rows replaced by its own; a type that occurs twice keeps its last rate.
void StepBook::writeLosses(const Step &step)
{
    // Every loss row of the step is deleted first, so rows taken out of the grid disappear. These
    // writes run inside the caller's transaction.
    m_conn.execute("delete from tbda_gx_sh where f_gxbm=?", {step.code});
    for (const StepLoss &l : step.losses) {
        // Deleting the pair before each insert lets a repeated type replace its earlier row
        // instead of adding a second one.
        m_conn.execute("delete from tbda_gx_sh where f_gxbm=? and f_lxbm=?",
                       {step.code, l.typeCode});
        m_conn.execute("insert into tbda_gx_sh (f_gxbm,f_lxbm,f_shl) values (?,?,?)",
                       {step.code, l.typeCode, l.rate});
    }
}

StepRefusal StepBook::insert(StepInput &input)
{
    bool ok = false;
    // This only tests that the trimmed code parses as a whole number, and the value is discarded.
    // "12a", for example, is refused.
    input.code.trimmed().toLongLong(&ok);
    if (!ok)
        return {QStringLiteral("工序编码错误！"), StepRefusal::Code};
    if (input.name.trimmed().isEmpty())
        return {QStringLiteral("工序名称不能为空！"), StepRefusal::Name};
    // Padding happens here, so the caller's input holds the padded code even when a later check
    // refuses. The duplicate check compares padded codes, so "7" clashes with a stored "0007".
    input.code = padCode(input.code);
    Step step;
    step.code = input.code;
    step.name = input.name.trimmed();
    step.mnemonic = input.mnemonic.trimmed();
    step.remark = input.remark.trimmed();
    if (!m_conn.query("select f_gxbm from tbda_gx where f_gxbm=?", {step.code}).isEmpty())
        return {QStringLiteral("工序编码重复！"), StepRefusal::Code};
    // Material types are checked before amounts. Every check comes before the Transaction, so a
    // refusal writes nothing.
    if (StepRefusal r = checkLossTypes(input))
        return r;
    if (StepRefusal r = checkAmounts(input, step))
        return r;

    Transaction t(m_conn);
    m_conn.execute("insert into tbda_gx(f_gxbm,f_gxmc,f_zjf,f_shjsff,f_shl,f_gzdj,f_bz) "
                   "values (?,?,?,?,?,?,?)",
                   {step.code, step.name, step.mnemonic, step.lossMode, step.lossRate, step.wage,
                    step.remark});
    writeLosses(step);
    t.commit();
    // The log row is written after the commit, outside the transaction.
    WriteWorkLog(m_conn, m_operatorCode, ModuleName,
                 QStringLiteral("增加") + step.code + ' ' + step.name);
    return {};
}

StepRefusal StepBook::update(const QString &key, const QString &nodeText, StepInput &input)
{
    if (input.code.trimmed().isEmpty())
        return {QStringLiteral("工序编码不能为空！"), StepRefusal::None};
    if (input.name.trimmed().isEmpty())
        return {QStringLiteral("工序名称不能为空！"), StepRefusal::Name};
    input.code = padCode(input.code);
    Step step;
    // The row is updated under the node's key, not under the typed code, so the code field cannot
    // rename a step.
    step.code = trimmedRight(key);
    step.name = input.name.trimmed();
    step.mnemonic = input.mnemonic.trimmed();
    step.remark = input.remark.trimmed();
    // Type codes are looked up when a step is added only: an update stores them as typed.
    if (StepRefusal r = checkAmounts(input, step))
        return r;

    Transaction t(m_conn);
    // The count of touched rows returned by execute tells whether the step still exists.
    const int touched = m_conn.execute(
        "update tbda_gx set f_gxmc=?,f_zjf=?,f_shjsff=?,F_shl=?,F_gzdj=?,F_bz=? where f_gxbm=?",
        {step.name, step.mnemonic, step.lossMode, step.lossRate, step.wage, step.remark,
         step.code});
    // A step deleted meanwhile at another workstation gets no loss rows of its own.
    if (touched == 0)
        return {goneText(), StepRefusal::None};
    writeLosses(step);
    t.commit();
    // The log names the step by its node text from before the save.
    WriteWorkLog(m_conn, m_operatorCode, ModuleName, QStringLiteral("修改") + nodeText);
    return {};
}

void StepBook::remove(const QString &key, const QString &nodeText)
{
    const QString code = trimmedRight(key);
    Transaction t(m_conn);
    // The step and its loss rows go in one transaction. There is no check that the step still
    // existed, and the log row is written either way.
    m_conn.execute("delete from tbda_gx where f_gxbm=?", {code});
    m_conn.execute("delete from tbda_gx_sh where f_gxbm=?", {code});
    t.commit();
    WriteWorkLog(m_conn, m_operatorCode, ModuleName, QStringLiteral("删除") + nodeText);
}
