/*
 * Wraps the default SQLite VFS so that writes to any database file under one chosen folder fail
 * with SQLITE_FULL, while every other call goes to the real VFS. SQLite allocates each open file
 * as a File header followed by the real VFS's file object, and each I/O method passes the call on
 * to that inner object. A FullDisk object installs the wrapper once as the default VFS and sets
 * the folder prefix. Its destructor clears the prefix. The full flag is set only when a file is
 * opened, so files that are already open keep their state.
 */
#include "FullDisk.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <sqlite3.h>

namespace {

// Default VFS found at install time. Non-null also means install has already run.
sqlite3_vfs *g_real = nullptr;
sqlite3_vfs g_vfs;
QByteArray g_folder; // empty: no disk is full

// Sits at the start of the block SQLite allocates for each open file; the real VFS's file follows
// directly after it.
struct File
{
    sqlite3_file base;
    bool full;
    // this + 1 points just past the header, into the room that install reserves through szOsFile.
    sqlite3_file *real() { return reinterpret_cast<sqlite3_file *>(this + 1); }
};

File *of(sqlite3_file *f)
{
    return reinterpret_cast<File *>(f);
}
const sqlite3_io_methods *realMethods(sqlite3_file *f)
{
    return of(f)->real()->pMethods;
}

int xClose(sqlite3_file *f)
{
    return realMethods(f)->xClose(of(f)->real());
}
int xRead(sqlite3_file *f, void *b, int n, sqlite3_int64 o)
{
    return realMethods(f)->xRead(of(f)->real(), b, n, o);
}
int xWrite(sqlite3_file *f, const void *b, int n, sqlite3_int64 o)
{
    // Only writes are refused; reads, syncs and truncates still reach the real file.
    if (of(f)->full)
        return SQLITE_FULL;
    return realMethods(f)->xWrite(of(f)->real(), b, n, o);
}
int xTruncate(sqlite3_file *f, sqlite3_int64 size)
{
    return realMethods(f)->xTruncate(of(f)->real(), size);
}
int xSync(sqlite3_file *f, int flags)
{
    return realMethods(f)->xSync(of(f)->real(), flags);
}
int xFileSize(sqlite3_file *f, sqlite3_int64 *size)
{
    return realMethods(f)->xFileSize(of(f)->real(), size);
}
int xLock(sqlite3_file *f, int l)
{
    return realMethods(f)->xLock(of(f)->real(), l);
}
int xUnlock(sqlite3_file *f, int l)
{
    return realMethods(f)->xUnlock(of(f)->real(), l);
}
int xCheckReservedLock(sqlite3_file *f, int *out)
{
    return realMethods(f)->xCheckReservedLock(of(f)->real(), out);
}
int xFileControl(sqlite3_file *f, int op, void *arg)
{
    return realMethods(f)->xFileControl(of(f)->real(), op, arg);
}
int xSectorSize(sqlite3_file *f)
{
    return realMethods(f)->xSectorSize(of(f)->real());
}
int xDeviceCharacteristics(sqlite3_file *f)
{
    return realMethods(f)->xDeviceCharacteristics(of(f)->real());
}
int xShmMap(sqlite3_file *f, int page, int size, int extend, void volatile **out)
{
    return realMethods(f)->xShmMap(of(f)->real(), page, size, extend, out);
}
int xShmLock(sqlite3_file *f, int offset, int n, int flags)
{
    return realMethods(f)->xShmLock(of(f)->real(), offset, n, flags);
}
void xShmBarrier(sqlite3_file *f)
{
    realMethods(f)->xShmBarrier(of(f)->real());
}
int xShmUnmap(sqlite3_file *f, int deleteFlag)
{
    return realMethods(f)->xShmUnmap(of(f)->real(), deleteFlag);
}

// Version 2 table: the shared-memory methods are filled in, and the version 3 fetch slots stay
// null.
const sqlite3_io_methods methods = {
    2,           xClose,       xRead,         xWrite,
    xTruncate,   xSync,        xFileSize,     xLock,
    xUnlock,     xCheckReservedLock, xFileControl, xSectorSize,
    xDeviceCharacteristics, xShmMap, xShmLock, xShmBarrier,
    xShmUnmap,   nullptr,      nullptr,
};

int xOpen(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *f, int flags, int *outFlags)
{
    File *file = of(f);
    // Zeroing leaves base.pMethods null, so a failed open gives SQLite no method table to call on
    // this file.
    std::memset(file, 0, sizeof(File));
    const int rc = g_real->xOpen(g_real, name, file->real(), flags, outFlags);
    if (rc != SQLITE_OK || !file->real()->pMethods)
        return rc;
    // Byte-prefix match: folder "/tmp/t" is stored as "/tmp/t/", so "/tmp/t/a.db" is full but
    // "/tmp/tx/a.db" is not. A null name is never full.
    file->full = !g_folder.isEmpty() && name && QByteArray(name).startsWith(g_folder);
    file->base.pMethods = &methods;
    return rc;
}

// Everything else as the real file system does it.
int xDelete(sqlite3_vfs *, const char *name, int syncDir)
{
    return g_real->xDelete(g_real, name, syncDir);
}
int xAccess(sqlite3_vfs *, const char *name, int flags, int *out)
{
    return g_real->xAccess(g_real, name, flags, out);
}
int xFullPathname(sqlite3_vfs *, const char *name, int n, char *out)
{
    return g_real->xFullPathname(g_real, name, n, out);
}
void *xDlOpen(sqlite3_vfs *, const char *name)
{
    return g_real->xDlOpen(g_real, name);
}
void xDlError(sqlite3_vfs *, int n, char *out)
{
    g_real->xDlError(g_real, n, out);
}
void (*xDlSym(sqlite3_vfs *, void *h, const char *sym))(void)
{
    return g_real->xDlSym(g_real, h, sym);
}
void xDlClose(sqlite3_vfs *, void *h)
{
    g_real->xDlClose(g_real, h);
}
int xRandomness(sqlite3_vfs *, int n, char *out)
{
    return g_real->xRandomness(g_real, n, out);
}
int xSleep(sqlite3_vfs *, int us)
{
    return g_real->xSleep(g_real, us);
}
int xCurrentTime(sqlite3_vfs *, double *out)
{
    return g_real->xCurrentTime(g_real, out);
}
int xGetLastError(sqlite3_vfs *, int n, char *out)
{
    return g_real->xGetLastError(g_real, n, out);
}
int xCurrentTimeInt64(sqlite3_vfs *, sqlite3_int64 *out)
{
    return g_real->xCurrentTimeInt64(g_real, out);
}

void install()
{
    // Runs only once; the wrapper then stays registered for the rest of the process.
    if (g_real)
        return;
    sqlite3_initialize();
    // A null name returns the current default, before this wrapper replaces it.
    g_real = sqlite3_vfs_find(nullptr);
    g_vfs = sqlite3_vfs{};
    g_vfs.iVersion = 2;
    // Room for the header plus the real file, e.g. a 16-byte File and a 120-byte real file give
    // 136.
    g_vfs.szOsFile = int(sizeof(File)) + g_real->szOsFile;
    g_vfs.mxPathname = g_real->mxPathname;
    g_vfs.zName = "quendal-fulldisk";
    g_vfs.xOpen = xOpen;
    g_vfs.xDelete = xDelete;
    g_vfs.xAccess = xAccess;
    g_vfs.xFullPathname = xFullPathname;
    g_vfs.xDlOpen = xDlOpen;
    g_vfs.xDlError = xDlError;
    g_vfs.xDlSym = xDlSym;
    g_vfs.xDlClose = xDlClose;
    g_vfs.xRandomness = xRandomness;
    g_vfs.xSleep = xSleep;
    g_vfs.xCurrentTime = xCurrentTime;
    g_vfs.xGetLastError = xGetLastError;
    g_vfs.xCurrentTimeInt64 = xCurrentTimeInt64;
    // The 1 makes it the default, so connections that name no VFS go through it.
    sqlite3_vfs_register(&g_vfs, 1);
}

} // namespace

FullDisk::FullDisk(const QString &folder)
{
    install();
    // Absolute and cleaned so that it matches the full pathnames SQLite passes to xOpen. The
    // trailing slash keeps sibling folders from matching.
    g_folder = QFile::encodeName(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()) + '/');
}

FullDisk::~FullDisk()
{
    // An empty prefix marks no file full for later opens.
    g_folder.clear();
}
