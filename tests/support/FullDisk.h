#pragma once

#include <QString>

// A full disk for the embedded engine: while it lives, every file the engine opens under
// `folder` (also in this process's Qt connections) can be made but not written, as on a
// disk without room; the engine answers as it does then ("database or disk is full").
class FullDisk
{
public:
    explicit FullDisk(const QString &folder);
    ~FullDisk();
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;
};
