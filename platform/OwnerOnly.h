#pragma once

#include <QString>

// Files and folders for their owner alone: the embedded databases, their journals, their
// backups and the per-user data folder are read by nobody else on the machine.
namespace OwnerOnly {

// Makes `folder` with every missing folder above it, each new one for its owner only
// (0700); folders that exist keep their mode. Answers false when it could not be made.
bool makeFolder(const QString &folder);
// Creates `file` empty, readable and writable by its owner only (0600). Answers false,
// with errno set, when it exists already or cannot be made.
bool createFile(const QString &file);
// Restricts an existing database file and the journals beside it (-journal, -wal, -shm)
// to their owner; files of other owners are left as they are.
void restrictDatabase(const QString &file);
// Restricts an existing folder to its owner (0700), if it is ours.
void restrictFolder(const QString &folder);

// Why this process cannot read `file`: 0 when it can, EACCES or EPERM when it lacks the
// rights (a file behind a folder of another user exists all the same), else what reaching
// it answered (ENOENT also for anything but a plain file).
int readError(const QString &file);
// Whether a readError() answer means missing rights rather than a missing file.
bool noRights(int error);

} // namespace OwnerOnly
