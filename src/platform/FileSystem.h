#pragma once

#include <QDateTime>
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

// The last component of a path (its file or folder name).
QString fileName(const QString &path);
// The path less its last component; the root stays the root.
QString parentFolder(const QString &path);
// `name` inside `folder`, with one separator between them.
QString joinPath(const QString &folder, const QString &name);

// The bytes handed to the system for a path.
QByteArray encodePath(const QString &path);

} // namespace platform

namespace platform {

// The last-write time of a file or folder (links followed), in local time;
// an invalid QDateTime when it cannot be read.
QDateTime lastWriteTime(const QString &path);

} // namespace platform
