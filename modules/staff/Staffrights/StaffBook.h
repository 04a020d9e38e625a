#pragma once

#include <QString>
#include <QVector>

class Connection;

// The staff records behind the staff window: members of tbZyda with their type and
// password, the permission codes of tbQx by level, and the writes, each in one transaction
// where the window asks for one. Passwords follow the client's login rule (StaffAccount).
class StaffBook
{
public:
    struct Member
    {
        QString code;
        QString name;
        int type = 0;
    };
    struct Permission
    {
        QString code;
        QString name;
    };

    explicit StaffBook(Connection &conn) : m_conn(conn) {}

    // Every member, in the server's order.
    QVector<Member> members();
    // The member with this code; false when there is none.
    bool read(const QString &code, Member &out);
    bool codeExists(const QString &code);

    // Inserts a new member with the typed password (empty: no password).
    void insert(const Member &m, const QString &password);
    // Updates name and type; the password only when `setPassword` is true.
    void update(const Member &m, bool setPassword, const QString &password);
    // Deletes the member with the member's staff-permission rows.
    void remove(const QString &code);
    // Leaves the member without a password.
    void clearPassword(const QString &code);

    // Permission codes of one level that begin with `prefix`, by code.
    QVector<Permission> permissions(int level, const QString &prefix);

private:
    Connection &m_conn;
};
