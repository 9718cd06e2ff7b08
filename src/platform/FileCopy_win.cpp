#include "platform/FileCopy.h"

#include "platform/FileCopy_p.h"
#include "platform/FileSystem.h"
#include "platform/PlatformError.h"
#include "platform/WinSupport_p.h"

#include <QRandomGenerator>

#include <vector>

namespace platform {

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

// A hidden temporary file in `folder`, created anew.
HANDLE createTemporary(const QString &folder, QString &path)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        path = joined(folder,
                      QStringLiteral(".~fanfile-%1.tmp")
                          .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        const HANDLE h = ::CreateFileW(wide(path), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                       FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
        if (h != INVALID_HANDLE_VALUE || ::GetLastError() != ERROR_FILE_EXISTS)
            return h;
    }
    return INVALID_HANDLE_VALUE;
}

// Copies the data of `in` to `out` in chunks, reporting after each one.
DWORD copyData(HANDLE in, HANDLE out, qint64 total, const CopyProgress &progress, bool &cancelled)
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
        DWORD written = 0;
        if (!::WriteFile(out, buffer.data(), read, &written, nullptr))
            return ::GetLastError();
        if (written != read)
            return ERROR_DISK_FULL;
        done += read;
        total = qMax(total, done);
        if (progress && !progress(total, done)) {
            cancelled = true;
            return 0;
        }
    }
}

CopyOutcome copyRegular(const Folder &from, const NativeName &name, bool followLink,
                        const Folder &to, const NativeName &target, TargetRule rule,
                        const NameCandidate &candidate, const CopyProgress &progress)
{
    const QString sourcePath = joined(FolderPrivate::path(from), name.native());
    Handle in(::CreateFileW(wide(sourcePath), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_SEQUENTIAL_SCAN |
                                (followLink ? 0 : FILE_FLAG_OPEN_REPARSE_POINT),
                            nullptr));
    if (!in.valid())
        return failed(::GetLastError());
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(in.get(), &info))
        return failed(::GetLastError());
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return failed(win::IsFolderError);
    if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return failed(ERROR_NOT_SUPPORTED);
    const FileStamp source = win::stampOf(in.get());

    // The target as it is now: refused before any data moves.
    QString targetPath = joined(FolderPrivate::path(to), target.native());
    quint64 n = 0;
    for (;;) {
        const DWORD attributes = ::GetFileAttributesW(wide(targetPath));
        if (attributes == INVALID_FILE_ATTRIBUTES)
            break;
        if (rule == TargetRule::FailIfExists)
            return withStatus(CopyStatus::TargetExists, ERROR_FILE_EXISTS);
        if (rule == TargetRule::Replace) {
            if (fileIdOf(targetPath) == source.id)
                return withStatus(CopyStatus::SameFile);
            if (const DWORD refusal = replaceRefusal(attributes))
                return failed(refusal);
            break;
        }
        if (attributes & FILE_ATTRIBUTE_DIRECTORY)
            return failed(win::IsFolderError);
        targetPath = joined(FolderPrivate::path(to), candidate(++n).native());
    }

    QString tempPath;
    Handle out(createTemporary(FolderPrivate::path(to), tempPath));
    if (!out.valid())
        return failed(::GetLastError());
    bool cancelled = false;
    DWORD error = copyData(in.get(), out.get(), source.size, progress, cancelled);
    if (error == 0 && !cancelled) {
        // The copy keeps the source's time and reaches the disk before it
        // takes the target's name: a move deletes its source only after that.
        ::SetFileTime(out.get(), nullptr, nullptr, &info.ftLastWriteTime);
        if (!::FlushFileBuffers(out.get()))
            error = ::GetLastError();
    }
    out.reset();
    if (error != 0 || cancelled) {
        ::DeleteFileW(wide(tempPath));
        return cancelled ? withStatus(CopyStatus::Cancelled) : failed(error);
    }
    ::SetFileAttributesW(wide(tempPath), info.dwFileAttributes & ~FILE_ATTRIBUTE_TEMPORARY);

    // The new name, taken only now; a name taken meanwhile is never replaced
    // unless replacing was asked for.
    for (;;) {
        const DWORD flags =
            MOVEFILE_WRITE_THROUGH | (rule == TargetRule::Replace ? MOVEFILE_REPLACE_EXISTING : 0);
        if (::MoveFileExW(wide(tempPath), wide(targetPath), flags))
            break;
        error = ::GetLastError();
        const bool taken = error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS;
        if (rule == TargetRule::Numbered && taken &&
            !(::GetFileAttributesW(wide(targetPath)) & FILE_ATTRIBUTE_DIRECTORY)) {
            targetPath = joined(FolderPrivate::path(to), candidate(++n).native());
            continue;
        }
        ::SetFileAttributesW(wide(tempPath), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileW(wide(tempPath));
        if (rule == TargetRule::FailIfExists && taken)
            return withStatus(CopyStatus::TargetExists, error);
        return failed(error);
    }

    CopyOutcome outcome;
    outcome.source = source;
    outcome.written = NativeName::fromNative(fileName(targetPath));
    Handle again(win::openForAttributes(sourcePath, followLink));
    outcome.sourceChanged = !again.valid() || !source.unchangedAt(win::stampOf(again.get()));
    return outcome;
}

} // namespace

namespace filecopy {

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

// Identities of files are not stable enough here to protect a target by
// them; the copy job protects its own targets by their names as well.
CopyOutcome copyRegularEntry(const Folder &from, const NativeName &name, bool followLink,
                             const Folder &to, const NativeName &target, TargetRule rule,
                             const NameCandidate &candidate, const CopyProgress &progress,
                             const KeepEntry &)
{
    return copyRegular(from, name, followLink, to, target, rule, candidate, progress);
}

// A link is copied only as what it points to here.
CopyOutcome copyLinkEntry(const Folder &, const NativeName &, const Folder &, const NativeName &,
                          TargetRule, const NameCandidate &, const KeepEntry &)
{
    return failed(failure(ErrorKind::Unsupported));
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

void DurableWrite::add(const Folder &folder, const QString &path)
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
