/*
 * Deletes by path with unlink, after lstat has reported a missing entry or ruled out a folder
 * without following a link.
 */
#include "platform/FileRemoval.h"

#include "platform/PosixSupport.h"

#include <fcntl.h>

namespace platform {

SystemResult deleteFile(const QString &path)
{
    const QByteArray name = posix::nativePath(path);
    struct stat st;
    if (::lstat(name.constData(), &st) != 0)
        return SystemResult::fromErrno(errno);
    if (S_ISDIR(st.st_mode))
        return SystemResult::fromErrno(EISDIR);
    // unlink asks for write permission on the folder, not the file, so a read-only file would
    // otherwise go; a link skips this, since faccessat would test its target.
    if (!S_ISLNK(st.st_mode) && ::faccessat(AT_FDCWD, name.constData(), W_OK, AT_EACCESS) != 0 &&
        (errno == EACCES || errno == EPERM))
        return SystemResult::fromErrno(errno);
    if (::unlink(name.constData()) != 0)
        return SystemResult::fromErrno(errno);
    return {};
}

} // namespace platform
