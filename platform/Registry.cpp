/*
 * Maps a backslash-separated key path onto an INI file in the per-user generic config folder, plus
 * a group inside that file, and reads and writes named values through QSettings. Each call opens a
 * fresh QSettings object, so nothing is cached between calls. Writes first make the file
 * owner-only, then sync, and throw when QSettings reports an error.
 */
#include "Registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <stdexcept>

namespace {

const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Creates the file empty and owner-only before anything is written to it.
void ensurePrivateFile(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!QFileInfo::exists(path)) {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly)) {
            f.setPermissions(ownerOnly);
            f.close();
        }
    }
    // The mode is set even on a file that already existed.
    QFile::setPermissions(path, ownerOnly);
}

// A write that did not reach the file is an error, as a failed registry write is.
void requireWritten(const QSettings &s, const QString &path)
{
    if (s.status() != QSettings::NoError)
        throw std::runtime_error(
            QStringLiteral("无法写入设置文件 %1").arg(path).toUtf8().toStdString());
}

} // namespace

Registry::Registry(const QString &keyPath)
{
    // When the first two parts are "Software" and the fixed vendor name (letter case ignored), the
    // third part names the INI file and the rest form the group. Any other path keeps every part
    // as the group in Registry.ini.
    QStringList parts = keyPath.split('\\', Qt::SkipEmptyParts);
    QString fileName = QStringLiteral("Registry");
    if (parts.size() >= 3 &&
        parts.at(0).compare(QLatin1String("Software"), Qt::CaseInsensitive) == 0 &&
        parts.at(1).compare(QLatin1String("Zorrel"), Qt::CaseInsensitive) == 0) {
        fileName = parts.at(2);
        parts = parts.mid(3);
    }
    m_group = parts.join('/');
    m_file = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
             QStringLiteral("/Zorrel/") + fileName + QStringLiteral(".ini");
}

bool Registry::valueExists(const QString &name) const
{
    QSettings s(m_file, QSettings::IniFormat);
    s.beginGroup(m_group);
    return s.contains(name);
}

QString Registry::readString(const QString &name, const QString &defaultValue) const
{
    QSettings s(m_file, QSettings::IniFormat);
    s.beginGroup(m_group);
    return s.value(name, defaultValue).toString();
}

int Registry::readInteger(const QString &name, int defaultValue) const
{
    QSettings s(m_file, QSettings::IniFormat);
    s.beginGroup(m_group);
    bool ok = false;
    // A stored text that is not a number fails toInt, and the default is answered instead.
    const int v = s.value(name, defaultValue).toInt(&ok);
    return ok ? v : defaultValue;
}

void Registry::write(const QString &name, const QVariant &value)
{
    ensurePrivateFile(m_file);
    {
        QSettings s(m_file, QSettings::IniFormat);
        s.beginGroup(m_group);
        s.setValue(name, value);
        s.endGroup();
        s.sync();
        // Checked while the QSettings object still lives, right after sync has reported its
        // status.
        requireWritten(s, m_file);
    }
    // Set again once QSettings has closed the file, so the file ends owner-only whatever the write
    // did.
    QFile::setPermissions(m_file, ownerOnly);
}

void Registry::writeString(const QString &name, const QString &value)
{
    write(name, value);
}

void Registry::writeInteger(const QString &name, int value)
{
    write(name, value);
}

void Registry::deleteValue(const QString &name)
{
    // Deleting from a missing file does nothing and creates no file.
    if (!QFileInfo::exists(m_file))
        return;
    QSettings s(m_file, QSettings::IniFormat);
    s.beginGroup(m_group);
    s.remove(name);
    s.endGroup();
    s.sync();
    requireWritten(s, m_file);
}

QStringList Registry::valueNames() const
{
    QSettings s(m_file, QSettings::IniFormat);
    s.beginGroup(m_group);
    // Only the group's direct values are listed, not its subgroups.
    return s.childKeys();
}
