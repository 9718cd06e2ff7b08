#include "platform/Folder.h"

#include "platform/FileSystem.h"
#include "platform/WinSupport_p.h"

namespace platform {

using win::Handle;
using win::joined;
using win::wide;

namespace win {

FileStamp stampOf(HANDLE h)
{
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(h, &info))
        return {};
    FILE_BASIC_INFO basic{};
    const bool changed = ::GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic);
    FileStamp stamp;
    stamp.id = {info.dwVolumeSerialNumber,
                (quint64(info.nFileIndexHigh) << 32) | info.nFileIndexLow, true};
    stamp.size = (qint64(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    stamp.modified = nanoseconds(info.ftLastWriteTime);
    stamp.changed = changed ? basic.ChangeTime.QuadPart * 100 : stamp.modified;
    stamp.links = info.nNumberOfLinks;
    return stamp;
}

DWORD setAttributes(const QString &path, DWORD attributes, DWORD *got)
{
    attributes &= SettableAttributes;
    // Read-only last: Wine keeps the other attributes with the file's
    // extended attributes, which it cannot write once the file is read-only,
    // so that setting all at once over a hidden file leaves it hidden.
    if (attributes & FILE_ATTRIBUTE_READONLY) {
        const DWORD first = attributes & ~FILE_ATTRIBUTE_READONLY;
        if (!::SetFileAttributesW(wide(path), first ? first : FILE_ATTRIBUTE_NORMAL))
            return ::GetLastError();
    }
    if (!::SetFileAttributesW(wide(path), attributes ? attributes : FILE_ATTRIBUTE_NORMAL))
        return ::GetLastError();
    if (got)
        *got = ::GetFileAttributesW(wide(path));
    return 0;
}

} // namespace win

namespace {

void setError(SystemResult *error, DWORD code)
{
    if (error)
        *error = SystemResult::fromNative(int(code));
}

bool isLink(DWORD attributes)
{
    return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// Deletes the entry at `path` that is no folder: a link to a folder goes as
// the folder entry it is, anything else as a file.
SystemResult removeEntry(const QString &path, DWORD attributes)
{
    const bool removed = (attributes & FILE_ATTRIBUTE_DIRECTORY) ? ::RemoveDirectoryW(wide(path))
                                                                 : ::DeleteFileW(wide(path));
    return removed ? SystemResult() : SystemResult::fromNative(int(::GetLastError()));
}

EntryKind kindOfAttributes(DWORD attributes)
{
    if (isLink(attributes))
        return EntryKind::Link;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? EntryKind::Folder : EntryKind::File;
}

// The attributes of the file (or folder link) at `path` that a removal is
// to take away; a folder itself is refused.
SystemResult fileToRemove(const QString &path, DWORD &attributes)
{
    attributes = ::GetFileAttributesW(wide(path));
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return SystemResult::fromNative(int(::GetLastError()));
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) && !isLink(attributes))
        return SystemResult::fromNative(int(win::IsFolderError));
    return {};
}

} // namespace

Folder::Folder(Folder &&other) noexcept
    : m_handle(other.m_handle), m_id(other.m_id), m_path(std::move(other.m_path))
{
    other.m_handle = -1;
}

Folder &Folder::operator=(Folder &&other) noexcept
{
    if (this != &other) {
        if (m_handle >= 0)
            ::CloseHandle(HANDLE(m_handle));
        m_handle = other.m_handle;
        m_id = other.m_id;
        m_path = std::move(other.m_path);
        other.m_handle = -1;
    }
    return *this;
}

Folder::~Folder()
{
    if (m_handle >= 0)
        ::CloseHandle(HANDLE(m_handle));
}

