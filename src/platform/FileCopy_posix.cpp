#include "platform/FileCopy.h"

#include "platform/AccessRules_p.h"
#include "platform/FileSystem.h"
#include "platform/Folder_p.h"
#include "platform/PlatformError.h"
#include "platform/PosixSupport_p.h"

#include <QRandomGenerator>
#include <QSet>

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

using posix::Fd;

// copy_file_range in chunks of this size is as fast as one call for the
// whole file and still gives regular progress reports (and reflinks each
// chunk where the file system can).
constexpr qint64 kKernelChunk = 8 * 1024 * 1024;
constexpr qint64 kBufferSize = 1024 * 1024;
constexpr int kNameMax = 255;

CopyOutcome failed(const SystemResult &error)
{
    CopyOutcome outcome;
    outcome.status = CopyStatus::Failed;
    outcome.error = error;
    return outcome;
}

CopyOutcome failed(int error)
{
    return failed(SystemResult::fromErrno(error));
}

CopyOutcome targetExists()
{
    CopyOutcome outcome = failed(EEXIST);
    outcome.status = CopyStatus::TargetExists;
    return outcome;
}

// Answers of the target checks that are no errors of the system's.
constexpr int kSameFile = -1; // the target is the source itself
constexpr int kKept = -2;     // the target is an entry the caller keeps

CopyOutcome withStatus(CopyStatus status)
{
    CopyOutcome outcome;
    outcome.status = status;
    return outcome;
}

FileId idOf(const struct stat &st)
{
    return {quint64(st.st_dev), quint64(st.st_ino), true};
}

FileStamp stampOf(const struct stat &st)
{
    return {idOf(st), qint64(st.st_size), posix::nanoseconds(st.st_mtim),
            posix::nanoseconds(st.st_ctim), quint64(st.st_nlink)};
}

// The target's folder, held open so that the temporary file and the final
// name are resolved in the same folder even if its path changes meanwhile.
struct TargetPlace {
    int folder = -1;
    QByteArray name;
    QByteArray tempName;
    FileId replaced; // the entry of the target's name that a replace replaces
};

// ".<name>.fanfile-XXXXXX", the name shortened (at a character boundary)
// where the whole would exceed the file system's name limit.
QByteArray temporaryName(const QByteArray &name)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const QByteArray suffix = QByteArrayLiteral(".fanfile-");
    qsizetype keep = qMin<qsizetype>(name.size(), kNameMax - 1 - suffix.size() - 6);
    while (keep > 0 && keep < name.size() && (uchar(name.at(keep)) & 0xC0) == 0x80)
        --keep;
    QByteArray temp = '.' + name.left(keep) + suffix;
    for (int i = 0; i < 6; ++i)
        temp += letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)];
    return temp;
}

// Creates the temporary entry with `create`, which must fail with EEXIST
// rather than reuse an existing name.
template <typename Create> int createTemporary(TargetPlace &place, Create create)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        place.tempName = temporaryName(place.name);
        const int error = create(place.tempName.constData());
        if (error != EEXIST)
            return error;
    }
    return EEXIST;
}

void removeTemporary(const TargetPlace &place)
{
    ::unlinkat(place.folder, place.tempName.constData(), 0);
}

