#pragma once

#include "platform/NameRules.h"
#include "platform/NativeName.h"
#include "platform/SystemResult.h"

#include <QList>
#include <QString>
#include <QtGlobal>

namespace platform {

// Which file on which volume: two paths name the same file or folder exactly
// when their identities are equal.
struct FileId {
    quint64 device = 0;
    quint64 inode = 0;
    bool valid = false;

    bool operator==(const FileId &other) const
    {
        return valid && other.valid && device == other.device && inode == other.inode;
    }
    friend size_t qHash(const FileId &id, size_t seed = 0)
    {
        return qHashMulti(seed, id.device, id.inode);
    }
};

// A file as it was at one moment: any write, truncation, replacement or
// change of its attributes gives another stamp.
struct FileStamp {
    FileId id;
    qint64 size = 0;
    qint64 modified = 0; // nanoseconds
    qint64 changed = 0;  // nanoseconds; the status change, which no program can set back
    quint64 links = 1;   // names of the file

    bool valid() const { return id.valid; }
    // Whether `now` is the file as it was. The status change counts only for
    // a file of one name: removing one of several names changes it too.
    bool unchangedAt(const FileStamp &now) const
    {
        return id == now.id && size == now.size && modified == now.modified &&
               (links > 1 || changed == now.changed);
    }
};

enum class EntryKind {
    File, // a regular file
    Folder,
    Link,    // a symbolic link, whatever it points to
    Fifo,    // a named pipe
    Special, // a socket or a device
    Unknown, // not told by the listing
};

struct FolderEntry {
    NativeName name;
    EntryKind kind = EntryKind::Unknown;
};

// An open folder. Entries are named relative to it, so a walk that holds its
// folders open is never led elsewhere by a folder renamed or replaced by a
// link meanwhile, and names go to the system exactly as it listed them.
class Folder {
public:
    Folder() = default;
    Folder(Folder &&other) noexcept;
    Folder &operator=(Folder &&other) noexcept;
    Folder(const Folder &) = delete;
    Folder &operator=(const Folder &) = delete;
    ~Folder();

    // Opens the folder at `path`; symbolic links on the way are followed.
    static Folder open(const QString &path, SystemResult *error = nullptr);
    // Opens the subfolder `name`; a link at `name` is followed only with `followLink`.
    Folder openChild(const NativeName &name, bool followLink, SystemResult *error = nullptr) const;
    // Opens the subfolder `name` of a folder the program writes into. A link
    // there is followed only when it belongs to this user or to the
    // administrator, as the system judges links in folders that others can
    // write, and so is every link its text leads through: another user's
    // link fails with UntrustedLink, so that nobody can turn a copy into
    // their folder towards files of this user. The link followed is the one
    // judged, whatever is renamed meanwhile.
    Folder openTargetChild(const NativeName &name, SystemResult *error = nullptr) const;
    // Opens the folder that holds this one now, wherever it was moved.
    Folder openParent(SystemResult *error = nullptr) const;
    // Creates the subfolder `name`, open to its owner only (without the
    // ACLs it would inherit) until takePermissionsOf gives it its final
    // mode, and opens it. Fails with
    // Exists when an entry of that name is there.
    Folder createChild(const NativeName &name, SystemResult *error = nullptr) const;

    // The same folder opened once more, wherever it is now: for a caller
    // that comes back to it after the walk that opened it has closed it.
    Folder duplicate(SystemResult *error = nullptr) const;

    bool valid() const { return m_handle >= 0; }
    // Whether this user may make entries in the folder.
    bool canWriteInto() const;
    // Whether this user may read the entry `name` (a link not followed is
    // read as a link: always).
    bool canRead(const NativeName &name, bool followLink) const;
    FileId id() const;
    // How the file system of this folder tells its entries apart.
    NameRules nameRules() const;
    // Where the entry `name` of this folder (the folder itself for an empty
    // name) lies, as a file system without stable identities tells it: the
    // device, and the path with every link resolved, folded by `rules`.
    // Equal for two spellings of one entry; empty when the system cannot
    // tell the folder's path.
    QString placeOf(const NameRules &rules, const NativeName &name = {}) const;

    // Every entry but "." and "..", hidden ones included, in the order the
    // system lists them; the whole listing is read before it returns.
    QList<FolderEntry> list(SystemResult *error = nullptr) const;

    // The kind and stamp of the entry `name` (a link itself unless `followLink`).
    EntryKind kindOf(const NativeName &name, bool followLink, SystemResult *error = nullptr) const;
    FileStamp stampOf(const NativeName &name, bool followLink) const;
    // The size of the regular file `name` (a link is not followed); -1 when
    // `name` is no regular file or cannot be read. Where the file system
    // would ask a server for it, the size it last knew is good enough.
    qint64 fileSizeOf(const NativeName &name) const;
    // The bytes a copy of the regular file `name` (a link is not followed)
    // writes, as copiedBytes tells them; -1 as for fileSizeOf.
    qint64 copiedBytesOf(const NativeName &name) const;

    // Gives this folder the permission bits of `source`, less the group and
    // other write bits that the process's creation mask takes away, with its
    // access rules (none where the source has none, whatever it inherited)
    // and extended attributes, and as root its owner and group. Where the
    // file system cannot hold one of them, the folder grants no more than
    // the source did and `attributesLost` tells so.
    SystemResult takePermissionsOf(const Folder &source, bool *attributesLost = nullptr) const;

    // Deletes the entry `name` that is not a folder (a link is deleted itself).
    SystemResult removeFile(const NativeName &name) const;
    // The same as the user's deletion of a file: a folder fails with
    // IsFolder, and a file the user may not write is refused with
    // AccessDenied, as the system refuses to delete a read-only file.
    SystemResult deleteFile(const NativeName &name) const;
    // Removes the subfolder `name` when it is empty.
    SystemResult removeEmptyFolder(const NativeName &name) const;

private:
    friend struct FolderPrivate; // Folder_p.h
    explicit Folder(qintptr handle) : m_handle(handle) {}

    qintptr m_handle = -1;
    mutable FileId m_id;
    // Where the system has no opening relative to a folder (Windows),
    // entries are named by the path the folder was opened at, which its open
    // handle keeps there; empty elsewhere.
    QString m_path;
};

// The identity of the file or folder at `path` (links followed); invalid
// when there is nothing there.
FileId fileIdOf(const QString &path);

} // namespace platform
