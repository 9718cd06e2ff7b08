#include "platform/FileCopy.h"

#include "platform/FileSystem.h"
#include "platform/PlatformError.h"

#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// copy_file_range in chunks of this size is as fast as one call for the
// whole file and still gives regular progress reports (and reflinks each
// chunk where the file system can).
constexpr qint64 kKernelChunk = 8 * 1024 * 1024;
constexpr qint64 kBufferSize = 1024 * 1024;
constexpr int kNameMax = 255;

class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    ~Fd() { reset(); }

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }
    // Closes and reports the error: some file systems (NFS) report failed
    // writes only here. Linux releases the descriptor even on EINTR.
    int close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0 || errno == EINTR ? 0 : errno;
    }

private:
    int m_fd;
};

CopyOutcome failed(int error)
{
    return {CopyStatus::Failed, error, systemErrorText(error)};
}

CopyOutcome targetExists()
{
    return {CopyStatus::TargetExists, EEXIST, systemErrorText(EEXIST)};
}

// The target's folder, held open so that the temporary file and the final
// name are resolved in the same folder even if its path changes meanwhile.
struct TargetPlace {
    Fd folder;
    QByteArray name;
    QByteArray tempName;
};

int openTargetFolder(const QString &target, TargetPlace &place)
{
    const QByteArray path = encodePath(target);
    const qsizetype slash = path.lastIndexOf('/');
    place.name = path.mid(slash + 1);
    if (place.name.isEmpty())
        return EINVAL;
    const QByteArray folder = slash < 0    ? QByteArrayLiteral(".")
                              : slash == 0 ? QByteArrayLiteral("/")
                                           : path.left(slash);
    place.folder.reset(::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    return place.folder.valid() ? 0 : errno;
}

// Refuses early what the final rename would refuse, before any data moves.
// Returns EEXIST for fail-if-exists with an existing entry.
int checkTarget(const TargetPlace &place, bool failIfExists)
{
    struct stat st;
    if (::fstatat(place.folder.get(), place.name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? 0 : errno;
    if (failIfExists)
        return EEXIST;
    if (S_ISDIR(st.st_mode))
        return EISDIR;
    // The rename would replace a file the user may not write; refuse it as
    // the system copy refuses a read-only target.
    if (S_ISREG(st.st_mode) &&
        ::faccessat(place.folder.get(), place.name.constData(), W_OK, AT_EACCESS) != 0 &&
        (errno == EACCES || errno == EPERM))
        return errno;
    return 0;
}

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
    ::unlinkat(place.folder.get(), place.tempName.constData(), 0);
}

// Gives the finished temporary file the target's name.
int commit(const TargetPlace &place, bool failIfExists)
{
    const int dir = place.folder.get();
    const char *temp = place.tempName.constData();
    const char *name = place.name.constData();
    if (!failIfExists)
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

CopyOutcome commitOutcome(const TargetPlace &place, bool failIfExists)
{
    const int error = commit(place, failIfExists);
    if (error == 0)
        return {};
    removeTemporary(place);
    return failIfExists && error == EEXIST ? targetExists() : failed(error);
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

// The process's file mode creation mask. The program sets none of its own,
// so it is read once.
mode_t creationMask()
{
    static const mode_t mask = [] {
        const mode_t m = ::umask(022);
        ::umask(m);
        return m;
    }();
    return mask;
}

// The temporary file is created with the source's permission bits; only
// those the creation mask took away are set again, which saves a call for
// nearly every file.
mode_t creationMode(const struct stat &source)
{
    return source.st_mode & 0777;
}

// Mode and modification time after the data, which would change the time.
// File systems that cannot store them (FAT) still take the data.
int copyAttributes(int out, const struct stat &source)
{
    const auto ignorable = [](int error) { return error == EPERM || error == EOPNOTSUPP; };
    const mode_t mode = creationMode(source);
    if ((mode & creationMask()) != 0 && ::fchmod(out, mode) != 0 && !ignorable(errno))
        return errno;
    const struct timespec times[2] = {{0, UTIME_OMIT}, source.st_mtim};
    if (::futimens(out, times) != 0 && !ignorable(errno))
        return errno;
    return 0;
}

} // namespace

CopyOutcome copyFile(const QString &source, const QString &target, bool failIfExists,
                     const CopyProgress &progress)
{
    // O_NONBLOCK keeps a FIFO from blocking the open; it is refused below.
    Fd in(::open(encodePath(source).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!in.valid())
        return failed(errno);
    struct stat st;
    if (::fstat(in.get(), &st) != 0)
        return failed(errno);
    if (S_ISDIR(st.st_mode))
        return failed(EISDIR);
    if (!S_ISREG(st.st_mode))
        return failed(ENOTSUP);
    // O_NONBLOCK means nothing for a regular file, so it stays: two calls
    // fewer per file count when copying thousands of small files.

    TargetPlace place;
    if (const int error = openTargetFolder(target, place))
        return failed(error);
    if (const int error = checkTarget(place, failIfExists))
        return error == EEXIST ? targetExists() : failed(error);

    Fd out;
    const int created = createTemporary(place, [&](const char *temp) {
        out.reset(::openat(place.folder.get(), temp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                           creationMode(st)));
        return out.valid() ? 0 : errno;
    });
    if (created != 0)
        return failed(created);

    bool cancelled = false;
    int error = copyData(in.get(), out.get(), st.st_size, progress, cancelled);
    if (error == 0 && !cancelled)
        error = copyAttributes(out.get(), st);
    if (error == 0 && !cancelled)
        error = out.close();
    if (error != 0 || cancelled) {
        out.reset();
        removeTemporary(place);
        return cancelled ? CopyOutcome{CopyStatus::Cancelled, 0, {}} : failed(error);
    }
    return commitOutcome(place, failIfExists);
}

CopyOutcome copySymlink(const QString &source, const QString &target, bool failIfExists)
{
    const QByteArray path = encodePath(source);
    struct stat st;
    if (::lstat(path.constData(), &st) != 0)
        return failed(errno);
    if (!S_ISLNK(st.st_mode))
        return failed(EINVAL);
    // st_size is the length of the link's text, except on some pseudo file
    // systems; grow the buffer until the text fits.
    QByteArray text(qMax<qint64>(st.st_size, 255) + 1, Qt::Uninitialized);
    for (;;) {
        const ssize_t n = ::readlink(path.constData(), text.data(), size_t(text.size()));
        if (n < 0)
            return failed(errno);
        if (n < text.size()) {
            text.truncate(n);
            break;
        }
        text.resize(text.size() * 2);
    }

    TargetPlace place;
    if (const int error = openTargetFolder(target, place))
        return failed(error);
    if (const int error = checkTarget(place, failIfExists))
        return error == EEXIST ? targetExists() : failed(error);
    const int created = createTemporary(place, [&](const char *temp) {
        return ::symlinkat(text.constData(), place.folder.get(), temp) == 0 ? 0 : errno;
    });
    if (created != 0)
        return failed(created);
    const struct timespec times[2] = {{0, UTIME_OMIT}, st.st_mtim};
    ::utimensat(place.folder.get(), place.tempName.constData(), times, AT_SYMLINK_NOFOLLOW);
    return commitOutcome(place, failIfExists);
}

SystemResult flushFileSystem(const QString &path)
{
    Fd fd(::open(encodePath(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd.valid() || ::syncfs(fd.get()) != 0)
        return SystemResult::fromErrno(errno);
    return {};
}

} // namespace platform
