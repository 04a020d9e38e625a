#pragma once

#include <QString>
#include <QStringList>

// Stands in for the per-user registry. A key path such as
// "Software\Zorrel\Quendal\ServerConfig" keeps its designed form; under it the named
// values live in an INI file of the per-user config folder ("~/.config/Zorrel/Quendal.ini",
// group "ServerConfig"). The files are readable by their owner only. A write that cannot
// reach the file raises std::runtime_error.
class Registry
{
public:
    explicit Registry(const QString &keyPath);

    bool valueExists(const QString &name) const;
    QString readString(const QString &name, const QString &defaultValue = {}) const;
    int readInteger(const QString &name, int defaultValue = 0) const;
    void writeString(const QString &name, const QString &value);
    void writeInteger(const QString &name, int value);
    void deleteValue(const QString &name);
    QStringList valueNames() const;

    // The settings file that holds this key path.
    QString filePath() const { return m_file; }

private:
    void write(const QString &name, const QVariant &value);

    QString m_file;
    QString m_group;
};
