/*
 * Writes a copy into a hidden temporary file beside its target and renames it onto the target on
 * commit. If the copy is never committed, the file and its journals are deleted instead.
 * Construction checks the folder, sweeps parts left by dead writers, then opens the part and takes
 * an exclusive flock that lasts as long as the object. removeStale relies on that lock and on the
 * file's age to tell abandoned parts from live ones. FolderText and FolderWriteProblem supply the
 * sentences raised through DbError.
 */
#include "PartFile.h"

#include "DbError.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

const QString folderMissing = QStringLiteral("文件夹“%1”不存在。");
const QString cannotRename = QStringLiteral("无法写入文件“%1”：%2");

const char *const journals[] = {"-journal", "-wal", "-shm"};

void removeWithJournals(const QString &file)
{
    // Failures are ignored; journals that never existed are simply not found.
    QFile::remove(file);
    for (const char *suffix : journals)
        QFile::remove(file + QLatin1String(suffix));
}

// Whether nobody holds the lock on the file: its writer is gone.
bool unheld(const QString &file)
{
    // A part that cannot be opened counts as held and is kept; LOCK_NB makes flock fail at once
    // while a live writer holds the lock.
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd); // releases the lock taken here
    return free;
}

bool leftAlone(const QFileInfo &f)
{
    // For example, a part last written 61 seconds ago counts as left; one written 60 seconds ago
    // does not.
    return f.lastModified().secsTo(QDateTime::currentDateTime()) > PartFile::StaleSeconds;
}

} // namespace

QString FolderWriteProblem(const QString &folder)
{
    const QFileInfo info(folder);
    if (!info.exists())
        return folderMissing.arg(QDir::toNativeSeparators(folder));
    if (!info.isDir())
        return FolderText::notFolder(QDir::toNativeSeparators(folder));
    // Creating an entry needs both write and search rights on the folder; access checks them for
    // the real user id.
    if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0)
        return FolderText::noRights(QDir::toNativeSeparators(folder));
    return {};
}

PartFile::PartFile(const QString &target) : m_target(QFileInfo(target).absoluteFilePath())
{
    const QString folder = QFileInfo(m_target).absolutePath();
    if (const QString problem = FolderWriteProblem(folder); !problem.isEmpty())
        throw DbError(problem);
    removeStale(folder);
    // QTemporaryFile fills XXXXXX with six letters or digits, which matches the name removeStale
    // accepts, and creates the file for its owner only.
    m_file = std::make_unique<QTemporaryFile>(folder + QStringLiteral("/.quendal-XXXXXX.part"));
    // The file must outlive the object's close so that it can be renamed; the destructor does the
    // cleanup instead.
    m_file->setAutoRemove(false);
    // Cleared so that errno read after a failed open belongs to that attempt.
    errno = 0;
    if (!m_file->open()) {
        const int error = errno;
        if (error == ENOSPC || error == EDQUOT)
            throw DbError(FolderText::diskFull(QDir::toNativeSeparators(folder)));
        if (error == EACCES || error == EPERM || error == EROFS)
            throw DbError(FolderText::noRights(QDir::toNativeSeparators(folder)));
        throw DbError(FolderText::cannotWrite(QDir::toNativeSeparators(folder), m_file->errorString()));
    }
    m_path = m_file->fileName();
    ::flock(m_file->handle(), LOCK_EX | LOCK_NB);
}

PartFile::~PartFile()
{
    if (!m_committed && !m_path.isEmpty())
        removeWithJournals(m_path);
    // Closing lets the lock go.
}

void PartFile::commit(bool replace)
{
    // QFile::rename does not overwrite an existing file, so the old target is removed first and is
    // briefly absent.
    if (replace && QFileInfo::exists(m_target))
        QFile::remove(m_target);
    if (!QFile::rename(m_path, m_target)) {
        const QString why = QFileInfo::exists(m_target) ? QStringLiteral("文件已存在。")
                                                        : QStringLiteral("无法改名。");
        throw DbError(cannotRename.arg(QDir::toNativeSeparators(m_target), why));
    }
    // Set only after a successful rename, so a failed commit still lets the destructor delete the
    // part.
    m_committed = true;
}

void PartFile::removeStale(const QString &folder)
{
    // Only exact part names qualify; the wildcard below is wider and also picks up journals.
    static const QRegularExpression ours(QStringLiteral(R"(^\.quendal-[A-Za-z0-9]{6}\.part$)"));
    const QDir dir(folder);
    const QFileInfoList parts = dir.entryInfoList({QStringLiteral(".quendal-*.part*")},
                                                  QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &f : parts) {
        QString part = f.fileName();
        // Strips a journal suffix to find the part it belongs to; for example,
        // ".quendal-ab12CD.part-wal" gives ".quendal-ab12CD.part".
        for (const char *suffix : journals)
            if (part.endsWith(QLatin1String(suffix)))
                part.chop(int(qstrlen(suffix)));
        // The age is taken from each entry itself, so a journal must also be left unchanged for
        // StaleSeconds.
        if (!ours.match(part).hasMatch() || !leftAlone(f))
            continue;
        const QString partPath = dir.filePath(part);
        // A part goes, with its journals, only if nobody holds its lock; a journal goes only once
        // its part is gone.
        if (part == f.fileName()) {
            if (unheld(partPath))
                removeWithJournals(partPath);
        } else if (!QFileInfo::exists(partPath)) {
            // A journal whose part is gone.
            QFile::remove(f.absoluteFilePath());
        }
    }
}

QString FolderText::diskFull(const QString &folder)
{
    return QStringLiteral("磁盘空间不足，无法在文件夹“%1”中写入文件。").arg(folder);
}

QString FolderText::noRights(const QString &folder)
{
    return QStringLiteral("没有在文件夹“%1”中写入文件的权限。").arg(folder);
}

QString FolderText::notFolder(const QString &folder)
{
    return QStringLiteral("“%1”不是文件夹，而是一个文件。").arg(folder);
}

QString FolderText::cannotWrite(const QString &folder, const QString &why)
{
    return QStringLiteral("无法在文件夹“%1”中写入文件：%2").arg(folder, why);
}
