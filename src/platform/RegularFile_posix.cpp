#include "platform/RegularFile_p.h"

#include "platform/PosixSupport_p.h"

#include <fcntl.h>

namespace platform {

using regularfile::failed;
using regularfile::judged;

RegularFileContent readRegularFile(const QString &path, qint64 limit, bool readData)
{
    // O_NONBLOCK: opening a FIFO that has no writer would wait for one.
    const QByteArray native = posix::nativePath(path);
    posix::Fd fd(::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    struct stat st;
    if (!fd.valid()) {
        const int error = errno;
        // A file this user may not read is still too large by its size.
        if (::stat(native.constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > limit)
            return judged(RegularFileState::TooLarge);
        return failed(SystemResult::fromErrno(error));
    }
    if (::fstat(fd.get(), &st) != 0)
        return failed(SystemResult::fromErrno(errno));
    if (S_ISDIR(st.st_mode))
        return failed(SystemResult::fromErrno(EISDIR));
    if (!S_ISREG(st.st_mode))
        return judged(RegularFileState::NotRegular);
    if (st.st_size > limit)
        return judged(RegularFileState::TooLarge);
    if (!readData)
        return judged(RegularFileState::Read);
    // Reads of a regular file wait for its data as usual (a network file
    // system might otherwise answer EAGAIN).
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        return failed(SystemResult::fromErrno(errno));
    const auto readSome = [&fd](char *buffer, qint64 size, SystemResult &error) {
        ssize_t n;
        do
            n = ::read(fd.get(), buffer, size_t(size));
        while (n < 0 && errno == EINTR);
        if (n < 0)
            error = SystemResult::fromErrno(errno);
        return qint64(n);
    };
    return regularfile::readUpTo(st.st_size, limit, readSome);
}

} // namespace platform
