// The copies of each kind of entry on POSIX systems: regular files, links
// and named pipes.
#include "platform/FileCopy_p.h"

#include "platform/DataMovement_p.h"
#include "platform/Folder_p.h"
#include "platform/PosixSupport_p.h"
#include "platform/TargetNames_p.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::filecopy {

using posix::Fd;

SystemResult failure(ErrorKind kind)
{
    switch (kind) {
    case ErrorKind::NotFound:
        return SystemResult::fromErrno(ENOENT);
    case ErrorKind::IsFolder:
        return SystemResult::fromErrno(EISDIR);
    default:
        return SystemResult::fromErrno(ENOTSUP);
    }
}

CopyOutcome copyRegularEntry(const Folder &from, const NativeName &name, bool followLink,
                             const Folder &to, const NativeName &target, TargetRule rule,
                             const NameCandidate &candidate, const CopyProgress &progress,
                             const KeepEntry &keep)
{
    // O_NONBLOCK keeps a FIFO put in the file's place from blocking the
    // open; it is refused below. For a regular file it means nothing, so it
    // stays: two calls fewer per file when copying thousands of small files.
    Fd in(::openat(int(FolderPrivate::handle(from)), name.native().constData(),
                   O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (followLink ? 0 : O_NOFOLLOW)));
    if (!in.valid())
        return failed(errno == ELOOP && !followLink ? ENOTSUP : errno);
    struct stat st;
    if (::fstat(in.get(), &st) != 0)
        return failed(errno);
    if (S_ISDIR(st.st_mode))
        return failed(EISDIR);
    if (!S_ISREG(st.st_mode))
        return failed(ENOTSUP);

    // Every rule writes an unnamed file where the file system has them, so
    // that nothing of a copy is left behind by a crash.
    Carried carried(in.get(), st);
    if (unnamedFilesWork()) {
        CopyOutcome outcome;
        if (copyUnnamed(in.get(), st, carried, to, target, rule, candidate, progress, keep,
                        outcome))
            return outcome;
    }

    TargetPlace place;
    quint64 n = 0;
    if (const int error = prepareTarget(place, to, target, rule, candidate, n, st, keep))
        return refusal(error);

    Fd out;
    const int created = createTemporary(place, [&](const char *temp) {
        out.reset(::openat(place.folder, temp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                           creationMode(carried)));
        return out.valid() ? 0 : errno;
    });
    if (created != 0)
        return failed(created);

    bool cancelled = false;
    int error = copyContent(in.get(), out.get(), st, carried, progress, cancelled);
    const FileId written = writtenId(out.get());
    if (error == 0 && !cancelled)
        error = out.close();
    if (error != 0 || cancelled) {
        out.reset();
        removeTemporary(place);
        return cancelled ? withStatus(CopyStatus::Cancelled) : failed(error);
    }
    CopyOutcome outcome = commitOutcome(place, rule, candidate, n, st, written);
    setCarried(outcome, carried);
    return outcome;
}

namespace {

// The identity of the finished temporary entry, before its commit.
FileId committedId(const TargetPlace &place)
{
    struct stat st;
    return ::fstatat(place.folder, place.tempName.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0
               ? idOf(st)
               : FileId();
}

} // namespace

CopyOutcome copyLinkEntry(const Folder &from, const NativeName &name, const Folder &to,
                          const NativeName &target, TargetRule rule,
                          const NameCandidate &candidate, const KeepEntry &keep)
{
    const int fromFd = int(FolderPrivate::handle(from));
    const char *path = name.native().constData();
    struct stat st;
    if (::fstatat(fromFd, path, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return failed(errno);
    if (!S_ISLNK(st.st_mode))
        return failed(EINVAL);
    // st_size is the length of the link's text, except on some pseudo file
    // systems; grow the buffer until the text fits.
    QByteArray text(qMax<qint64>(st.st_size, 255) + 1, Qt::Uninitialized);
    for (;;) {
        const ssize_t n = ::readlinkat(fromFd, path, text.data(), size_t(text.size()));
        if (n < 0)
            return failed(errno);
        if (n < text.size()) {
            text.truncate(n);
            break;
        }
        text.resize(text.size() * 2);
    }

    TargetPlace place;
    quint64 n = 0;
    if (const int error = prepareTarget(place, to, target, rule, candidate, n, st, keep))
        return refusal(error);
    const int created = createTemporary(place, [&](const char *temp) {
        return ::symlinkat(text.constData(), place.folder, temp) == 0 ? 0 : errno;
    });
    if (created != 0)
        return failed(created);
    const struct timespec times[2] = {{0, UTIME_OMIT}, st.st_mtim};
    ::utimensat(place.folder, place.tempName.constData(), times, AT_SYMLINK_NOFOLLOW);
    return commitOutcome(place, rule, candidate, n, st, committedId(place));
}

// A named pipe is made anew, never opened: opening one would wait for a writer.
CopyOutcome copyFifoEntry(const Folder &from, const NativeName &name, bool followLink,
                          const Folder &to, const NativeName &target, TargetRule rule,
                          const NameCandidate &candidate, const KeepEntry &keep)
{
    struct stat st;
    if (::fstatat(int(FolderPrivate::handle(from)), name.native().constData(), &st,
                  followLink ? 0 : AT_SYMLINK_NOFOLLOW) != 0)
        return failed(errno);
    if (!S_ISFIFO(st.st_mode))
        return failed(ENOTSUP);
    TargetPlace place;
    quint64 n = 0;
    if (const int error = prepareTarget(place, to, target, rule, candidate, n, st, keep))
        return refusal(error);
    const mode_t mode = creationMode(st);
    const int created = createTemporary(place, [&](const char *temp) {
        return ::mkfifoat(place.folder, temp, mode) == 0 ? 0 : errno;
    });
    if (created != 0)
        return failed(created);
    if ((mode & posix::creationMask()) != 0)
        ::fchmodat(place.folder, place.tempName.constData(), mode, 0);
    const struct timespec times[2] = {{0, UTIME_OMIT}, st.st_mtim};
    ::utimensat(place.folder, place.tempName.constData(), times, 0);
    return commitOutcome(place, rule, candidate, n, st, committedId(place));
}

} // namespace platform::filecopy
