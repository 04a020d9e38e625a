#pragma once

#include <QString>

class QDate;
class QDateTime;

// The one date display of the whole system, the same whatever the workstation's locale:
// dates the system prints or shows read "2026-12-14", with the time "2026-12-14 09:05".
namespace DateText {

QString date(const QDate &date);
QString dateTime(const QDateTime &time);

} // namespace DateText
