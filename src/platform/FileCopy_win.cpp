#include "platform/FileCopy.h"

#include "platform/FileCopy_win_p.h"
#include "platform/FileSystem.h"
#include "platform/PlatformError.h"
#include "platform/WinSupport_p.h"

#include <QRandomGenerator>

#include <winioctl.h>

#include <cstring>
#include <memory>
#include <vector>

namespace platform {

using filecopy::SourceFile;
using filecopy::TargetPlace;
using filecopy::TargetWrite;
using win::Handle;
using win::joined;
using win::wide;

namespace {

// Large enough that the calls cost little against the data, small enough
// that progress and Cancel answer often.
constexpr DWORD ChunkSize = 1 << 20;

using filecopy::failed;

CopyOutcome failed(DWORD error)
{
    return failed(SystemResult::fromNative(int(error)));
}

CopyOutcome withStatus(CopyStatus status, DWORD error = 0)
{
    CopyOutcome outcome = error ? failed(error) : CopyOutcome{};
    outcome.status = status;
    return outcome;
}

// Why the entry at `path` may not be replaced, or 0. The system's copy
// refuses a read-only or hidden file; a folder is never replaced.
DWORD replaceRefusal(DWORD attributes)
{
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return win::IsFolderError;
    if (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN))
        return ERROR_ACCESS_DENIED;
    return 0;
}

// A name for a temporary entry in `folder`. No leading dot: Wine would show
// such a file hidden whatever its attributes, and the copy's attributes are
// checked on it.
QString temporaryName(const QString &folder)
{
    return joined(folder,
                  QStringLiteral("~fanfile-%1.tmp")
                      .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
}

// A hidden temporary file in `folder`, created anew.
HANDLE createTemporary(const QString &folder, QString &path)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        path = temporaryName(folder);
        const HANDLE h = ::CreateFileW(wide(path), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                       FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
        if (h != INVALID_HANDLE_VALUE || ::GetLastError() != ERROR_FILE_EXISTS)
            return h;
    }
    return INVALID_HANDLE_VALUE;
}

// Removes a temporary entry that will not be committed (a folder link is a
// folder entry).
void removeTemporary(const QString &path, bool folder)
{
    ::SetFileAttributesW(wide(path), FILE_ATTRIBUTE_NORMAL);
    if (folder)
        ::RemoveDirectoryW(wide(path));
    else
        ::DeleteFileW(wide(path));
}

// Whether the attributes `got` of a copy hold those of `source` that the
// user sees: an attribute the copy has that the source has not (the
// temporary file's hidden one), or a read-only one it lacks, fails the copy
// (the code returned); `lost` tells of a hidden or system attribute that the
// target's file system does not hold.
DWORD attributesHeld(DWORD source, DWORD got, bool &lost)
{
    const DWORD wanted = source & win::SeenAttributes;
    const DWORD have = got & win::SeenAttributes;
    if ((have & ~wanted) ||
        ((wanted & FILE_ATTRIBUTE_READONLY) && !(have & FILE_ATTRIBUTE_READONLY)))
        return ERROR_NOT_SUPPORTED;
    lost = (wanted & ~have) != 0;
    return 0;
}

// Gives the finished temporary entry at `path` the attributes of the source
// in place of its own, and reads them back. A target that refuses to set
// them (FAT under Wine, a share) keeps the copy as it is when it shows
// nothing the source does not: `lost` when it lacks one the user sees (a
// read-only one too), with the system's reason in `why`. A copy left with
// an attribute the source has not (the temporary file's hidden one) fails.
DWORD takeAttributes(const QString &path, DWORD source, bool &lost, SystemResult &why)
{
    DWORD got = INVALID_FILE_ATTRIBUTES;
    const DWORD refused = win::setAttributes(path, source & ~FILE_ATTRIBUTE_TEMPORARY, &got);
    if (refused != 0)
        got = ::GetFileAttributesW(wide(path));
    if (got == INVALID_FILE_ATTRIBUTES)
        return ::GetLastError();
    if (refused == 0)
        return attributesHeld(source, got, lost);
    const DWORD wanted = source & win::SeenAttributes;
    const DWORD have = got & win::SeenAttributes;
    if (have & ~wanted)
        return refused;
    if (wanted & ~have) {
        lost = true;
        why = SystemResult::fromNative(int(refused));
    }
    return 0;
}

// The identity of the open entry where the file system gives one that
// lasts: a file index of 0 (some network file systems give every file
// that) tells nothing.
FileId lastingIdOf(HANDLE h)
{
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(h, &info) ||
        (info.nFileIndexHigh == 0 && info.nFileIndexLow == 0))
        return {};
    return {info.dwVolumeSerialNumber, (quint64(info.nFileIndexHigh) << 32) | info.nFileIndexLow,
            true};
}

