#include "platform/FileRemoval.h"

#include "platform/FileSystem.h"

#include <QByteArrayList>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

SystemResult deleteFile(const QString &path)
{
    const QByteArray name = encodePath(path);
    struct stat st;
    if (::lstat(name.constData(), &st) != 0)
        return SystemResult::fromErrno(errno);
    if (S_ISDIR(st.st_mode))
        return SystemResult::fromErrno(EISDIR);
    if (!S_ISLNK(st.st_mode) && ::faccessat(AT_FDCWD, name.constData(), W_OK, AT_EACCESS) != 0 &&
        (errno == EACCES || errno == EPERM))
        return SystemResult::fromErrno(errno);
    if (::unlink(name.constData()) != 0)
        return SystemResult::fromErrno(errno);
    return {};
}

namespace {

// Empties the folder `name` in `parent`, which lstat gave `st`. Every entry
// is named relative to an open folder, so a folder replaced by a link
// meanwhile is never followed.
void removeContents(int parent, const char *name, const struct stat &st)
{
    if ((st.st_mode & 0700) != 0700)
        ::fchmodat(parent, name, (st.st_mode & 07777) | 0700, 0);
    const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return;
    }
    // The whole listing first: removing entries while reading the folder may
    // make readdir skip some.
    QByteArrayList entries;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray entryName(entry->d_name);
        if (entryName != ".." && entryName != ".")
            entries.append(entryName);
    }
    for (const QByteArray &entry : std::as_const(entries)) {
        struct stat child;
        if (::fstatat(fd, entry.constData(), &child, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(child.st_mode)) {
            removeContents(fd, entry.constData(), child);
            ::unlinkat(fd, entry.constData(), AT_REMOVEDIR);
        } else {
            ::unlinkat(fd, entry.constData(), 0);
        }
    }
    ::closedir(dir);
}

} // namespace

bool removeTree(const QString &path)
{
    const QByteArray name = encodePath(path);
    struct stat st;
    if (name.isEmpty())
        return false;
    if (::lstat(name.constData(), &st) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(st.st_mode))
        return ::unlink(name.constData()) == 0;
    removeContents(AT_FDCWD, name.constData(), st);
    return ::rmdir(name.constData()) == 0;
}

} // namespace platform
