// The copies of each kind of entry on POSIX systems: regular files, links
// and named pipes.
#include "platform/FileCopy_p.h"

#include "platform/AccessRules_p.h"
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
                             const KeepEntry &keep, bool hash)
{
    Fd in;
    struct stat st;
    if (const int error = openSource(from, name, followLink, in, st))
        return failed(error);

    // Every rule writes an unnamed file where the file system has them, so
    // that nothing of a copy is left behind by a crash.
    Carried carried(in.get(), st);
    TargetWrite write;
    write.to = {&to, target, rule, candidate, keep};
    CopyOutcome outcome;
    if (!openTarget(write, in.get(), st, carried, outcome))
        return outcome;
    bool cancelled = false;
    std::unique_ptr<ContentHasher> hasher(hash ? new ContentHasher : nullptr);
    if (const int error =
            copyContent(in.get(), write.out.get(), st, carried, progress, cancelled, hasher.get()))
        return dropTarget(write, failed(error));
    if (cancelled)
        return dropTarget(write, withStatus(CopyStatus::Cancelled));
    outcome = commitTarget(write, st, carried);
    if (outcome.done() && hasher)
        outcome.hash = hasher->result();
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

// The temporary entry this process just made, of the source's kind, opened
// with `flags` (links not followed) so that nothing put under its name
// since is changed; `made` tells its owner and mode. False (errno set) when
// it cannot be opened or is not what this process made.
bool openTemporary(Fd &fd, const TargetPlace &place, int flags, const struct stat &source,
                   struct stat &made)
{
    fd.reset(::openat(place.folder, place.tempName.constData(), flags | O_NOFOLLOW | O_CLOEXEC));
    if (fd.valid() && (::fstat(fd.get(), &made) != 0 || made.st_uid != ::geteuid() ||
                       (made.st_mode & S_IFMT) != (source.st_mode & S_IFMT))) {
        fd.reset();
        errno = EACCES;
    }
    return fd.valid();
}

} // namespace

CopyOutcome copyLinkEntry(const Folder &from, const NativeName &name, const Folder &to,
                          const NativeName &target, TargetRule rule, const NameCandidate &candidate,
                          const KeepEntry &keep)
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
    place.sourceFolder = int(FolderPrivate::handle(from));
    place.sourceName = name.native();
    quint64 n = 0;
    if (const int error = prepareTarget(place, to, target, rule, candidate, n, st, keep))
        return refusal(error);
    const int created = createTemporary(place, [&](const char *temp) {
        return ::symlinkat(text.constData(), place.folder, temp) == 0 ? 0 : errno;
    });
    if (created != 0)
        return failed(created);
    // As root, the link keeps its owner: whose link it is decides whether
    // the system follows it in a shared folder.
    bool owned = true;
    if (posix::keepsOwners()) {
        struct stat made;
        Fd link;
        owned =
            openTemporary(link, place, O_PATH, st, made) && posix::takeOwner(link.get(), st, made);
    }
    const struct timespec times[2] = {{0, UTIME_OMIT}, st.st_mtim};
    ::utimensat(place.folder, place.tempName.constData(), times, AT_SYMLINK_NOFOLLOW);
    CopyOutcome outcome = commitOutcome(place, rule, candidate, n, st, committedId(place));
    if (outcome.done())
        outcome.attributesLost = !owned;
    return outcome;
}

// A named pipe is made anew, its source never opened: opening one would wait
// for a writer.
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
    place.sourceFolder = int(FolderPrivate::handle(from));
    place.sourceName = name.native();
    quint64 n = 0;
    if (const int error = prepareTarget(place, to, target, rule, candidate, n, st, keep))
        return refusal(error);
    // Open to its owner alone until its rules are set, as a regular file is
    // (a default ACL of the folder would grant others more), then opened
    // without waiting for a writer to set them.
    const int created = createTemporary(place, [&](const char *temp) {
        return ::mkfifoat(place.folder, temp, creationMode(st) & S_IRWXU) == 0 ? 0 : errno;
    });
    if (created != 0)
        return failed(created);
    struct stat made;
    Fd fifo;
    if (!openTemporary(fifo, place, O_RDONLY | O_NONBLOCK, st, made)) {
        const int error = errno;
        removeTemporary(place);
        return failed(error);
    }
    const bool owned = posix::takeOwner(fifo.get(), st, made);
    posix::dropAccessAcl(fifo.get());
    ::fchmod(fifo.get(), creationMode(st) & (owned ? 0777 : 0707));
    const struct timespec times[2] = {{0, UTIME_OMIT}, st.st_mtim};
    ::futimens(fifo.get(), times);
    CopyOutcome outcome = commitOutcome(place, rule, candidate, n, st, idOf(made));
    if (outcome.done())
        outcome.attributesLost = !owned;
    return outcome;
}

} // namespace platform::filecopy