// That of the entry at `path` itself (a link is not followed), under any
// of its names: an 8.3 short name finds the entry of the long one.
FileId lastingIdOf(const QString &path)
{
    Handle h(win::openForAttributes(path, false));
    return h.valid() ? lastingIdOf(h.get()) : FileId{};
}

// Whether the entry at `place.path` may be replaced: an empty outcome
// (Done) lets the replace go on, noting what it replaces; a folder, an entry
// that `keep` protects and one the system's copy refuses (read-only or
// hidden) refuse it.
CopyOutcome replaceable(TargetPlace &place, DWORD attributes, const KeepEntry &keep)
{
    place.replaced = {};
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return failed(win::IsFolderError);
    const FileId existing = lastingIdOf(place.path);
    if (keep && existing.valid && keep(existing))
        return withStatus(CopyStatus::Kept);
    if (const DWORD refusal = replaceRefusal(attributes))
        return failed(refusal);
    place.replaced = existing;
    return {};
}

// The target as it is now, judged before anything is written: an empty
// outcome (Done) goes on with `place.path`, anything else refuses the copy.
CopyOutcome prepareTarget(const Folder &to, const NativeName &target, TargetRule rule,
                          const NameCandidate &candidate, const FileId &source,
                          const KeepEntry &keep, TargetPlace &place)
{
    place.folder = FolderPrivate::path(to);
    place.path = joined(place.folder, target.native());
    place.replaced = {};
    for (;;) {
        const DWORD attributes = ::GetFileAttributesW(wide(place.path));
        if (attributes == INVALID_FILE_ATTRIBUTES)
            return {};
        // The source itself under another name (a hard link) is never a
        // target, whatever the rule: not asked about, not numbered around.
        if (fileIdOf(place.path) == source)
            return withStatus(CopyStatus::SameFile);
        if (rule == TargetRule::FailIfExists)
            return withStatus(CopyStatus::TargetExists, ERROR_FILE_EXISTS);
        if (rule == TargetRule::Replace)
            return replaceable(place, attributes, keep);
        if (attributes & FILE_ATTRIBUTE_DIRECTORY)
            return failed(win::IsFolderError);
        place.path = joined(place.folder, candidate(++place.n).native());
    }
}

