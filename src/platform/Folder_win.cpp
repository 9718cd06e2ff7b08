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

EntryKind kindOfAttributes(DWORD attributes)
{
    if (isLink(attributes))
        return EntryKind::Link;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? EntryKind::Folder : EntryKind::File;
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

Folder Folder::open(const QString &path, SystemResult *error)
{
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

bool Folder::canWriteInto() const
{
    // Access rules are not judged here; the system's refusal tells.
    return valid();
}

Folder Folder::openTargetChild(const NativeName &name, SystemResult *error) const
{
    // Links in folders are made by their owners or administrators only.
    return openChild(name, true, error);
}

Folder Folder::openChild(const NativeName &name, bool followLink, SystemResult *error) const
{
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
    return open(parentFolder(m_path), error);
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

SystemResult Folder::takePermissionsOf(const Folder &, bool *attributesLost) const
{
    // A new folder takes its permissions from the folder it is made in.
    if (attributesLost)
        *attributesLost = false;
    return {};
}

SystemResult Folder::removeFile(const NativeName &name) const
{
    if (!::DeleteFileW(wide(joined(m_path, name.native()))))
        return SystemResult::fromNative(int(::GetLastError()));
    return {};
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
    const DWORD attributes = ::GetFileAttributesW(wide(joined(m_path, name.native())));
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return SystemResult::fromNative(int(::GetLastError()));
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) && !isLink(attributes))
        return SystemResult::fromNative(int(win::IsFolderError));
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        if (!::RemoveDirectoryW(wide(joined(m_path, name.native()))))
            return SystemResult::fromNative(int(::GetLastError()));
        return {};
    }
    return removeFile(name);
}

SystemResult Folder::removeEmptyFolder(const NativeName &name) const
{
    if (!::RemoveDirectoryW(wide(joined(m_path, name.native()))))
        return SystemResult::fromNative(int(::GetLastError()));
    return {};
}

} // namespace platform
