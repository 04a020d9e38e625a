/*
 * Formats dates and date-times with fixed Qt patterns, so the output never follows the
 * workstation's locale.
 */
#include "DateText.h"

#include <QDate>
#include <QDateTime>

namespace DateText {

QString date(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

QString dateTime(const QDateTime &time)
{
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

} // namespace DateText
