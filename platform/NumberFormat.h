#pragma once

#include <QString>

// The one number display of the whole system: fixed decimals, rounded half away from
// zero on the value's 15-significant-digit decimal form (so 2.345 at two decimals reads
// "2.35"), C locale, no thousands separators. A non-finite value throws
// std::invalid_argument.
QString formatNumber(double value, int decimals);

// Parses a number written in the C locale (leading and trailing blanks allowed).
// Answers 0 and sets *ok to false when the text is not a finite number.
double parseNumber(const QString &text, bool *ok = nullptr);

// Amounts (quantities, weights, wages, rates) stay below this size, so that no sum of
// them can overflow or lose its units; every check before a write uses isValidAmount.
inline constexpr double MaxAmount = 1e12;

// True for a finite value whose size is below MaxAmount.
bool isValidAmount(double value);
