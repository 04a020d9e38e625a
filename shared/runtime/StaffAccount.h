#pragma once

#include "Connection.h"

#include <QString>

// The staff password rule, one place for the client's login and password window and for
// the staff window: a stored password is a salted hash (Password), an empty stored value
// means "no password", and codes are looked up without regard to case with trailing
// blanks dropped.

// A staff row that may log in (type 0 or 1).
struct StaffLogin
{
    bool found = false;
    QString code; // as stored
    QString name;
    int type = 0;
};

// Looks up the staff member by code among types 0 and 1 and verifies the password exactly;
// found is false on any mismatch.
StaffLogin CheckLogin(Connection &conn, const QString &code, const QString &password);

// Stores the password for the staff code: the hash of the typed text, or empty (no
// password) for an empty text.
void ChangePassword(Connection &conn, const QString &code, const QString &password);

// Staff type of a code, or -1 when there is no such staff member.
int StaffType(Connection &conn, const QString &code);

// A typed staff code as it is looked up: trailing blanks dropped.
QString StaffCodeTrimmed(const QString &code);
