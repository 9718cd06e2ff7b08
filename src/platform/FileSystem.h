#pragma once

#include "platform/SystemResult.h"

#include <QDateTime>
#include <QString>

namespace platform {

// Existence tests follow symbolic links, as the program's checks expect:
// a link to a folder is a folder, a dangling link is nothing.
bool fileExists(const QString &path);      // an existing entry that is not a folder
bool directoryExists(const QString &path); // an existing folder

// Creates the folder `path` with every missing parent; a folder already
// there is success. Fails with Exists when a file holds the name, NotFolder
// when a file stands where a parent should be, NotFound for an empty path.
SystemResult forceDirectories(const QString &path);

// The native path separator and the root test ("ends with the separator").
QChar pathSeparator();
bool isRootPath(const QString &path);

// The last component of a path (its file or folder name).
QString fileName(const QString &path);
// `path` less the separators it ends with; a root keeps its own ("/", "C:\").
QString withoutTrailingSeparators(const QString &path);
// The name that the file or folder at `path` goes by: its last component,
// separators at the end left aside ("/S/sub/" is "sub"). Empty for a root,
// which has no name.
QString entryName(const QString &path);
// The path less its last component; the root stays the root.
QString parentFolder(const QString &path);
// `name` inside `folder`, with one separator between them.
QString joinPath(const QString &folder, const QString &name);

// The last-write time of a file or folder (links followed), in local time;
// an invalid QDateTime when it cannot be read, with the reason in `error`.
QDateTime lastWriteTime(const QString &path, SystemResult *error = nullptr);

// The size in bytes of the file at `path` (links followed); -1 when there is
// none or it is a folder.
qint64 fileSize(const QString &path);

// The bytes a copy of the file at `path` (links followed) writes: where the
// copy keeps holes (POSIX), the data a sparse file holds rather than its
// size; a file that reports nothing allocated counts its size, as some file
// systems report no allocation at all. -1 as for fileSize.
qint64 copiedBytes(const QString &path);

// The space of the file system that holds `path` (links followed): the bytes
// this user may still write there, and the bytes in use. valid is false when
// the file system cannot be asked.
struct SpaceInfo {
    qint64 available = 0;
    qint64 used = 0;
    bool valid = false;
    // The file system tells its size; some report none at all (a FUSE daemon
    // that does not say, ramfs), and their available bytes mean nothing.
    bool sized = false;
    // The bytes in use are at least the bytes of the files it holds: not so
    // where files come from below (overlay), may be compressed, or where a
    // FUSE daemon reports what it likes.
    bool usedBoundsFiles = false;
};
SpaceInfo spaceOf(const QString &path);

} // namespace platform
