#pragma once

#include <QString>
#include <functional>

class QLibrary;

// Stands in for LoadLibrary, GetModuleHandle, GetProcAddress and FreeLibrary for the
// plug-ins. A relative path such as "dll\Backslip.dll" keeps its designed form; it is
// resolved against the program's own folder (never the working directory) and ".dll" maps
// to the platform's suffix: <program folder>/dll/Backslip.so. Libraries load with local
// symbols, so every plug-in keeps its own copy of the static libraries.
namespace Library {

using Handle = QLibrary *;

// The file that a relative plug-in path names.
QString filePath(const QString &relativePath);
// The handle of the library already loaded from this path, or nullptr.
Handle moduleHandle(const QString &relativePath);
// Loads the library; nullptr when it is missing or cannot be loaded.
Handle loadLibrary(const QString &relativePath);
// The export `name`, or nullptr.
void *procAddress(Handle handle, const char *name);
// Unloads the library and forgets the handle.
bool freeLibrary(Handle handle);

} // namespace Library
