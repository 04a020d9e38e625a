#include "NumberFormat.h"

#include <QByteArray>
#include <QLocale>
#include <cmath>
#include <cstdio>
#include <stdexcept>

QString formatNumber(double value, int decimals)
{
    if (!std::isfinite(value))
        throw std::invalid_argument("formatNumber: value is not a finite number");
    if (decimals < 0)
        decimals = 0;
    if (decimals > 15)
        decimals = 15;

    // 15 significant digits in scientific form: d.dddddddddddddde±x
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
    const QByteArray sci(buf);
    const int ePos = int(sci.indexOf('e'));
    QByteArray digits = sci.left(ePos);
    digits.remove(1, 1); // drop the decimal point: 15 digits
    int exponent = sci.mid(ePos + 1).toInt();

    // Position of the decimal point within `digits` is exponent + 1.
    // Keep digits up to `decimals` places after the point.
    int keep = exponent + 1 + decimals; // number of leading digits kept
    QByteArray kept;
    if (keep < 0) {
        kept = "0";
        exponent = 0;
        keep = 0;
    } else {
        bool roundUp = keep < digits.size() && digits.at(keep) >= '5';
        kept = digits.left(keep);
        if (kept.isEmpty())
            kept = "0", exponent += 1, keep = 1; // value below the last kept place
        if (roundUp) {
            int i = int(kept.size()) - 1;
            for (; i >= 0; --i) {
                if (kept[i] == '9') {
                    kept[i] = '0';
                } else {
                    kept[i] = char(kept[i] + 1);
                    break;
                }
            }
            if (i < 0) {
                kept.prepend('1');
                exponent += 1;
            }
        }
    }
    // kept holds the significant digits; the point sits after (exponent + 1) of them,
    // so the number of digits after the point is kept.size() - (exponent + 1).
    int intDigits = exponent + 1;
    QByteArray intPart, fracPart;
    if (intDigits <= 0) {
        intPart = "0";
        fracPart = QByteArray(-intDigits, '0') + kept;
    } else if (intDigits >= kept.size()) {
        intPart = kept + QByteArray(intDigits - kept.size(), '0');
    } else {
        intPart = kept.left(intDigits);
        fracPart = kept.mid(intDigits);
    }
    if (fracPart.size() < decimals)
        fracPart += QByteArray(decimals - fracPart.size(), '0');
    fracPart.truncate(decimals);
    while (intPart.size() > 1 && intPart.at(0) == '0')
        intPart.remove(0, 1);

    QByteArray out = intPart;
    if (decimals > 0)
        out += '.' + fracPart;
    const bool isZero = out.count('0') == out.size() - (decimals > 0 ? 1 : 0);
    if (value < 0 && !isZero)
        out.prepend('-');
    return QString::fromLatin1(out);
}

double parseNumber(const QString &text, bool *ok)
{
    // Plain C notation only: "1,000" is not a number here.
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool good = false;
    const double v = c.toDouble(text.trimmed(), &good);
    if (!good || !std::isfinite(v)) {
        if (ok)
            *ok = false;
        return 0;
    }
    if (ok)
        *ok = true;
    return v;
}

bool isValidAmount(double value)
{
    return std::isfinite(value) && std::fabs(value) < MaxAmount;
}
