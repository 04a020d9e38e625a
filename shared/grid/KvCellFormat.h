#pragma once

#include <QString>

// The value a cell of a column with value format `format` stores when `value` is written:
// "N"/"n" a number in general form ("0" for a text that is no number), a digit count d the
// number with d decimals (zero for a text that is no number), anything else the text as
// written. The empty text stays empty.
QString KvFormatCellValue(const QString &format, const QString &value);

// A number in its shortest general form: up to 15 significant digits, no grouping.
QString KvGeneralNumber(double value);

// Whether `value` keeps within a digit-count format's decimals: false for a number with more
// decimals than `format` shows (the cell would round it); true for any other text or format.
bool KvCellTakesTyped(const QString &format, const QString &value);
