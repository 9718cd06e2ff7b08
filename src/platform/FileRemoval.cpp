#include "platform/FileRemoval.h"

#include "platform/FileSystem.h"
#include "platform/Folder.h"

namespace platform {

namespace {

// Empties the subfolder `name` of `parent`. Every entry is named relative to
// an open folder, so a folder replaced by a link meanwhile is never followed.
void removeContents(const Folder &parent, const NativeName &name)
{
    parent.openToOwner(name);
    const Folder folder = parent.openChild(name, false);
    if (!folder.valid())
        return;
    // The whole listing first: removing entries while reading the folder may
    // make the system skip some.
    const QList<FolderEntry> entries = folder.list();
    for (const FolderEntry &entry : entries) {
        if (entry.kind == EntryKind::Folder) {
            removeContents(folder, entry.name);
            folder.removeEmptyFolder(entry.name);
        } else {
            folder.removeFile(entry.name);
        }
    }
}

} // namespace

bool removeTree(const QString &path)
{
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(pathSeparator()))
        trimmed.chop(1);
    if (trimmed.isEmpty() || isRootPath(trimmed))
        return false;
    SystemResult error;
    const Folder parent = Folder::open(parentFolder(trimmed), &error);
    if (!parent.valid())
        return error.kind == ErrorKind::NotFound;
    const NativeName name = NativeName::fromText(fileName(trimmed));
    const EntryKind kind = parent.kindOf(name, false, &error);
    if (!error.ok())
        return error.kind == ErrorKind::NotFound;
    if (kind != EntryKind::Folder)
        return parent.removeFile(name).ok();
    removeContents(parent, name);
    return parent.removeEmptyFolder(name).ok();
}

} // namespace platform
