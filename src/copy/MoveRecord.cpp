/*
 * Keeps what a move copied, folder by folder, and which entries the run wrote itself. Copies are
 * counted per file against the stamp of the first one, and the const lookups return null for names
 * not recorded. Written copies are remembered by identity and, where identities are not stable,
 * also by place; wrote checks both.
 */
#include "copy/MoveRecord.h"

void MovedFolder::addFile(const platform::NativeName &name, const platform::FileStamp &stamp)
{
    MovedFile &file = m_files[name];
    // If the first copy came from stamp A and the second from B, A is kept, copies becomes 2 and
    // changed is set for good, so a full count alone does not allow deletion.
    if (file.copies > 0 && !file.stamp.unchangedAt(stamp))
        file.changed = true;
    // keepFile may have made the entry already, so a zero count, not a new entry, marks the first
    // copy.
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

void MoveRecord::noteWritten(const platform::FileId &id, quint64 device,
                             const platform::NameRules &rules, const QString &place)
{
    if (id.valid)
        m_writtenIds.insert(id);
    if (!rules.stableIds && !place.isEmpty()) {
        m_writtenPlaces.insert(place);
        m_rules.insert(device, rules);
    }
}

bool MoveRecord::wrote(const platform::Folder &folder, const platform::NativeName &name,
                       const platform::FileStamp &now) const
{
    if (now.valid() && m_writtenIds.contains(now.id))
        return true;
    // Places are stored together with their device's rules, so a device without rules has no place
    // to compare.
    const auto rules = m_rules.constFind(folder.id().device);
    return rules != m_rules.cend() && m_writtenPlaces.contains(folder.placeOf(*rules, name));
}
