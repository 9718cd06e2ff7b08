#pragma once

#include <QString>

namespace platform {

// Existence tests follow symbolic links, as the program's checks expect:
// a link to a folder is a folder, a dangling link is nothing.
bool fileExists(const QString &path);      // an existing entry that is not a folder
bool directoryExists(const QString &path); // an existing folder

// Creates `path` with every missing parent. Returns false when the folder
// does not exist afterwards.
bool forceDirectories(const QString &path);

// The native path separator and the root test ("ends with the separator").
QChar pathSeparator();
bool isRootPath(const QString &path);

// The bytes handed to the system for a path.
QByteArray encodePath(const QString &path);

} // namespace platform