Folder Folder::open(const QString &given, SystemResult *error)
{
    if (given.isEmpty()) {
        setError(error, ERROR_PATH_NOT_FOUND);
        return {};
    }
    // Entries are named below the folder's long path, so that every name
    // reaches the file system as it is.
    const QString path = win::longPath(given);
    // Shared for deletion too, so that a folder emptied by a move can be
    // removed while its walk still holds it.
    Handle h(::CreateFileW(wide(path), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!h.valid()) {
        setError(error, ::GetLastError());
        return {};
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(h.get(), &info) ||
        !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        setError(error, ERROR_DIRECTORY);
        return {};
    }
    Folder folder(qintptr(h.release()));
    folder.m_path = path;
    return folder;
}

Folder Folder::duplicate(SystemResult *error) const
{
    HANDLE h = nullptr;
    if (m_handle < 0 ||
        !::DuplicateHandle(::GetCurrentProcess(), HANDLE(m_handle), ::GetCurrentProcess(), &h, 0,
                           FALSE, DUPLICATE_SAME_ACCESS)) {
        setError(error, m_handle < 0 ? ERROR_INVALID_HANDLE : ::GetLastError());
        return {};
    }
    Folder folder{qintptr(h)};
    folder.m_path = m_path;
    return folder;
}

bool Folder::canWriteInto() const
{
    // Access rules are not judged here; the system's refusal tells.
    return valid();
}

bool Folder::canRead(const NativeName &name, bool followLink) const
{
    // Opened for reading as the copy opens it, then let go.
    const QString path = joined(m_path, name.native());
    const HANDLE file = ::CreateFileW(
        wide(path), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | (followLink ? 0 : FILE_FLAG_OPEN_REPARSE_POINT),
        nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    ::CloseHandle(file);
    return true;
}

Folder Folder::openTargetChild(const NativeName &name, SystemResult *error) const
{
    // Links in folders are made by their owners or administrators only.
    return openChild(name, true, error);
}

Folder Folder::openChild(const NativeName &name, bool followLink, SystemResult *error) const
{
    // A long path passes "." and ".." to the file system as names: they are
    // steps of the path here.
    if (name.native() == QLatin1String(".."))
        return openParent(error);
    if (name.native() == QLatin1String("."))
        return open(m_path, error);
    const QString path = joined(m_path, name.native());
    if (!followLink) {
        const DWORD attributes = ::GetFileAttributesW(wide(path));
        if (attributes != INVALID_FILE_ATTRIBUTES && isLink(attributes)) {
            setError(error, ERROR_DIRECTORY);
            return {};
        }
    }
    return open(path, error);
}

Folder Folder::openParent(SystemResult *error) const
{
    return open(win::longParent(m_path), error);
}

Folder Folder::createChild(const NativeName &name, SystemResult *error) const
{
    if (!::CreateDirectoryW(wide(joined(m_path, name.native())), nullptr)) {
        setError(error, ::GetLastError());
        return {};
    }
    return openChild(name, false, error);
}

FileId Folder::id() const
{
    if (!m_id.valid && m_handle >= 0)
        m_id = win::stampOf(HANDLE(m_handle)).id;
    return m_id;
}

NameRules Folder::nameRules() const
{
    // NTFS: one identity per file under every name; names ignore letter case.
    NameRules rules;
    rules.ignoresCase = true;
    return rules;
}

namespace {

// The name the folder at `folder` lists the entry found under `name` by:
// the long name of an entry that `name` finds by its 8.3 short name; `name`
// itself when nothing is found. A name holds no wildcard on Windows, so the
// search finds that one entry.
QString listedName(const QString &folder, const QString &name)
{
    WIN32_FIND_DATAW data;
    const HANDLE find = ::FindFirstFileExW(wide(joined(folder, name)), FindExInfoBasic, &data,
                                           FindExSearchNameMatch, nullptr, 0);
    if (find == INVALID_HANDLE_VALUE)
        return name;
    ::FindClose(find);
    return QString::fromWCharArray(data.cFileName);
}

} // namespace

QString Folder::placeOf(const NameRules &rules, const NativeName &name) const
{
    if (!valid())
        return {};
    // An 8.3 short name is one more spelling of its entry.
    const QString path =
        name.isEmpty() ? m_path : joined(m_path, listedName(m_path, name.native()));
    return QString::number(id().device, 16) + u':' + rules.folded(path);
}

QList<FolderEntry> Folder::list(SystemResult *error) const
{
    QList<FolderEntry> entries;
    WIN32_FIND_DATAW data;
    const HANDLE find =
        ::FindFirstFileExW(wide(joined(m_path, QStringLiteral("*"))), FindExInfoBasic, &data,
                           FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE) {
        const DWORD code = ::GetLastError();
        if (code != ERROR_FILE_NOT_FOUND && code != ERROR_NO_MORE_FILES)
            setError(error, code);
        return entries;
    }
    do {
        const QString name = QString::fromWCharArray(data.cFileName);
        if (name == QLatin1String(".") || name == QLatin1String(".."))
            continue;
        entries.append({NativeName::fromNative(name), kindOfAttributes(data.dwFileAttributes)});
    } while (::FindNextFileW(find, &data));
    const DWORD code = ::GetLastError();
    if (code != ERROR_NO_MORE_FILES)
        setError(error, code);
    ::FindClose(find);
    return entries;
}

EntryKind Folder::kindOf(const NativeName &name, bool followLink, SystemResult *error) const
{
    const QString path = joined(m_path, name.native());
    const DWORD attributes = ::GetFileAttributesW(wide(path));
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        setError(error, ::GetLastError());
        return EntryKind::Unknown;
    }
    if (!followLink || !isLink(attributes))
        return kindOfAttributes(attributes);
    Handle h(win::openForAttributes(path, true));
    BY_HANDLE_FILE_INFORMATION info;
    if (!h.valid() || !::GetFileInformationByHandle(h.get(), &info)) {
        setError(error, ::GetLastError());
        return EntryKind::Unknown;
    }
    return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? EntryKind::Folder : EntryKind::File;
}

FileStamp Folder::stampOf(const NativeName &name, bool followLink) const
{
    Handle h(win::openForAttributes(joined(m_path, name.native()), followLink));
    return h.valid() ? win::stampOf(h.get()) : FileStamp{};
}

qint64 Folder::fileSizeOf(const NativeName &name) const
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExW(wide(joined(m_path, name.native())), GetFileExInfoStandard,
                                &data) ||
        (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
        return -1;
    return (qint64(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

qint64 Folder::copiedBytesOf(const NativeName &name) const
{
    // The system's copy writes every byte of a file, holes included.
    return fileSizeOf(name);
}

SystemResult Folder::takePermissionsOf(const Folder &source, bool *attributesLost) const
{
    // Access rules come from the folder it is made in; the attributes
    // (read-only, hidden, system, archive, ...) are the source's. Where they
    // do not all hold, the folder is not a complete copy.
    if (attributesLost)
        *attributesLost = false;
    BY_HANDLE_FILE_INFORMATION info;
    if (!valid() || !source.valid() ||
        !::GetFileInformationByHandle(HANDLE(source.m_handle), &info)) {
        if (attributesLost)
            *attributesLost = true;
        return SystemResult::fromNative(valid() && source.valid() ? int(::GetLastError())
                                                                  : ERROR_INVALID_HANDLE);
    }
    DWORD got = INVALID_FILE_ATTRIBUTES;
    const DWORD error = win::setAttributes(m_path, info.dwFileAttributes, &got);
    // A file system that refuses to set attributes (FAT under Wine, a
    // share) may still have those the user sees.
    if (error != 0)
        got = ::GetFileAttributesW(wide(m_path));
    const bool held = got != INVALID_FILE_ATTRIBUTES &&
                      (got & win::SeenAttributes) == (info.dwFileAttributes & win::SeenAttributes);
    // A new folder takes the source's named streams too; one that cannot
    // have them all is no complete copy either.
    bool streamsLost = false;
    const bool streamsHeld =
        win::copyStreams(source.m_path, m_path, HANDLE(m_handle), streamsLost) == 0 && !streamsLost;
    if (attributesLost && !(held && streamsHeld))
        *attributesLost = true;
    return SystemResult::fromNative(int(error));
}

SystemResult Folder::removeFile(const NativeName &name) const
{
    // As the rest of a folder moved whole: a read-only file is made
    // writable first, and keeps its attribute when it still cannot go.
    const QString path = joined(m_path, name.native());
    DWORD attributes = 0;
    if (const SystemResult refused = fileToRemove(path, attributes); !refused.ok())
        return refused;
    const bool readOnly = attributes & FILE_ATTRIBUTE_READONLY;
    if (readOnly) {
        if (const DWORD error = win::setAttributes(path, attributes & ~FILE_ATTRIBUTE_READONLY))
            return SystemResult::fromNative(int(error));
    }
    const SystemResult removed = removeEntry(path, attributes);
    if (!removed.ok() && readOnly)
        win::setAttributes(path, attributes); // as it was; the refusal is what counts
    return removed;
}

FileId fileIdOf(const QString &path)
{
    if (path.isEmpty())
        return {};
    Handle h(win::openForAttributes(path, true));
    return h.valid() ? win::stampOf(h.get()).id : FileId{};
}

SystemResult Folder::deleteFile(const NativeName &name) const
{
    // A read-only file is refused by the system itself.
    const QString path = joined(m_path, name.native());
    DWORD attributes = 0;
    if (const SystemResult refused = fileToRemove(path, attributes); !refused.ok())
        return refused;
    return removeEntry(path, attributes);
}

SystemResult Folder::removeEmptyFolder(const NativeName &name) const
{
    // A read-only folder goes as well, as a file does in removeFile.
    const QString path = joined(m_path, name.native());
    const DWORD attributes = ::GetFileAttributesW(wide(path));
    const bool readOnly =
        attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
    if (readOnly) {
        if (const DWORD error = win::setAttributes(path, attributes & ~FILE_ATTRIBUTE_READONLY))
            return SystemResult::fromNative(int(error));
    }
    if (::RemoveDirectoryW(wide(path)))
        return {};
    const SystemResult refused = SystemResult::fromNative(int(::GetLastError()));
    if (readOnly)
        win::setAttributes(path, attributes);
    return refused;
}

} // namespace platform
