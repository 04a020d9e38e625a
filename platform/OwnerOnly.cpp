/*
 * Creates and tightens files and folders with POSIX calls so that only the owning user can reach
 * them, and tells why a file cannot be read. The helpers that change modes act only on paths owned
 * by the effective user.
 */
#include "OwnerOnly.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Missing paths and paths of another owner are skipped; chmod runs only when the mode bits differ,
// and a failed chmod is ignored.
void restrict(const QString &path, mode_t mode)
{
    struct stat st{};
    const QByteArray name = QFile::encodeName(path);
    if (::stat(name.constData(), &st) != 0 || st.st_uid != ::geteuid())
        return;
    if ((st.st_mode & 07777) != mode)
        ::chmod(name.constData(), mode);
}

} // namespace

namespace OwnerOnly {

bool makeFolder(const QString &folder)
{
    const QString clean = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    if (QFileInfo(clean).isDir())
        return true;
    // The missing folders, outermost first.
    QStringList missing;
    // Walks up to the first existing ancestor; for /a/b/c with only /a existing, missing becomes
    // [/a/b, /a/b/c].
    for (QString f = clean; !QFileInfo::exists(f); f = QFileInfo(f).absolutePath()) {
        missing.prepend(f);
        if (f == QLatin1String("/"))
            break;
    }
    for (const QString &f : missing)
        if (::mkdir(QFile::encodeName(f).constData(), 0700) != 0 && errno != EEXIST)
            return false;
    return QFileInfo(clean).isDir();
}

bool createFile(const QString &file)
{
    // With O_EXCL the call fails when anything already has the name, a symbolic link included.
    const int fd =
        ::open(QFile::encodeName(file).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

void restrictDatabase(const QString &file)
{
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        restrict(file + QLatin1String(suffix), 0600);
}

void restrictFolder(const QString &folder)
{
    restrict(folder, 0700);
}

int readError(const QString &file)
{
    const QByteArray path = QFile::encodeName(file);
    struct stat st{};
    if (::stat(path.constData(), &st) != 0)
        return errno;
    // A directory or device found at the path is reported as ENOENT.
    if (!S_ISREG(st.st_mode))
        return ENOENT;
    if (::access(path.constData(), R_OK) != 0)
        return errno;
    return 0;
}

bool noRights(int error)
{
    return error == EACCES || error == EPERM;
}

} // namespace OwnerOnly
