#pragma once

#include "platform/Folder.h"
#include "platform/NativeName.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <memory>
#include <unordered_map>
#include <vector>

// What a move run copied, folder by folder, so that its deletion pass
// deletes exactly the files of which a complete copy exists in every
// destination, as they were when they were copied.
struct MovedFile {
    platform::FileStamp stamp; // the source when its first copy began
    int copies = 0;            // destinations that received a complete copy
    bool changed = false;      // a later copy began from another state of the source
    bool kept = false;         // a copy was not proven to hold it: it stays
};

class MovedFolder {
public:
    // A complete copy of the entry `name` of this folder, taken from `stamp`.
    void addFile(const platform::NativeName &name, const platform::FileStamp &stamp);
    // A copy of the entry `name` was not proven equal: it stays.
    void keepFile(const platform::NativeName &name) { m_files[name].kept = true; }
    // The record of the subfolder `name`, made when missing.
    MovedFolder &folder(const platform::NativeName &name);

    const MovedFile *file(const platform::NativeName &name) const;
    const MovedFolder *findFolder(const platform::NativeName &name) const;

    // A copy of this folder could not take all of its access rules and
    // attributes: the folder itself stays.
    void keepFolder() { m_keep = true; }
    bool keepsFolder() const { return m_keep; }

private:
    bool m_keep = false;
    std::unordered_map<platform::NativeName, MovedFile> m_files;
    std::unordered_map<platform::NativeName, std::unique_ptr<MovedFolder>> m_folders;
};

struct MoveRecord {
    // Per source row, the record of the folder that holds the source: its
    // file, or its folder with the tree below.
    std::vector<MovedFolder> rows;
    int destinations = 0;

    // Notes a copy the run wrote, by its identity (when known) and, on a
    // file system (`device`) without stable identities, by its place.
    void noteWritten(const platform::FileId &id, quint64 device, const platform::NameRules &rules,
                     const QString &place);
    // Whether the entry `name` of `folder`, as it is now, is a copy the run
    // wrote: such a source is never deleted, whatever the record of it says.
    bool wrote(const platform::Folder &folder, const platform::NativeName &name,
               const platform::FileStamp &now) const;

private:
    QSet<platform::FileId> m_writtenIds;
    QSet<QString> m_writtenPlaces;
    QHash<quint64, platform::NameRules> m_rules; // of the devices with places
};