// Refuses early what the final rename would refuse, before any data moves:
// EEXIST for fail-if-exists with an existing entry, kSameFile for the source
// itself under the target's name, kKept for an entry that `keep` protects.
// Notes in `place` what a replace would replace.
int checkTarget(TargetPlace &place, TargetRule rule, const struct stat &source,
                const KeepEntry &keep = {})
{
    struct stat st;
    place.replaced = {};
    if (::fstatat(place.folder, place.name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? 0 : errno;
    if (st.st_dev == source.st_dev && st.st_ino == source.st_ino)
        return kSameFile;
    if (rule == TargetRule::FailIfExists)
        return EEXIST;
    if (S_ISDIR(st.st_mode))
        return EISDIR;
    if (keep && keep(idOf(st)))
        return kKept;
    place.replaced = idOf(st);
    // The rename would replace a file the user may not write; refuse it as
    // the system copy refuses a read-only target.
    if (S_ISREG(st.st_mode) &&
        ::faccessat(place.folder, place.name.constData(), W_OK, AT_EACCESS) != 0 &&
        (errno == EACCES || errno == EPERM))
        return errno;
    return 0;
}

// The first free name from candidate(n) on: nothing there (a dangling link
// takes its name); a folder there fails the copy.
int chooseCandidate(TargetPlace &place, const NameCandidate &candidate, quint64 &n)
{
    for (;; ++n) {
        place.name = candidate(n).native();
        struct stat st;
        if (::fstatat(place.folder, place.name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return errno == ENOENT ? 0 : errno;
        if (S_ISDIR(st.st_mode))
            return EISDIR;
    }
}

// Gives the finished temporary entry the target's name; `exclusive` never
// replaces an entry of that name.
int commit(const TargetPlace &place, bool exclusive)
{
    const int dir = place.folder;
    const char *temp = place.tempName.constData();
    const char *name = place.name.constData();
    if (!exclusive)
        return ::renameat(dir, temp, dir, name) == 0 ? 0 : errno;
    if (::renameat2(dir, temp, dir, name, RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // No RENAME_NOREPLACE here: a hard link is just as exclusive.
    if (::linkat(dir, temp, dir, name, 0) == 0) {
        ::unlinkat(dir, temp, 0);
        return 0;
    }
    if (errno != EPERM && errno != EOPNOTSUPP)
        return errno;
    // Nor hard links (FAT): test and rename, the best such a file system allows.
    struct stat st;
    if (::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) == 0)
        return EEXIST;
    return ::renameat(dir, temp, dir, name) == 0 ? 0 : errno;
}

CopyOutcome doneOutcome(const TargetPlace &place, const struct stat &source, const FileId &written)
{
    CopyOutcome done;
    done.source = stampOf(source);
    done.written = NativeName::fromNative(place.name);
    done.target = written;
    done.replaced = place.replaced;
    return done;
}

// Commits under the rule; a numbered copy whose name was taken meanwhile
// goes on to the next free candidate. `written` is the copy's identity.
CopyOutcome commitOutcome(TargetPlace &place, TargetRule rule, const NameCandidate &candidate,
                          quint64 n, const struct stat &source, const FileId &written)
{
    for (;;) {
        const int error = commit(place, rule != TargetRule::Replace);
        if (error == 0)
            return doneOutcome(place, source, written);
        if (rule == TargetRule::Numbered && error == EEXIST) {
            ++n;
            if (const int chosen = chooseCandidate(place, candidate, n)) {
                removeTemporary(place);
                return failed(chosen);
            }
            continue;
        }
        removeTemporary(place);
        return rule == TargetRule::FailIfExists && error == EEXIST ? targetExists() : failed(error);
    }
}

// Settles the target's name under the rule before anything is written.
// Returns 0, an errno (EEXIST: target exists) or an answer of checkTarget.
int prepareTarget(TargetPlace &place, const Folder &to, const NativeName &target, TargetRule rule,
                  const NameCandidate &candidate, quint64 &n, const struct stat &source,
                  const KeepEntry &keep)
{
    place.folder = int(FolderPrivate::handle(to));
    place.name = target.native();
    if (place.folder < 0)
        return ENOENT;
    if (place.name.isEmpty())
        return EINVAL;
    // The target itself is checked first in every rule, so that the source
    // under another path is never copied onto itself.
    const int checked =
        checkTarget(place, rule == TargetRule::Numbered ? TargetRule::Replace : rule, source, keep);
    if (rule != TargetRule::Numbered || checked == kSameFile)
        return checked;
    place.replaced = {};
    n = 0;
    return chooseCandidate(place, candidate, n);
}

CopyOutcome refusal(int error)
{
    if (error == kSameFile)
        return withStatus(CopyStatus::SameFile);
    if (error == kKept)
        return withStatus(CopyStatus::Kept);
    return error == EEXIST ? targetExists() : failed(error);
}

int writeAll(int out, const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(out, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data += n;
        size -= n;
    }
    return 0;
}

bool fallsBack(int error)
{
    return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP ||
           error == EPERM || error == EBADF;
}

enum class Method { CopyFileRange, SendFile, ReadWrite };

// Copies from the offsets of `in` and `out` to the end of `in`. The kernel
// copies come first; a method that refuses on its first call (another file
// system, no support) or copies nothing although bytes remain gives way to
// the next. Returns an errno, or 0 with `cancelled` telling the answer of
// the progress callback.
int copyData(int in, int out, qint64 total, const CopyProgress &progress, bool &cancelled)
{
    // Once the size the file had at the start is copied, the call that
    // would only report the end is saved; a file that grew meanwhile is
    // copied as far as the last chunk reached.
    const qint64 size = total;
    qint64 done = 0;
    if (progress && !progress(total, done)) {
        cancelled = true;
        return 0;
    }
    Method method = Method::CopyFileRange;
    std::unique_ptr<char[]> buffer;
    for (;;) {
        ssize_t n = 0;
        switch (method) {
        case Method::CopyFileRange:
            n = ::copy_file_range(in, nullptr, out, nullptr, size_t(kKernelChunk), 0);
            break;
        case Method::SendFile:
            n = ::sendfile(out, in, nullptr, size_t(kKernelChunk));
            break;
        case Method::ReadWrite:
            if (!buffer)
                buffer.reset(new char[kBufferSize]);
            n = ::read(in, buffer.get(), size_t(kBufferSize));
            if (n > 0) {
                if (const int error = writeAll(out, buffer.get(), n))
                    return error;
            }
            break;
        }
        const bool first = done == 0;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (!(first && method != Method::ReadWrite && fallsBack(errno)))
                return errno;
            method = Method(int(method) + 1);
            continue;
        }
        if (n == 0) {
            if (first && total > 0 && method != Method::ReadWrite) {
                method = Method(int(method) + 1);
                continue;
            }
            return 0;
        }
        done += n;
        total = qMax(total, done);
        if (progress && !progress(total, done)) {
            cancelled = true;
            return 0;
        }
        if (size > 0 && done >= size)
            return 0;
    }
}

// Copies only the data extents of a sparse file, so that its holes stay
// holes, then gives the copy the source's size.
int copySparse(int in, int out, qint64 size, const CopyProgress &progress, bool &cancelled)
{
    if (progress && !progress(size, 0)) {
        cancelled = true;
        return 0;
    }
    bool kernel = true;
    std::unique_ptr<char[]> buffer;
    off_t pos = 0;
    while (pos < size) {
        off_t inOff = ::lseek(in, pos, SEEK_DATA);
        if (inOff < 0) {
            if (errno == ENXIO)
                break; // only a hole is left
            return errno;
        }
        off_t end = ::lseek(in, inOff, SEEK_HOLE);
        if (end < 0)
            return errno;
        end = qMin<off_t>(end, size);
        off_t outOff = inOff;
        while (inOff < end) {
            const size_t want = size_t(qMin<qint64>(end - inOff, kKernelChunk));
            ssize_t n = -1;
            if (kernel) {
                n = ::copy_file_range(in, &inOff, out, &outOff, want, 0);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0 && !fallsBack(errno))
                    return errno;
                kernel = n >= 0;
            }
            if (!kernel) {
                if (!buffer)
                    buffer.reset(new char[kBufferSize]);
                n = ::pread(in, buffer.get(), qMin<size_t>(want, kBufferSize), inOff);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0)
                    return errno;
                for (ssize_t written = 0; written < n;) {
                    const ssize_t w = ::pwrite(out, buffer.get() + written, size_t(n - written),
                                               outOff + written);
                    if (w < 0 && errno != EINTR)
                        return errno;
                    written += qMax<ssize_t>(w, 0);
                }
                inOff += n;
                outOff += n;
            }
            if (n == 0) {
                end = inOff; // the source shrank meanwhile
                break;
            }
            if (progress && !progress(size, inOff)) {
                cancelled = true;
                return 0;
            }
        }
        pos = end;
    }
    return ::ftruncate(out, size) == 0 ? 0 : errno;
}

// The temporary file is created with the source's permission bits; only
// those the creation mask took away are set again, which saves a call for
// nearly every file.
mode_t creationMode(const struct stat &source)
{
    return source.st_mode & 0777;
}

// What the copy of a regular file carries from its source besides the data,
// and what it learns on the way.
struct Carried {
    posix::CarriedAttributes attributes;
    bool lost = false;    // an attribute or access rule the target could not hold
    bool changed = false; // the source was written to while its data was copied

    Carried(int source, const struct stat &st) : attributes(source, st.st_mode) {}
};

// A copy is created no wider than its source's access rules allow, and
// writable by its owner while its attributes are set.
mode_t creationMode(const Carried &carried)
{
    return carried.attributes.safeMode() | (carried.attributes.hasUserAttributes() ? S_IWUSR : 0);
}

// Attributes, mode, access rules and modification time after the data,
// which would change the time. File systems that cannot store mode and time
// (FAT) still take the data; attributes they cannot hold mark the copy.
int copyAttributes(int out, const struct stat &source, Carried &carried)
{
    const auto ignorable = [](int error) { return error == EPERM || error == EOPNOTSUPP; };
    if (!carried.attributes.copyAttributes(out))
        carried.lost = true;
    // The mode before the access rules, whose mask then sets the group bits.
    const mode_t mode = carried.attributes.safeMode();
    const mode_t created = creationMode(carried);
    if ((created != mode || (created & posix::creationMask()) != 0) && ::fchmod(out, mode) != 0 &&
        !ignorable(errno))
        return errno;
    if (!carried.attributes.copyAccessRules(out))
        carried.lost = true;
    const struct timespec times[2] = {{0, UTIME_OMIT}, source.st_mtim};
    if (::futimens(out, times) != 0 && !ignorable(errno))
        return errno;
    return 0;
}

bool isSparse(const struct stat &st)
{
    return st.st_size > 0 && qint64(st.st_blocks) * 512 < qint64(st.st_size);
}

// Data, then attributes, mode and modification time. The source is looked
// at again once its data is in, to tell whether it changed meanwhile.
int copyContent(int in, int out, const struct stat &st, Carried &carried,
                const CopyProgress &progress, bool &cancelled)
{
    const int error = isSparse(st) ? copySparse(in, out, st.st_size, progress, cancelled)
                                   : copyData(in, out, st.st_size, progress, cancelled);
    if (error != 0 || cancelled)
        return error;
    struct stat now;
    carried.changed = ::fstat(in, &now) != 0 || !stampOf(st).unchangedAt(stampOf(now));
    return copyAttributes(out, st, carried);
}

void setCarried(CopyOutcome &outcome, const Carried &carried)
{
    if (!outcome.done())
        return;
    outcome.attributesLost = carried.lost;
    outcome.sourceChanged = carried.changed;
}

// A file without a name (O_TMPFILE) takes its name with one link once it is
// complete: no temporary entry to make and rename, and nothing left behind
// by a failure or a cancel, whose file vanishes with its descriptor. The
// link goes through /proc, which must be there.
bool unnamedFilesWork()
{
    static const bool work = ::access("/proc/self/fd", X_OK) == 0;
    return work;
}

int linkUnnamed(int fd, int folder, const char *name)
{
    // Linking a descriptor directly needs a privilege that root has; the
    // path through /proc works for everyone.
    static bool direct = true;
    if (direct) {
        if (::linkat(fd, "", folder, name, AT_EMPTY_PATH) == 0)
            return 0;
        if (errno != ENOENT && errno != EPERM)
            return errno;
        direct = false;
    }
    char path[40];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    return ::linkat(AT_FDCWD, path, folder, name, AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

// The identity of the open copy.
FileId writtenId(int out)
{
    struct stat st;
    return ::fstat(out, &st) == 0 ? idOf(st) : FileId();
}

// Copies into an unnamed file and links it under the rule. False when the
// file system has no unnamed files: nothing was done, and the caller copies
// through a named temporary file.
bool copyUnnamed(int in, const struct stat &st, Carried &carried, const Folder &to,
                 const NativeName &target, TargetRule rule, const NameCandidate &candidate,
                 const CopyProgress &progress, const KeepEntry &keep, CopyOutcome &outcome)
{
    if (!to.valid() || target.isEmpty()) {
        outcome = failed(to.valid() ? EINVAL : ENOENT);
        return true;
    }
    const int folder = int(FolderPrivate::handle(to));
    TargetPlace place;
    place.folder = folder;
    place.name = target.native();
    // An existing target refuses a fail-if-exists copy before any data moves.
    if (rule == TargetRule::FailIfExists) {
        if (const int error = checkTarget(place, rule, st)) {
            outcome = refusal(error);
            return true;
        }
    }
    Fd out(::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, creationMode(carried)));
    if (!out.valid()) {
        if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)
            return false;
        outcome = failed(errno);
        return true;
    }
    bool cancelled = false;
    if (const int error = copyContent(in, out.get(), st, carried, progress, cancelled)) {
        outcome = failed(error);
        return true;
    }
    if (cancelled) {
        outcome = withStatus(CopyStatus::Cancelled);
        return true;
    }
    const FileId written = writtenId(out.get());
    for (quint64 n = 0;; ++n) {
        place.name = rule == TargetRule::Numbered ? candidate(n).native() : target.native();
        place.replaced = {};
        int error = linkUnnamed(out.get(), folder, place.name.constData());
        if (error == EEXIST && rule == TargetRule::FailIfExists) {
            // Taken while the data was copied: never replaced.
            error = checkTarget(place, rule, st);
            if (error == 0)
                error = EEXIST;
        } else if (error == EEXIST) {
            // Something has the name: the source itself, a folder, a file the
            // user may not write or one the caller keeps refuse the copy; a
            // numbered copy goes on to the next name; an overwrite replaces
            // the file.
            error = checkTarget(place, TargetRule::Replace, st, keep);
            if (rule == TargetRule::Numbered && error != kSameFile && error != EISDIR)
                continue;
            if (error == 0) {
                error = createTemporary(
                    place, [&](const char *temp) { return linkUnnamed(out.get(), folder, temp); });
                if (error == 0 && ::renameat(folder, place.tempName.constData(), folder,
                                             place.name.constData()) != 0) {
                    error = errno;
                    removeTemporary(place);
                }
            }
        }
        // Write errors came with the data; a late one from close is reported,
        // and the name, which may no longer be ours alone, is left as it is.
        if (error == 0)
            error = out.close();
        outcome = error != 0 ? refusal(error) : doneOutcome(place, st, written);
        setCarried(outcome, carried);
        return true;
    }
}

CopyOutcome copyRegular(const Folder &from, const NativeName &name, bool followLink,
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

// The identity of the finished temporary entry, before its commit.
FileId committedId(const TargetPlace &place)
{
    struct stat st;
    return ::fstatat(place.folder, place.tempName.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0
               ? idOf(st)
               : FileId();
}

CopyOutcome copyLink(const Folder &from, const NativeName &name, const Folder &to,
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
CopyOutcome copyFifo(const Folder &from, const NativeName &name, bool followLink, const Folder &to,
                     const NativeName &target, TargetRule rule, const NameCandidate &candidate,
                     const KeepEntry &keep)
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

struct OpenedPlace {
    Folder folder;
    NativeName name;
};

OpenedPlace openPlace(const QString &path)
{
    return {Folder::open(parentFolder(path)), NativeName::fromText(fileName(path))};
}

} // namespace

CopyOutcome copyEntry(const Folder &from, const NativeName &name, EntryKind kind, bool followLink,
                      const Folder &to, const NativeName &target, TargetRule rule,
                      const NameCandidate &candidate, const CopyProgress &progress,
                      const KeepEntry &keep)
{
    if (!from.valid())
        return failed(ENOENT);
    if (kind == EntryKind::Unknown) {
        SystemResult error;
        kind = from.kindOf(name, followLink, &error);
        if (!error.ok())
            return failed(error);
    }
    switch (kind) {
    case EntryKind::File:
        return copyRegular(from, name, followLink, to, target, rule, candidate, progress, keep);
    case EntryKind::Link:
        return followLink
                   ? copyRegular(from, name, true, to, target, rule, candidate, progress, keep)
                   : copyLink(from, name, to, target, rule, candidate, keep);
    case EntryKind::Fifo:
        return copyFifo(from, name, followLink, to, target, rule, candidate, keep);
    case EntryKind::Folder:
        return failed(EISDIR);
    default:
        return failed(ENOTSUP);
    }
}

CopyOutcome copyFile(const QString &source, const QString &target, bool failIfExists,
                     const CopyProgress &progress)
{
    const OpenedPlace from = openPlace(source);
    const OpenedPlace to = openPlace(target);
    if (!from.folder.valid())
        return failed(ENOENT);
    return copyRegular(from.folder, from.name, true, to.folder, to.name,
                       failIfExists ? TargetRule::FailIfExists : TargetRule::Replace, {}, progress,
                       {});
}

CopyOutcome copySymlink(const QString &source, const QString &target, bool failIfExists)
{
    const OpenedPlace from = openPlace(source);
    const OpenedPlace to = openPlace(target);
    if (!from.folder.valid())
        return failed(ENOENT);
    return copyLink(from.folder, from.name, to.folder, to.name,
                    failIfExists ? TargetRule::FailIfExists : TargetRule::Replace, {}, {});
}

struct DurableWrite::State {
    // One open folder of each file system written, with its path.
    std::vector<std::pair<int, QString>> folders;
    QSet<quint64> devices;
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    QString failedFolder;
    SystemResult result;

    ~State()
    {
        for (const auto &folder : folders)
            ::close(folder.first);
    }
};

DurableWrite::DurableWrite() : m_state(std::make_shared<State>())
{
}

void DurableWrite::add(const Folder &folder, const QString &path)
{
    if (!folder.valid() || m_state->devices.contains(folder.id().device))
        return;
    const int fd = ::fcntl(int(FolderPrivate::handle(folder)), F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        return;
    m_state->devices.insert(folder.id().device);
    m_state->folders.emplace_back(fd, path);
}

bool DurableWrite::empty() const
{
    return m_state->folders.empty();
}

void DurableWrite::start()
{
    // syncfs cannot be interrupted and may take long after large copies, so
    // it runs beside the window's thread; it touches nothing but its state.
    std::thread([state = m_state] {
        QString failed;
        SystemResult result;
        for (const auto &[fd, path] : state->folders) {
            if (::syncfs(fd) != 0) {
                result = SystemResult::fromErrno(errno);
                failed = path;
                break;
            }
        }
        const std::lock_guard lock(state->mutex);
        state->failedFolder = failed;
        state->result = result;
        state->done = true;
        state->finished.notify_all();
    }).detach();
}

DurableWrite::~DurableWrite() = default;

bool DurableWrite::wait(int ms)
{
    std::unique_lock lock(m_state->mutex);
    return m_state->finished.wait_for(lock, std::chrono::milliseconds(ms),
                                      [&] { return m_state->done; });
}

QString DurableWrite::failedFolder() const
{
    const std::lock_guard lock(m_state->mutex);
    return m_state->failedFolder;
}

SystemResult DurableWrite::result() const
{
    const std::lock_guard lock(m_state->mutex);
    return m_state->result;
}

} // namespace platform
