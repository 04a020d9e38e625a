/*
 * Maps plug-in paths to library files and keeps one QLibrary per resolved path in a process-wide
 * table. loadLibrary returns the cached handle on repeated calls, so one path always gives one
 * handle. freeLibrary drops the handle from the table, unloads it and deletes it; the handle must
 * not be used afterwards.
 */
#include "Library.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>

namespace {

// Loaded libraries by file path, as the system's table of loaded modules.
QHash<QString, QLibrary *> &loaded()
{
    static QHash<QString, QLibrary *> table;
    return table;
}

} // namespace

namespace Library {

QString filePath(const QString &relativePath)
{
    QString path = relativePath;
    path.replace('\\', '/');
    if (path.endsWith(QLatin1String(".dll"), Qt::CaseInsensitive))
        path = path.left(path.size() - 4) + QStringLiteral(".so");
    if (QDir::isAbsolutePath(path))
        return QDir::cleanPath(path);
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + '/' + path);
}

Handle moduleHandle(const QString &relativePath)
{
    return loaded().value(filePath(relativePath), nullptr);
}

Handle loadLibrary(const QString &relativePath)
{
    const QString file = filePath(relativePath);
    if (QLibrary *lib = loaded().value(file, nullptr))
        return lib;
    if (!QFileInfo::exists(file))
        return nullptr;
    auto *lib = new QLibrary(file);
    // A file that exists but fails to load is deleted and not cached, so a later call tries again.
    if (!lib->load()) {
        delete lib;
        return nullptr;
    }
    loaded().insert(file, lib);
    return lib;
}

void *procAddress(Handle handle, const char *name)
{
    if (!handle)
        return nullptr;
    return reinterpret_cast<void *>(handle->resolve(name));
}

bool freeLibrary(Handle handle)
{
    if (!handle)
        return false;
    // Searched by value, since the table is keyed by path.
    for (auto it = loaded().begin(); it != loaded().end(); ++it) {
        if (it.value() == handle) {
            loaded().erase(it);
            break;
        }
    }
    const bool ok = handle->unload();
    delete handle;
    return ok;
}

} // namespace Library
