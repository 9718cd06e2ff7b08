#include "platform/SystemResult.h"

#include <cerrno>

namespace platform {

ErrorKind errorKind(int error)
{
    switch (error) {
    case 0:
        return ErrorKind::None;
    case ENOENT:
        return ErrorKind::NotFound;
    case EACCES:
    case EPERM:
        return ErrorKind::AccessDenied;
    case EEXIST:
    case ENOTEMPTY:
        return ErrorKind::Exists;
    case EISDIR:
        return ErrorKind::IsFolder;
    case ENOTDIR:
        return ErrorKind::NotFolder;
    case ENOSPC:
    case EDQUOT:
        return ErrorKind::NoSpace;
    case EROFS:
        return ErrorKind::ReadOnlyFileSystem;
    case ENAMETOOLONG:
        return ErrorKind::NameTooLong;
    case ENOTSUP:
    case ENOSYS:
        return ErrorKind::Unsupported;
    default:
        return ErrorKind::Other;
    }
}

} // namespace platform
