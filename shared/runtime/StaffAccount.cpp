/*
 * Looks up and updates staff rows of tbzyda by code, each code first passing through
 * StaffCodeTrimmed. CheckLogin accepts only types 0 and 1 and checks the stored f_zykl with
 * Password::verify, and ChangePassword writes Password::hash of the new text.
 */
#include "StaffAccount.h"

#include "Password.h"

QString StaffCodeTrimmed(const QString &code)
{
    qsizetype n = code.size();
    // Only trailing blanks go: " A1  " becomes " A1", and a leading blank stays.
    while (n > 0 && code.at(n - 1).isSpace())
        --n;
    return code.left(n);
}

StaffLogin CheckLogin(Connection &conn, const QString &code, const QString &password)
{
    StaffLogin out;
    const Dataset ds = conn.query(
        QStringLiteral("Select * from tbzyda where ((f_zylx=0) or (f_zylx=1)) and f_zybm = ?"),
        {StaffCodeTrimmed(code)});
    // With no row or a failed check, found stays false and the fields stay empty.
    if (ds.eof() || !Password::verify(ds.asString(QStringLiteral("f_zykl")), password))
        return out;
    out.found = true;
    out.code = ds.asString(QStringLiteral("f_zybm"));
    out.name = ds.asString(QStringLiteral("f_zymc"));
    out.type = ds.asInteger(QStringLiteral("f_zylx"));
    return out;
}

void ChangePassword(Connection &conn, const QString &code, const QString &password)
{
    conn.execute(QStringLiteral("UPDATE tbzyda SET f_zykl = ? WHERE f_zybm = ?"),
                 {Password::hash(password), StaffCodeTrimmed(code)});
}

int StaffType(Connection &conn, const QString &code)
{
    const QVariant v = conn.scalar(QStringLiteral("select f_zylx from tbzyda where f_zybm = ?"),
                                   {StaffCodeTrimmed(code)});
    // No matching row gives an invalid value, answered as -1.
    return v.isValid() ? v.toInt() : -1;
}
