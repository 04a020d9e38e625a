/*
 * Reads and writes the staff records of tbZyda and the permission codes of tbqx for the staff
 * window. Each write that touches more than one statement runs in a Transaction that is committed
 * only after every statement returned. Codes are passed through StaffCodeTrimmed before any
 * lookup, insert, update or delete, so a code typed with extra padding finds the stored member.
 */
#include "StaffBook.h"

#include "Connection.h"
#include "StaffAccount.h"

QVector<StaffBook::Member> StaffBook::members()
{
    QVector<Member> out;
    // The dataset is walked row by row until eof; no row gives an empty list.
    for (Dataset ds = m_conn.query(QStringLiteral("Select * from tbZyda")); !ds.eof(); ds.next())
        out.append({ds.asString(QStringLiteral("f_zybm")), ds.asString(QStringLiteral("f_zymc")),
                    ds.asInteger(QStringLiteral("f_zylx"))});
    return out;
}

bool StaffBook::read(const QString &code, Member &out)
{
    const Dataset ds = m_conn.query(QStringLiteral("select * from tbZyda where f_zybm = ?"),
                                    {StaffCodeTrimmed(code)});
    if (ds.eof())
        return false;
    out = {ds.asString(QStringLiteral("f_zybm")), ds.asString(QStringLiteral("f_zymc")),
           ds.asInteger(QStringLiteral("f_zylx"))};
    return true;
}

bool StaffBook::codeExists(const QString &code)
{
    // Counts rows instead of reading one; any count above zero means the code is taken.
    return m_conn
               .scalar(QStringLiteral("select count(*) as CountNum from tbzyda where f_zybm = ?"),
                       {StaffCodeTrimmed(code)})
               .toInt() > 0;
}

void StaffBook::insert(const Member &m, const QString &password)
{
    Transaction t(m_conn);
    // The row is written with an empty password column first; ChangePassword then sets the typed
    // one in the same transaction, so an exception from it leaves no member behind.
    m_conn.execute(
        QStringLiteral("INSERT INTO tbZyda (f_zybm, f_zymc, f_zykl, f_zylx) VALUES (?, ?, ?, ?)"),
        {StaffCodeTrimmed(m.code), m.name, QString(""), m.type});
    ChangePassword(m_conn, m.code, password);
    t.commit();
}

void StaffBook::update(const Member &m, bool setPassword, const QString &password)
{
    Transaction t(m_conn);
    m_conn.execute(QStringLiteral("UPDATE tbZyda SET f_zymc = ?, f_zylx = ? WHERE f_zybm = ?"),
                   {m.name, m.type, StaffCodeTrimmed(m.code)});
    // Without setPassword the stored password is left as it is.
    if (setPassword)
        ChangePassword(m_conn, m.code, password);
    t.commit();
}

void StaffBook::remove(const QString &code)
{
    const QString c = StaffCodeTrimmed(code);
    Transaction t(m_conn);
    // Both deletes share one transaction, so the rights rows and the member row go together or not
    // at all.
    m_conn.execute(QStringLiteral("delete from tbStaffrights where f_zybm = ?"), {c});
    m_conn.execute(QStringLiteral("delete from tbZyda where f_zybm = ?"), {c});
    t.commit();
}

void StaffBook::clearPassword(const QString &code)
{
    // Not wrapped in a Transaction: a single call with an empty password.
    ChangePassword(m_conn, code, QString());
}

QVector<StaffBook::Permission> StaffBook::permissions(int level, const QString &prefix)
{
    QVector<Permission> out;
    Dataset ds = m_conn.query(
        QStringLiteral("select * from tbqx where f_jb = ? and f_qxbm like ? order by f_qxbm"),
        {level, prefix + QLatin1Char('%')});
    for (; !ds.eof(); ds.next())
        out.append({ds.asString(QStringLiteral("f_qxbm")), ds.asString(QStringLiteral("f_qxmc"))});
    return out;
}
