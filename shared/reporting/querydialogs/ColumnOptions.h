#pragma once

#include "Registry.h"

#include <QString>

// The column options of one module: under "Software\Zorrel\PubOption\" + module name, one
// integer per column caption (1 shown, any other value hidden, no value shown) and the
// option list's view style. Every window that hides or prints columns reads them here; the
// column-options and query-conditions dialogs write them. Windows with the same module
// name share one set.
//
// Captions are stored as setting names; a "/" or "\" in a caption would otherwise open a
// settings group, so captions are escaped ("%" "%25", "/" "%2F", "\" "%5C").
class ColumnOptions
{
public:
    explicit ColumnOptions(const QString &moduleName);

    static QString keyPath(const QString &moduleName);
    // The setting name under which a caption's value lives.
    static QString valueName(const QString &caption);

    // True unless the caption has a value whose integer is not 1.
    bool isShown(const QString &caption) const;
    // Writes 1 (shown) or 0 (hidden) for the caption.
    void setShown(const QString &caption, bool shown);

    // The option list's view style `KvPubOptionShowType` (1 icon, 2 small icon, 3 list),
    // or `defaultValue` when there is none.
    int showType(int defaultValue) const;
    void setShowType(int style);

private:
    Registry m_key;
};
