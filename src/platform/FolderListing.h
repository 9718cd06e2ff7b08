#pragma once

#include "platform/SystemResult.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace platform {

// One entry of a folder that is not a folder itself.
struct ListedFile {
    QString name;
    bool link = false; // a symbolic link, whatever it points to
};

// The entries of one folder in the order the system lists them, without
// "." and "..", hidden ones included. Symbolic links count as files, even
// those to folders, so that a walk never follows them.
struct FolderEntries {
    QList<ListedFile> files;
    QStringList folders;
};

// An empty listing when the folder cannot be read.
FolderEntries listFolder(const QString &path);

// The number of entries that are not folders at every depth below `folder`
// (links counted, never followed); folders that cannot be read count 0.
qint64 countFiles(const QString &folder);

// Creates `path` with every missing parent, reporting why it could not.
SystemResult createFolders(const QString &path);

// Gives `target` the permission bits of the folder `source`.
SystemResult copyFolderMode(const QString &source, const QString &target);

// The identity of a file or folder (links followed), to recognise one
// folder under two paths; invalid when it cannot be read.
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    bool valid = false;

    bool operator==(const FileIdentity &other) const
    {
        return valid && other.valid && device == other.device && inode == other.inode;
    }
};
FileIdentity fileIdentity(const QString &path);

} // namespace platform
