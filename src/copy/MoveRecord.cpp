/*
 * Keeps count of the complete copies of each file, in a tree of folders that grows as names are
 * first asked for.
 */
#include "copy/MoveRecord.h"

void MovedFolder::addFile(const platform::NativeName &name, const platform::FileStamp &stamp)
{
    MovedFile &file = m_files[name];
    if (file.copies > 0 && !file.stamp.unchangedAt(stamp))
        file.changed = true;
    // The first stamp stays the reference: if copy 2 starts from an edited source, `changed` is
    // set and no later copy clears it.
    if (file.copies == 0)
        file.stamp = stamp;
    ++file.copies;
}

MovedFolder &MovedFolder::folder(const platform::NativeName &name)
{
    std::unique_ptr<MovedFolder> &sub = m_folders[name];
    if (!sub)
        sub = std::make_unique<MovedFolder>();
    return *sub;
}

const MovedFile *MovedFolder::file(const platform::NativeName &name) const
{
    const auto it = m_files.find(name);
    return it == m_files.end() ? nullptr : &it->second;
}

const MovedFolder *MovedFolder::findFolder(const platform::NativeName &name) const
{
    const auto it = m_folders.find(name);
    return it == m_folders.end() ? nullptr : it->second.get();
}
