/*
 * Splits the path and deletes its last component relative to the opened parent; if that cannot be
 * opened, nothing is deleted.
 */
#include "platform/FileRemoval.h"

#include "platform/FileSystem.h"
#include "platform/Folder.h"

namespace platform {

SystemResult deleteFile(const QString &path)
{
    SystemResult error;
    const Folder parent = Folder::open(parentFolder(path), &error);
    if (!parent.valid())
        return error;
    return parent.deleteFile(NativeName::fromText(fileName(path)));
}

} // namespace platform
