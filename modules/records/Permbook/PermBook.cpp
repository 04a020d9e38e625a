/*
 * Reads and maintains the permission codes of tbQx, a tree encoded in the codes: a child's code
 * starts with its parent's code, f_jb holds the level and f_mj is 1 for a leaf and 0 for a code
 * with children. Levels are told apart by code length, found from existing rows of the same
 * length. checkInsert validates a new code against those lengths. insert and remove keep the
 * parent's leaf flag in step inside one transaction, and exportStatements writes the rows out as
 * INSERT text.
 */
#include "PermBook.h"

#include "Connection.h"
#include "PubUnitModule.h"

const QString PermBook::logModule = QStringLiteral("权限档案");

namespace {

// Reads the dataset's current row, in the order code, name, level, leaf flag.
PermBook::Code codeOf(const Dataset &ds)
{
    return {ds.asString(QStringLiteral("f_Qxbm")), ds.asString(QStringLiteral("f_Qxmc")),
            ds.asInteger(QStringLiteral("f_Jb")), ds.asInteger(QStringLiteral("f_Mj"))};
}

QVector<PermBook::Code> codesOf(Dataset ds)
{
    QVector<PermBook::Code> out;
    for (; !ds.eof(); ds.next())
        out << codeOf(ds);
    return out;
}

// A code reads as a 64-bit integer.
bool isNumber(const QString &code)
{
    // "0101" passes; "01a" fails, and so does a number beyond 64 bits.
    bool ok = false;
    code.toLongLong(&ok);
    return ok;
}

// A text between single quotes, quotes doubled, as both engines read it.
QString quoted(const QString &text)
{
    // Example: a'b becomes 'a''b'.
    QString t = text;
    t.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

} // namespace

QVector<PermBook::Code> PermBook::topLevel()
{
    return codesOf(m_conn.query(QStringLiteral("select * from tbQx where f_jb=1 order by f_Qxbm")));
}

QVector<PermBook::Code> PermBook::children(const QString &code)
{
    // An unknown code has no children. For "01" at level 1, this lists the level-2 codes that
    // start with "01".
    const auto self = read(code);
    if (!self)
        return {};
    return codesOf(m_conn.query(
        QStringLiteral("select * from tbQx where f_Qxbm like ? and f_jb = ? order by f_Qxbm"),
        {code + QLatin1Char('%'), self->level + 1}));
}

std::optional<PermBook::Code> PermBook::read(const QString &code)
{
    const Dataset ds = m_conn.query(QStringLiteral("select * from tbQx where f_Qxbm = ?"), {code});
    if (ds.eof())
        return std::nullopt;
    return codeOf(ds);
}

bool PermBook::exists(const QString &code)
{
    return !m_conn.query(QStringLiteral("select * from tbQx where f_Qxbm = ?"), {code}).isEmpty();
}

int PermBook::maxLength()
{
    // 0 stands for an empty table.
    return m_conn.scalar(QStringLiteral("select max(length(f_Qxbm)) as maxlen from tbQx")).toInt();
}

std::optional<PermBook::Refusal> PermBook::checkInsert(const QString &code, const QString &name)
{
    const QString c = code.trimmed();
    if (c.isEmpty())
        return Refusal{QStringLiteral("权限编码不能为空,请核对!"), Field::Code};
    if (exists(c))
        return Refusal{QStringLiteral("该权限编码已存在,请更换!"), Field::Code};
    if (!isNumber(c))
        return Refusal{QStringLiteral("权限编码必须为数字,请核对!"), Field::Code};
    const Refusal noParent{QStringLiteral("该权限不存在上一级编码,请核对!"), Field::Code};
    // Example with codes of lengths 2 and 4: "010101" needs "0101" to exist. "0103" needs "01",
    // the longest level-1 code length. "011" fails because no code has length 3. With an empty
    // table, any numeric code passes.
    const int m = maxLength();
    if (m > 0 && c.size() > m) {
        // A longer code opens a new level below the deepest one.
        if (!exists(c.left(m)))
            return noParent;
    } else if (m > 0) {
        const Dataset same = m_conn.query(
            QStringLiteral("select * from tbQx where length(f_Qxbm) = ?"), {int(c.size())});
        if (same.eof())
            return Refusal{QStringLiteral("该权限编码长度不正确,请核对!"), Field::Code};
        const int level = same.asInteger(QStringLiteral("f_jb"));
        // Level 1 has no parent to check.
        if (level != 1) {
            const Dataset above = m_conn.query(
                QStringLiteral("select length(f_Qxbm) as maxlen from tbQx where f_jb = ?"),
                {level - 1});
            const int n = above.eof() ? 0 : above.asInteger(QStringLiteral("maxlen"));
            if (!exists(c.left(n)))
                return noParent;
        }
    }
    if (name.trimmed().isEmpty())
        return Refusal{QStringLiteral("该权限名称不能为空!"), Field::Name};
    return std::nullopt;
}

int PermBook::levelFor(const QString &code)
{
    const Dataset same = m_conn.query(QStringLiteral("select * from tbQx where length(f_Qxbm) = ?"),
                                      {int(code.size())});
    if (!same.eof())
        return same.asInteger(QStringLiteral("f_jb"));
    const QVariant deepest = m_conn.scalar(QStringLiteral("select max(f_jb) as MaxJb from tbQx"));
    // An empty table gives a null max, so the first code opens level 1. A new length opens the
    // level below the deepest.
    return deepest.isNull() || !deepest.isValid() ? 1 : deepest.toInt() + 1;
}

QString PermBook::parentOf(const QString &code)
{
    const Dataset same = m_conn.query(QStringLiteral("select * from tbQx where length(f_Qxbm) = ?"),
                                      {int(code.size())});
    if (!same.eof()) {
        const int level = same.asInteger(QStringLiteral("f_jb"));
        const int n = m_conn
                          .scalar(QStringLiteral("select max(length(f_Qxbm)) as Lenbm from tbQx "
                                                 "where f_jb = ?"),
                                  {level - 1})
                          .toInt();
        // The parent is the prefix as long as the longest code one level up. For level 1 there are
        // no rows, which gives 0 and an empty parent.
        return code.left(n);
    }
    const int x = maxLength();
    return x > 0 && code.size() > x ? code.left(x) : QString();
}

void PermBook::insert(const QString &code, const QString &name,
                      const std::optional<QString> &operatorCode)
{
    const QString c = code.trimmed();
    const QString n = name.trimmed();
    Transaction t(m_conn);
    // The level is read before the insert. parentOf runs afterwards, when the new code's own
    // length always matches a row.
    const int level = levelFor(c);
    m_conn.execute(
        QStringLiteral("INSERT INTO tbQx (f_Qxbm, f_Qxmc, f_jb, f_mj) VALUES (?, ?, ?, 1)"),
        {c, n, level});
    const QString parent = parentOf(c);
    // The parent now has a child, so its leaf flag is cleared.
    if (!parent.isEmpty())
        m_conn.execute(QStringLiteral("update tbQx set f_mj=0 where f_Qxbm = ?"), {parent});
    if (operatorCode)
        WriteWorkLog(m_conn, *operatorCode, logModule,
                     QStringLiteral("新增权限档案,编码:") + c + QStringLiteral(",名称:") + n);
    t.commit();
}

bool PermBook::rename(const QString &code, const QString &name)
{
    Transaction t(m_conn);
    const int rows = m_conn.execute(QStringLiteral("UPDATE tbQx SET f_Qxmc = ? WHERE f_Qxbm = ?"),
                                    {name.trimmed(), code.trimmed()});
    t.commit();
    // False when no code matched.
    return rows > 0;
}

QString PermBook::hasChildrenText()
{
    return QStringLiteral("该权限有明细子目存在，不允许删除!");
}

bool PermBook::remove(const QString &code, const QString &operatorCode)
{
    const auto record = read(code);
    // Only leaves are removed. A code with children is left alone, and hasChildrenText holds its
    // refusal message.
    if (!record || record->leaf == 0)
        return false;
    Transaction t(m_conn);
    // The parent as the levels give it while the code still exists.
    const QString parent = parentOf(record->code);
    m_conn.execute(QStringLiteral("delete from tbQx where f_Qxbm = ?"), {record->code});
    // The count includes the parent itself. A count of 1 means nothing is left below it, so it
    // becomes a leaf again.
    if (!parent.isEmpty() &&
        m_conn.scalar(QStringLiteral("select count(*) from tbQx where f_Qxbm like ?"),
                      {parent + QLatin1Char('%')})
                .toInt() == 1)
        m_conn.execute(QStringLiteral("update tbQx set f_mj=1 where f_Qxbm = ?"), {parent});
    WriteWorkLog(m_conn, operatorCode, logModule,
                 QStringLiteral("删除权限档案,编码:") + record->code.trimmed() +
                     QStringLiteral(",名称:") + record->name.trimmed());
    t.commit();
    return true;
}

QStringList PermBook::exportStatements()
{
    QStringList out;
    // Texts are quoted with doubled quotes, and level and leaf flag are written as plain numbers.
    for (Dataset ds = m_conn.query(QStringLiteral("select * from tbqx")); !ds.eof(); ds.next())
        out << QStringLiteral("INSERT INTO TBQX(F_QXBM,F_QXMC,F_JB,F_MJ) VALUES (") +
                   quoted(ds.asString(QStringLiteral("f_qxbm"))) + QLatin1Char(',') +
                   quoted(ds.asString(QStringLiteral("f_qxmc"))) + QLatin1Char(',') +
                   QString::number(ds.asInteger(QStringLiteral("f_jb"))) + QLatin1Char(',') +
                   QString::number(ds.asInteger(QStringLiteral("f_mj"))) + QLatin1Char(')');
    return out;
}
