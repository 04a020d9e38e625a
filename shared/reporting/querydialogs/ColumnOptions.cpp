/*
 * Reads and writes one module's column visibility and its list view style as integer settings
 * through Registry, under a key path built from the module name.
 */
#include "ColumnOptions.h"

ColumnOptions::ColumnOptions(const QString &moduleName) : m_key(keyPath(moduleName)) {}

QString ColumnOptions::keyPath(const QString &moduleName)
{
    return QStringLiteral("Software\\Zorrel\\PubOption\\") + moduleName;
}

// "%" is escaped too, which keeps the encoding reversible: "a/b%" becomes "a%2Fb%25", and a
// caption holding "%2F" becomes "%252F" instead of meeting the name of "/".
QString ColumnOptions::valueName(const QString &caption)
{
    QString name;
    name.reserve(caption.size());
    for (const QChar c : caption) {
        if (c == u'%')
            name += QStringLiteral("%25");
        else if (c == u'/')
            name += QStringLiteral("%2F");
        else if (c == u'\\')
            name += QStringLiteral("%5C");
        else
            name += c;
    }
    return name;
}

bool ColumnOptions::isShown(const QString &caption) const
{
    const QString name = valueName(caption);
    if (!m_key.valueExists(name))
        return true;
    // A value that is no integer reads as 0: hidden, as any value but 1 is.
    return m_key.readInteger(name, 0) == 1;
}

void ColumnOptions::setShown(const QString &caption, bool shown)
{
    m_key.writeInteger(valueName(caption), shown ? 1 : 0);
}

// A stored style comes back unchecked; setStyle then shows any code other than the three styles as
// icon.
int ColumnOptions::showType(int defaultValue) const
{
    const QString name = QStringLiteral("KvPubOptionShowType");
    if (!m_key.valueExists(name))
        return defaultValue;
    return m_key.readInteger(name, 0);
}

void ColumnOptions::setShowType(int style)
{
    m_key.writeInteger(QStringLiteral("KvPubOptionShowType"), style);
}
