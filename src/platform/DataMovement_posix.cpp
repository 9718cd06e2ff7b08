#include "platform/DataMovement_p.h"

#include "platform/Folder_p.h"
#include "platform/TargetNames_p.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::filecopy {

namespace {

using posix::Fd;

// copy_file_range in chunks of this size is as fast as one call for the
// whole file and still gives regular progress reports (and reflinks each
// chunk where the file system can).
constexpr qint64 kKernelChunk = 8 * 1024 * 1024;
constexpr qint64 kBufferSize = 1024 * 1024;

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
// the progress callback. A `hasher` needs the bytes in hand: they are read
// and written here, and hashed once written.
int copyData(int in, int out, qint64 total, const CopyProgress &progress, bool &cancelled,
             ContentHasher *hasher)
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
    Method method = hasher ? Method::ReadWrite : Method::CopyFileRange;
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
                if (hasher)
                    hasher->add(buffer.get(), n);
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
int copySparse(int in, int out, qint64 size, const CopyProgress &progress, bool &cancelled,
               ContentHasher *hasher)
{
    if (progress && !progress(size, 0)) {
        cancelled = true;
        return 0;
    }
    bool kernel = !hasher;
    qint64 hashed = 0; // the bytes of the copy hashed so far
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
                if (hasher) {
                    hasher->addZeros(inOff - hashed);
                    hasher->add(buffer.get(), n);
                    hashed = inOff + n;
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
    if (hasher)
        hasher->addZeros(size - hashed);
    return ::ftruncate(out, size) == 0 ? 0 : errno;
}

} // namespace

// Owner, attributes, mode, access rules and modification time after the
// data, which would change the time, in the order cp -a keeps: giving the
// file away clears its set-ID bits and security capabilities. File systems
// that cannot store owners, mode and time (FAT) still take the data;
// attributes they cannot hold mark the copy.
int copyAttributes(int out, const struct stat &source, Carried &carried)
{
    const auto ignorable = [](int error) {
        return error == EPERM || error == EOPNOTSUPP || error == ENOSYS;
    };
    struct stat copy;
    if (::fstat(out, &copy) != 0)
        return errno;
    carried.written = idOf(copy);
    mode_t mode = carried.attributes.safeMode();
    // Group bits would apply to the group of whoever owns the copy instead;
    // a copy that keeps the owner keeps its set-ID bits too, as mv does.
    mode_t clear = 0;
    if (!posix::takeOwner(out, source, copy)) {
        carried.lost = true;
        clear = 070;
    } else if (posix::keepsOwners()) {
        mode |= source.st_mode & 07000;
    }
    mode &= ~clear;
    if (!carried.attributes.copyAttributes(out))
        carried.lost = true;
    carried.attributes.dropInheritedRules(out);
    // The mode as the system made it, which a default ACL of the folder
    // narrows instead of the creation mask, before the access rules, whose
    // mask then sets the group bits.
    if ((copy.st_mode & 07777) != mode && ::fchmod(out, mode) != 0 && !ignorable(errno))
        return errno;
    if (!carried.attributes.copyAccessRules(out, clear))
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

int copyContent(int in, int out, const struct stat &st, Carried &carried,
                const CopyProgress &progress, bool &cancelled, ContentHasher *hasher)
{
    const int error = isSparse(st) ? copySparse(in, out, st.st_size, progress, cancelled, hasher)
                                   : copyData(in, out, st.st_size, progress, cancelled, hasher);
    if (error != 0 || cancelled)
        return error;
    carried.changed = sourceChanged(in, st);
    return copyAttributes(out, st, carried);
}

bool sourceChanged(int in, const struct stat &st)
{
    struct stat now;
    return ::fstat(in, &now) != 0 || !stampOf(st).unchangedAt(stampOf(now));
}

int openSource(const Folder &from, const NativeName &name, bool followLink, Fd &in, struct stat &st)
{
    // O_NONBLOCK keeps a FIFO put in the file's place from blocking the
    // open; it is refused below. For a regular file it means nothing, so it
    // stays: two calls fewer per file when copying thousands of small files.
    in.reset(
        ::openat(int(FolderPrivate::handle(from)), name.native().constData(),
                 O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (followLink ? 0 : O_NOFOLLOW)));
    if (!in.valid())
        return errno == ELOOP && !followLink ? ENOTSUP : errno;
    if (::fstat(in.get(), &st) != 0)
        return errno;
    if (S_ISDIR(st.st_mode))
        return EISDIR;
    return S_ISREG(st.st_mode) ? 0 : ENOTSUP;
}

void setCarried(CopyOutcome &outcome, const Carried &carried)
{
    if (!outcome.done())
        return;
    outcome.attributesLost = carried.lost;
    outcome.sourceChanged = carried.changed;
}

bool unnamedFilesWork()
{
    static const bool work = ::access("/proc/self/fd", X_OK) == 0;
    return work;
}

namespace {

int linkUnnamed(int fd, int folder, const char *name)
{
    // Linking a descriptor directly needs a privilege that root has; the
    // path through /proc works for everyone.
    // Copies on several threads may learn it at once.
    static std::atomic<bool> direct{true};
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

} // namespace

namespace {

// Links the complete unnamed file under the rule.
CopyOutcome linkUnder(TargetWrite &write, const struct stat &st, const Carried &carried)
{
    TargetPlace &place = write.place;
    const int folder = place.folder;
    const FileId written = carried.written;
    for (quint64 n = 0;; ++n) {
        place.name = write.to.rule == TargetRule::Numbered ? write.to.candidate(n).native()
                                                           : write.to.name.native();
        place.replaced = {};
        int error = linkUnnamed(write.out.get(), folder, place.name.constData());
        if (error == EEXIST && write.to.rule == TargetRule::FailIfExists) {
            // Taken while the data was copied: never replaced.
            error = checkTarget(place, write.to.rule, st);
            if (error == 0)
                error = EEXIST;
        } else if (error == EEXIST) {
            // Something has the name: the source itself, a folder, a file the
            // user may not write or one the caller keeps refuse the copy; a
            // numbered copy goes on to the next name; an overwrite replaces
            // the file.
            error = checkTarget(place, TargetRule::Replace, st, write.to.keep);
            if (write.to.rule == TargetRule::Numbered && error != kSameFile && error != EISDIR)
                continue;
            if (error == 0) {
                error = createTemporary(place, [&](const char *temp) {
                    return linkUnnamed(write.out.get(), folder, temp);
                });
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
            error = write.out.close();
        CopyOutcome outcome = error != 0 ? refusal(error) : doneOutcome(place, st, written);
        setCarried(outcome, carried);
        return outcome;
    }
}

} // namespace

bool openTarget(TargetWrite &write, int in, const struct stat &st, const Carried &carried,
                CopyOutcome &outcome)
{
    TargetPlace &place = write.place;
    place.sourceFile = in;
    if (unnamedFilesWork()) {
        if (!write.to.folder->valid() || write.to.name.isEmpty()) {
            outcome = failed(write.to.folder->valid() ? EINVAL : ENOENT);
            return false;
        }
        place.folder = int(FolderPrivate::handle(*write.to.folder));
        place.name = write.to.name.native();
        // An existing target refuses a fail-if-exists copy before any data moves.
        if (write.to.rule == TargetRule::FailIfExists) {
            if (const int error = checkTarget(place, write.to.rule, st)) {
                outcome = refusal(error);
                return false;
            }
        }
        write.out.reset(
            ::openat(place.folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, creationMode(carried)));
        if (write.out.valid()) {
            write.unnamed = true;
            return true;
        }
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            outcome = failed(errno);
            return false;
        }
        // No unnamed files on this file system: a named temporary file.
    }
    if (const int error = prepareTarget(place, *write.to.folder, write.to.name, write.to.rule,
                                        write.to.candidate, write.n, st, write.to.keep)) {
        outcome = refusal(error);
        return false;
    }
    // The temporary file has a name from the start: open to its owner alone
    // until its mode is set, since a default ACL of the folder would grant
    // others more than the source does.
    const int created = createTemporary(place, [&](const char *temp) {
        write.out.reset(::openat(place.folder, temp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                                 creationMode(carried) & S_IRWXU));
        return write.out.valid() ? 0 : errno;
    });
    if (created != 0) {
        outcome = failed(created);
        return false;
    }
    return true;
}

CopyOutcome commitTarget(TargetWrite &write, const struct stat &st, const Carried &carried)
{
    if (write.unnamed)
        return linkUnder(write, st, carried);
    if (const int error = write.out.close())
        return dropTarget(write, failed(error));
    CopyOutcome outcome =
        commitOutcome(write.place, write.to.rule, write.to.candidate, write.n, st, carried.written);
    setCarried(outcome, carried);
    return outcome;
}

CopyOutcome dropTarget(TargetWrite &write, const CopyOutcome &outcome)
{
    write.out.reset();
    if (!write.unnamed && !write.place.tempName.isEmpty())
        removeTemporary(write.place);
    return outcome;
}

} // namespace platform::filecopy
