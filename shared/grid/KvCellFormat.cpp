/*
 * Turns typed cell text into the text a column stores, by its value format, through parseNumber
 * and formatNumber. KvGeneralNumber picks the decimals that leave 15 significant digits and strips
 * trailing zeros; KvFormatCellValue applies either that general form or a fixed digit count;
 * KvCellTakesTyped checks whether the fixed count would change the number typed.
 */
#include "KvCellFormat.h"

#include "NumberFormat.h"

#include <algorithm>
#include <cmath>

QString KvGeneralNumber(double value)
{
    if (value == 0 || !std::isfinite(value))
        return QStringLiteral("0");
    // 15 significant digits through the system's formatter, then without trailing zeros.
    const int exponent = int(std::floor(std::log10(std::fabs(value))));
    const int decimals = std::clamp(14 - exponent, 0, 15);
    QString text = formatNumber(value, decimals);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    // A tiny negative number rounded to nothing prints as "-0", which is shown as plain zero.
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

QString KvFormatCellValue(const QString &format, const QString &value)
{
    if (value.isEmpty())
        return value;
    if (format == QLatin1String("N") || format == QLatin1String("n")) {
        bool ok = false;
        const double v = parseNumber(value, &ok);
        return ok ? KvGeneralNumber(v) : QStringLiteral("0");
    }
    bool isInteger = false;
    const int decimals = format.toInt(&isInteger);
    if (!isInteger)
        return value;
    // A negative digit count has no decimal places to show.
    return formatNumber(parseNumber(value), std::max(0, decimals));
}

bool KvCellTakesTyped(const QString &format, const QString &value)
{
    bool isInteger = false;
    const int decimals = std::max(0, format.toInt(&isInteger));
    if (!isInteger)
        return true;
    bool ok = false;
    const double v = parseNumber(value, &ok);
    if (!ok)
        return true;
    // The text is taken when formatting to the column's decimals and parsing back gives the same
    // number: "1.25" under format "1" becomes a one-decimal value that differs from 1.25, so the
    // answer is false.
    return parseNumber(formatNumber(v, decimals)) == v;
}
