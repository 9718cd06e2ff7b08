// A copy read back from its device. O_DIRECT reads skip the page cache
// altogether, whoever else holds pages of the file, and are taken where the
// file system has them (ext4, XFS, btrfs, FUSE); elsewhere (tmpfs before
// Linux 6.6, some network file systems) the file's clean pages are dropped
// with posix_fadvise before it is read. fdatasync comes first either way:
// dirty pages cannot be dropped, and an O_DIRECT read would only write
// them out itself.
#include "platform/ReadBack.h"

#include "platform/Folder_p.h"
#include "platform/PosixSupport_p.h"
#include "platform/TargetNames_p.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

using posix::Fd;

// Unbuffered reads need a buffer, offsets and sizes aligned to the
// device's logical block; a page is a multiple of every usual one.
constexpr size_t kAlignment = 4096;

struct FreeAligned {
    void operator()(char *p) const { std::free(p); }
};

// Reads `fd` from `offset` to its end into the hasher; 0 or an errno.
int readAll(int fd, qint64 &offset, char *buffer, ContentHasher &hasher,
            const ReadBackProgress &progress, bool &cancelled)
{
    for (;;) {
        const ssize_t n = ::pread(fd, buffer, size_t(kReadBackChunk), offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return 0;
        hasher.add(buffer, n);
        offset += n;
        if (progress && !progress(n)) {
            cancelled = true;
            return 0;
        }
    }
}

// The buffer of this thread's read-backs, kept for the next file: a new
// one for each would cost more than reading a small file.
char *readBuffer()
{
    thread_local std::unique_ptr<char, FreeAligned> buffer;
    if (!buffer) {
        char *raw = nullptr;
        if (::posix_memalign(reinterpret_cast<void **>(&raw), kAlignment, size_t(kReadBackChunk)) ==
            0)
            buffer.reset(raw);
    }
    return buffer.get();
}

} // namespace

ReadBackResult readBack(const Folder &folder, const NativeName &name, const FileId &expected,
                        const ReadBackProgress &progress, bool writtenOut)
{
    ReadBackResult result;
    const int dir = int(FolderPrivate::handle(folder));
    const char *path = name.native().constData();
    constexpr int flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    // Unbuffered where the file system takes it at the open already.
    bool direct = true;
    Fd fd(::openat(dir, path, flags | O_DIRECT));
    if (!fd.valid() && errno == EINVAL) {
        direct = false;
        fd.reset(::openat(dir, path, flags));
    }
    struct stat st;
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0) {
        result.error = SystemResult::fromErrno(errno);
        return result;
    }
    if (!S_ISREG(st.st_mode) || (expected.valid && !(filecopy::idOf(st) == expected))) {
        result.otherFile = true;
        return result;
    }
    if (!writtenOut && ::fdatasync(fd.get()) != 0 && errno != EINVAL && errno != EROFS) {
        result.error = SystemResult::fromErrno(errno);
        return result;
    }
    char *buffer = readBuffer();
    if (!buffer) {
        result.error = SystemResult::fromErrno(ENOMEM);
        return result;
    }
    ContentHasher hasher;
    qint64 offset = 0;
    int error = EINVAL;
    if (direct) {
        result.method = ReadBackMethod::Direct;
        error = readAll(fd.get(), offset, buffer, hasher, progress, result.cancelled);
    }
    // A file system that takes the flag but not the read, at its start: the
    // file is opened again and read through the cache, its pages dropped.
    if (error == EINVAL && offset == 0) {
        if (direct) {
            fd.reset(::openat(dir, path, flags));
            struct stat again;
            if (!fd.valid() || ::fstat(fd.get(), &again) != 0) {
                result.error = SystemResult::fromErrno(errno);
                return result;
            }
            if (!(filecopy::idOf(again) == filecopy::idOf(st))) {
                result.otherFile = true;
                return result;
            }
        }
        result.method = ReadBackMethod::DroppedCache;
        ::posix_fadvise(fd.get(), 0, 0, POSIX_FADV_DONTNEED);
        error = readAll(fd.get(), offset, buffer, hasher, progress, result.cancelled);
        ::posix_fadvise(fd.get(), 0, 0, POSIX_FADV_DONTNEED);
    }
    result.size = offset;
    if (error != 0)
        result.error = SystemResult::fromErrno(error);
    else if (!result.cancelled)
        result.hash = hasher.result();
    return result;
}

bool writeOutFileSystem(const Folder &folder)
{
    return folder.valid() && ::syncfs(int(FolderPrivate::handle(folder))) == 0;
}

} // namespace platform