// Gives the finished temporary entry `tempPath` the target's name. A name
// taken meanwhile is never replaced unless replacing was asked for, nor an
// entry `keep` protects that took it; a numbered copy goes on to the next
// name. The temporary entry is removed when it cannot be committed.
CopyOutcome commitTemporary(const QString &tempPath, TargetPlace &place, TargetRule rule,
                            const NameCandidate &candidate, bool folder, const KeepEntry &keep)
{
    for (;;) {
        if (rule == TargetRule::Replace) {
            // What is there now is what the rename replaces.
            const DWORD attributes = ::GetFileAttributesW(wide(place.path));
            place.replaced = {};
            if (attributes != INVALID_FILE_ATTRIBUTES) {
                CopyOutcome refused = replaceable(place, attributes, keep);
                if (!refused.done()) {
                    removeTemporary(tempPath, folder);
                    return refused;
                }
            }
        }
        const DWORD flags =
            MOVEFILE_WRITE_THROUGH | (rule == TargetRule::Replace ? MOVEFILE_REPLACE_EXISTING : 0);
        if (::MoveFileExW(wide(tempPath), wide(place.path), flags))
            return {};
        const DWORD error = ::GetLastError();
        const bool taken = error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS;
        if (rule == TargetRule::Numbered && taken &&
            !(::GetFileAttributesW(wide(place.path)) & FILE_ATTRIBUTE_DIRECTORY)) {
            place.path = joined(place.folder, candidate(++place.n).native());
            continue;
        }
        removeTemporary(tempPath, folder);
        if (rule == TargetRule::FailIfExists && taken)
            return withStatus(CopyStatus::TargetExists, error);
        return failed(error);
    }
}

// The source as the copy read it, to tell whether it changed meanwhile.
struct CopiedSource {
    FileStamp stamp;
    QString path;
    bool followLink;
};

// Commits the finished temporary entry and tells what was written, and
// whether the source changed while it was copied. The copy's identity is
// `written`, read from the temporary entry before the rename, where the
// entry now under the target's name still has it: a file system whose
// identities change with a rename gives none that a later look-up could
// match, and the caller goes by names there.
CopyOutcome committedCopy(const QString &tempPath, TargetPlace &place, TargetRule rule,
                          const NameCandidate &candidate, bool folder, const CopiedSource &source,
                          bool attributesLost, const KeepEntry &keep, const FileId &written)
{
    CopyOutcome committed = commitTemporary(tempPath, place, rule, candidate, folder, keep);
    if (!committed.done())
        return committed;
    CopyOutcome outcome;
    outcome.source = source.stamp;
    outcome.written = NativeName::fromNative(fileName(place.path));
    outcome.attributesLost = attributesLost;
    if (written.valid && lastingIdOf(place.path) == written)
        outcome.target = written;
    outcome.replaced = place.replaced;
    Handle again(win::openForAttributes(source.path, source.followLink));
    outcome.sourceChanged = !again.valid() || !source.stamp.unchangedAt(win::stampOf(again.get()));
    return outcome;
}

// Copies the data of `in` to `out` in chunks, reporting after each one;
// a `hasher` hashes each chunk once written.
DWORD copyData(HANDLE in, HANDLE out, qint64 total, const CopyProgress &progress, bool &cancelled,
               ContentHasher *hasher = nullptr)
{
    std::vector<char> buffer(ChunkSize);
    qint64 done = 0;
    if (progress && !progress(total, 0)) {
        cancelled = true;
        return 0;
    }
    for (;;) {
        DWORD read = 0;
        if (!::ReadFile(in, buffer.data(), ChunkSize, &read, nullptr))
            return ::GetLastError();
        if (read == 0)
            return 0;
        if (const DWORD error = filecopy::writeData(out, buffer.data(), read))
            return error;
        if (hasher)
            hasher->add(buffer.data(), read);
        done += read;
        total = qMax(total, done);
        if (progress && !progress(total, done)) {
            cancelled = true;
            return 0;
        }
    }
}

} // namespace

