/*
 * Counts the non-folder entries below a folder by walking it depth first, one recursive call per
 * subfolder.
 */
#include "platform/FolderListing.h"

#include "platform/Folder.h"

namespace platform {

namespace {

qint64 countBelow(const Folder &folder)
{
    qint64 count = 0;
    const QList<FolderEntry> entries = folder.list();
    for (const FolderEntry &entry : entries) {
        if (entry.kind != EntryKind::Folder) {
            ++count;
            continue;
        }
        // Each level keeps its folder open during the recursion, so the descriptors in use grow
        // with the depth.
        const Folder sub = folder.openChild(entry.name, false);
        if (sub.valid())
            count += countBelow(sub);
    }
    return count;
}

} // namespace

qint64 countFiles(const QString &folder)
{
    const Folder opened = Folder::open(folder);
    return opened.valid() ? countBelow(opened) : 0;
}

} // namespace platform
