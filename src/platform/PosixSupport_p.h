#pragma once
// Helpers shared by the POSIX side of the platform layer; never included
// outside src/platform.

#include "platform/NameRules.h"

#include <QFile>
#include <QString>
#include <QtGlobal>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace platform::posix {

// The bytes handed to the system for a path.
inline QByteArray nativePath(const QString &path)
{
    return QFile::encodeName(path);
}

// An owned file descriptor.
class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    ~Fd() { reset(); }

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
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

// The process's file mode creation mask. The program sets none of its own,
// so it is read once.
mode_t creationMask();

// The final permission bits of a copy of an entry with mode `source`: the
// source's bits less the group and other write bits the creation mask takes
// away, so that a copy never becomes writable by more users than the user
// allows for new files.
inline mode_t copiedMode(mode_t source, mode_t keep)
{
    return source & keep & ~(creationMask() & 022);
}

// How the file system of the open folder or file `fd` tells its entries
// apart, and whether its identities are stable, which alone is quicker to
// tell.
NameRules nameRulesOf(int fd);
bool stableIds(int fd);
// Where the entry `name` of the open folder `fd` (or `fd` itself for an
// empty name) lies, as Folder::placeOf tells.
QString placeOf(int fd, const NameRules &rules, const QByteArray &name = {});

// What copiedBytes tells of the entry `name` of the folder `folder`
// (AT_FDCWD: a path), with statx's `flags`.
inline qint64 copiedBytesAt(int folder, const char *name, int flags)
{
    struct statx st;
    if (::statx(folder, name, flags | AT_NO_AUTOMOUNT | AT_STATX_DONT_SYNC,
                STATX_TYPE | STATX_SIZE | STATX_BLOCKS, &st) != 0 ||
        !S_ISREG(st.stx_mode))
        return -1;
    const qint64 size = qint64(st.stx_size);
    if (!(st.stx_mask & STATX_BLOCKS) || st.stx_blocks == 0)
        return size;
    return qMin(size, qint64(st.stx_blocks) * 512);
}

inline qint64 nanoseconds(const struct timespec &t)
{
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

} // namespace platform::posix