namespace win {

DWORD namedStreams(const QString &path, QStringList &names)
{
    names.clear();
    WIN32_FIND_STREAM_DATA data;
    const HANDLE find = ::FindFirstStreamW(wide(path), FindStreamInfoStandard, &data, 0);
    if (find == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        // No stream at all (a folder without any), or a file system that
        // has none (FAT answers that it does not take the request).
        if (error == ERROR_HANDLE_EOF || error == ERROR_INVALID_PARAMETER ||
            error == ERROR_INVALID_FUNCTION || error == ERROR_NOT_SUPPORTED ||
            error == ERROR_CALL_NOT_IMPLEMENTED)
            return 0;
        return error;
    }
    do {
        const QString name = QString::fromWCharArray(data.cStreamName);
        if (name.compare(QLatin1String("::$DATA"), Qt::CaseInsensitive) != 0)
            names.append(name);
    } while (::FindNextStreamW(find, &data));
    const DWORD error = ::GetLastError();
    ::FindClose(find);
    return error == ERROR_HANDLE_EOF ? 0 : error;
}

bool holdsNamedStreams(HANDLE file)
{
    DWORD flags = 0;
    return ::GetVolumeInformationByHandleW(file, nullptr, 0, nullptr, nullptr, &flags, nullptr,
                                           0) &&
           (flags & FILE_NAMED_STREAMS);
}

DWORD copyStreams(const QString &sourcePath, const QString &targetPath, HANDLE target, bool &lost)
{
    QStringList names;
    if (const DWORD error = namedStreams(sourcePath, names))
        return error;
    if (names.isEmpty())
        return 0;
    if (!holdsNamedStreams(target)) {
        lost = true;
        return 0;
    }
    for (const QString &name : std::as_const(names)) {
        Handle in(::CreateFileW(wide(sourcePath + name), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
        if (!in.valid())
            return ::GetLastError();
        Handle stream(::CreateFileW(wide(targetPath + name), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
        if (!stream.valid())
            return ::GetLastError();
        bool cancelled = false;
        if (const DWORD error = copyData(in.get(), stream.get(), 0, {}, cancelled))
            return error;
        if (!::FlushFileBuffers(stream.get()))
            return ::GetLastError();
    }
    return 0;
}

} // namespace win

namespace {

CopyOutcome copyRegular(const Folder &from, const NativeName &name, bool followLink,
                        const Folder &to, const NativeName &target, TargetRule rule,
                        const NameCandidate &candidate, const CopyProgress &progress,
                        const KeepEntry &keep, bool hash)
{
    SourceFile source;
    if (const DWORD error = filecopy::openSource(from, name, followLink, source))
        return failed(error);
    // The target as it is now: refused before any data moves.
    TargetWrite write;
    write.to = {&to, target, rule, candidate, keep};
    CopyOutcome refusal;
    if (!filecopy::openTarget(write, source, refusal))
        return refusal;
    bool cancelled = false;
    std::unique_ptr<ContentHasher> hasher(hash ? new ContentHasher : nullptr);
    DWORD error = copyData(source.in.get(), write.out.get(), source.stamp.size, progress, cancelled,
                           hasher.get());
    if (cancelled)
        return filecopy::dropTarget(write, withStatus(CopyStatus::Cancelled));
    if (error == 0)
        error = filecopy::finishTarget(write, source);
    if (error != 0)
        return filecopy::dropTarget(write, failed(error));
    // The new name, taken only now.
    CopyOutcome outcome = filecopy::commitTarget(write, source);
    if (outcome.done() && hasher)
        outcome.hash = hasher->result();
    return outcome;
}

// The start of a reparse point's data: a junction's (mount point's) and a
// symbolic link's, which has flags before its names.
struct ReparseData {
    DWORD tag;
    WORD dataLength;
    WORD reserved;
    WORD substituteOffset;
    WORD substituteLength;
    WORD printOffset;
    WORD printLength;
};
constexpr DWORD ReparseHeaderSize = 8; // tag, data length, reserved
constexpr ULONG RelativeSymlink = 1;   // SYMLINK_FLAG_RELATIVE

// The name at `offset` (bytes) of `length` bytes after the name offsets,
// which follow `skip` more bytes in a symbolic link.
QString reparseName(const std::vector<char> &buffer, DWORD got, size_t skip, WORD offset,
                    WORD length)
{
    const size_t start = sizeof(ReparseData) + skip + offset;
    if (start + length > got)
        return {};
    return QString::fromWCharArray(reinterpret_cast<const wchar_t *>(buffer.data() + start),
                                   length / sizeof(wchar_t));
}

// Makes the link that `buffer` describes at `path`: a junction as the same
// reparse point, a symbolic link through the system's call (which any user
// may make where the system allows it). 0 or the system's code.
DWORD makeLink(const QString &path, const std::vector<char> &buffer, DWORD got, bool folder)
{
    ReparseData head;
    std::memcpy(&head, buffer.data(), sizeof head);
    if (head.tag == IO_REPARSE_TAG_MOUNT_POINT) {
        if (!::CreateDirectoryW(wide(path), nullptr))
            return ::GetLastError();
        Handle h(::CreateFileW(wide(path), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        DWORD unused = 0;
        if (h.valid() &&
            ::DeviceIoControl(h.get(), FSCTL_SET_REPARSE_POINT, const_cast<char *>(buffer.data()),
                              ReparseHeaderSize + head.dataLength, nullptr, 0, &unused, nullptr))
            return 0;
        const DWORD error = ::GetLastError();
        h.reset();
        ::RemoveDirectoryW(wide(path));
        return error;
    }
    if (head.tag != IO_REPARSE_TAG_SYMLINK || got < sizeof(ReparseData) + sizeof(ULONG))
        return ERROR_NOT_SUPPORTED;
    ULONG flags = 0;
    std::memcpy(&flags, buffer.data() + sizeof(ReparseData), sizeof flags);
    QString text = reparseName(buffer, got, sizeof flags, head.printOffset, head.printLength);
    if (text.isEmpty() || (flags & RelativeSymlink)) {
        text = reparseName(buffer, got, sizeof flags, head.substituteOffset, head.substituteLength);
        if (!(flags & RelativeSymlink) && text.startsWith(QLatin1String("\\??\\")))
            text = text.startsWith(QLatin1String("\\??\\UNC\\"))
                       ? QString(QLatin1String("\\\\") + text.mid(8))
                       : text.mid(4);
    }
    if (text.isEmpty())
        return ERROR_INVALID_DATA;
    const DWORD kind = folder ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0;
    bool made = ::CreateSymbolicLinkW(wide(path), wide(text),
                                      kind | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
    // Systems before developer mode refuse the flag itself.
    if (!made && ::GetLastError() == ERROR_INVALID_PARAMETER)
        made = ::CreateSymbolicLinkW(wide(path), wide(text), kind);
    if (!made)
        return ::GetLastError();
    // Wine answers success without making anything.
    const DWORD attributes = ::GetFileAttributesW(wide(path));
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return ERROR_NOT_SUPPORTED;
    return 0;
}

// Copies the link `name` (a junction or a symbolic link) as the link itself,
// never what it points to, with its attributes and time, under the same
// rules for the target as a file; where the system cannot make it, the copy
// fails with the system's reason.
CopyOutcome copyLink(const Folder &from, const NativeName &name, const Folder &to,
                     const NativeName &target, TargetRule rule, const NameCandidate &candidate,
                     const KeepEntry &keep)
{
    const QString sourcePath = joined(FolderPrivate::path(from), name.native());
    Handle in(::CreateFileW(wide(sourcePath), FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!in.valid())
        return failed(::GetLastError());
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(in.get(), &info))
        return failed(::GetLastError());
    if (!(info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return failed(ERROR_NOT_A_REPARSE_POINT);
    std::vector<char> buffer(MAXIMUM_REPARSE_DATA_BUFFER_SIZE);
    DWORD got = 0;
    if (!::DeviceIoControl(in.get(), FSCTL_GET_REPARSE_POINT, nullptr, 0, buffer.data(),
                           DWORD(buffer.size()), &got, nullptr))
        return failed(::GetLastError());
    if (got < sizeof(ReparseData))
        return failed(ERROR_INVALID_DATA);
    const FileStamp source = win::stampOf(in.get());
    in.reset();

    TargetPlace place;
    CopyOutcome refusal = prepareTarget(to, target, rule, candidate, source.id, keep, place);
    if (!refusal.done())
        return refusal;
    const bool folder = info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
    QString tempPath;
    DWORD error = ERROR_FILE_EXISTS;
    for (int attempt = 0; attempt < 100 && error == ERROR_FILE_EXISTS; ++attempt) {
        tempPath = temporaryName(place.folder);
        error = makeLink(tempPath, buffer, got, folder);
        if (error == ERROR_ALREADY_EXISTS)
            error = ERROR_FILE_EXISTS;
    }
    if (error != 0)
        return failed(error);
    // The link's own attributes (user folders' junctions are hidden and
    // system) and time, set through a handle of the link itself, never of
    // what it points to.
    bool lost = false;
    FileId written;
    {
        Handle link(::CreateFileW(
            wide(tempPath), FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
            FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        FILE_BASIC_INFO basic{};
        basic.LastWriteTime.LowPart = info.ftLastWriteTime.dwLowDateTime;
        basic.LastWriteTime.HighPart = LONG(info.ftLastWriteTime.dwHighDateTime);
        basic.FileAttributes = info.dwFileAttributes & win::SettableAttributes; // 0: as made
        BY_HANDLE_FILE_INFORMATION now;
        if (!link.valid() ||
            !::SetFileInformationByHandle(link.get(), FileBasicInfo, &basic, sizeof basic) ||
            !::GetFileInformationByHandle(link.get(), &now))
            error = ::GetLastError();
        else
            error = attributesHeld(info.dwFileAttributes, now.dwFileAttributes, lost);
        if (link.valid())
            written = lastingIdOf(link.get());
    }
    if (error != 0) {
        removeTemporary(tempPath, folder);
        return failed(error);
    }
    return committedCopy(tempPath, place, rule, candidate, folder, {source, sourcePath, false},
                         lost, keep, written);
}

} // namespace

namespace filecopy {

DWORD openSource(const Folder &from, const NativeName &name, bool followLink, SourceFile &source)
{
    source.path = joined(FolderPrivate::path(from), name.native());
    source.followLink = followLink;
    source.in.reset(::CreateFileW(wide(source.path), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_SEQUENTIAL_SCAN |
                                      (followLink ? 0 : FILE_FLAG_OPEN_REPARSE_POINT),
                                  nullptr));
    if (!source.in.valid() || !::GetFileInformationByHandle(source.in.get(), &source.info))
        return ::GetLastError();
    if (source.info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return win::IsFolderError;
    if (source.info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return ERROR_NOT_SUPPORTED;
    source.stamp = win::stampOf(source.in.get());
    return 0;
}

bool openTarget(TargetWrite &write, const SourceFile &source, CopyOutcome &outcome)
{
    const CopyTarget &to = write.to;
    outcome = prepareTarget(*to.folder, to.name, to.rule, to.candidate, source.stamp.id, to.keep,
                            write.place);
    if (!outcome.done())
        return false;
    write.out.reset(createTemporary(write.place.folder, write.tempPath));
    if (!write.out.valid()) {
        outcome = failed(SystemResult::fromNative(int(::GetLastError())));
        return false;
    }
    write.written = lastingIdOf(write.out.get());
    return true;
}

DWORD writeData(HANDLE out, const char *data, DWORD size)
{
    DWORD written = 0;
    if (!::WriteFile(out, data, size, &written, nullptr))
        return ::GetLastError();
    return written == size ? 0 : ERROR_DISK_FULL;
}

DWORD finishTarget(TargetWrite &write, const SourceFile &source)
{
    // Before the time is set: writing a stream counts as writing the file.
    DWORD error = win::copyStreams(source.path, write.tempPath, write.out.get(), write.lost);
    // The copy keeps the source's time and reaches the disk before it takes
    // the target's name: a move deletes its source only after that.
    if (error == 0 &&
        (!::SetFileTime(write.out.get(), nullptr, nullptr, &source.info.ftLastWriteTime) ||
         !::FlushFileBuffers(write.out.get())))
        error = ::GetLastError();
    write.out.reset();
    if (error == 0)
        error = takeAttributes(write.tempPath, source.info.dwFileAttributes, write.lost,
                               write.attributesError);
    return error;
}

CopyOutcome commitTarget(TargetWrite &write, const SourceFile &source)
{
    const CopyTarget &to = write.to;
    write.out.reset();
    CopyOutcome outcome = committedCopy(write.tempPath, write.place, to.rule, to.candidate, false,
                                        {source.stamp, source.path, source.followLink}, write.lost,
                                        to.keep, write.written);
    if (outcome.done())
        outcome.attributesError = write.attributesError;
    write.tempPath.clear(); // committed, or removed by the commit
    return outcome;
}

CopyOutcome dropTarget(TargetWrite &write, const CopyOutcome &outcome)
{
    write.out.reset();
    if (!write.tempPath.isEmpty())
        removeTemporary(write.tempPath, false);
    write.tempPath.clear();
    return outcome;
}

SystemResult failure(ErrorKind kind)
{
    switch (kind) {
    case ErrorKind::NotFound:
        return SystemResult::fromNative(ERROR_PATH_NOT_FOUND);
    case ErrorKind::IsFolder:
        return SystemResult::fromNative(win::IsFolderError);
    default:
        return SystemResult::fromNative(ERROR_NOT_SUPPORTED);
    }
}

// An entry is known by its volume's serial number and its file index,
// under any of its names (an 8.3 short name included).
CopyOutcome copyRegularEntry(const Folder &from, const NativeName &name, bool followLink,
                             const Folder &to, const NativeName &target, TargetRule rule,
                             const NameCandidate &candidate, const CopyProgress &progress,
                             const KeepEntry &keep, bool hash)
{
    return copyRegular(from, name, followLink, to, target, rule, candidate, progress, keep, hash);
}

CopyOutcome copyLinkEntry(const Folder &from, const NativeName &name, const Folder &to,
                          const NativeName &target, TargetRule rule, const NameCandidate &candidate,
                          const KeepEntry &keep)
{
    return copyLink(from, name, to, target, rule, candidate, keep);
}

CopyOutcome copyFifoEntry(const Folder &, const NativeName &, bool, const Folder &,
                          const NativeName &, TargetRule, const NameCandidate &, const KeepEntry &)
{
    return failed(failure(ErrorKind::Unsupported));
}

} // namespace filecopy

// Every copy is flushed to the disk before it takes its name, since Windows
// has no flush of a whole volume for a user; what is left is to see that the
// folders are there.
struct DurableWrite::State {
    QStringList folders;
    QString failedFolder;
    SystemResult result;
};

// The copies are written through to the disk as they are made; what is left
// is to tell a folder that went away.
DurableWrite::DurableWrite() : m_state(std::make_shared<State>())
{
}

void DurableWrite::add(const Folder &folder, const QString &path, const NativeName &)
{
    if (folder.valid() && !m_state->folders.contains(path))
        m_state->folders.append(path);
}

bool DurableWrite::empty() const
{
    return m_state->folders.isEmpty();
}

void DurableWrite::start()
{
    for (const QString &folder : std::as_const(m_state->folders)) {
        if (!directoryExists(folder)) {
            m_state->failedFolder = folder;
            m_state->result = SystemResult::fromNative(ERROR_PATH_NOT_FOUND);
            break;
        }
    }
}

DurableWrite::~DurableWrite() = default;

bool DurableWrite::wait(int)
{
    return true;
}

QString DurableWrite::failedFolder() const
{
    return m_state->failedFolder;
}

SystemResult DurableWrite::result() const
{
    return m_state->result;
}

} // namespace platform
