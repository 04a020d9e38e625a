#pragma once

#include "QueryTable.h"

// The return-line and requisition-line windows differ only by their class, title, FROM
// text, range label, the caption of the staff-total option and the word of their own columns
// ("退料" or "领料": 退料日期, 退料人编码, ...).
QueryTable staffLinesTable(const QString &className, const QString &title, const QString &word,
                           const QString &rangeLabel, const QString &staffTotal,
                           const QString &fromText);
