/*
 * Builds failure results from raw error codes and sorts errno values into ErrorKind. Both
 * factories fetch the text and kind at once, so a result stays readable after errno changes. The
 * native side relies on per-system functions, while the errno classification here is shared.
 */
#include "platform/SystemResult.h"

#include "platform/SystemResult_p.h"

#include <cerrno>

namespace platform {

SystemResult SystemResult::fromErrno(int code)
{
    // Code 0 gives the default result, whose ok() is true and text empty.
    if (!code)
        return {};
    return {ErrorScope::StandardLibrary, code, standardErrorText(code), standardErrorKind(code)};
}

SystemResult SystemResult::fromNative(int code)
{
    if (!code)
        return {};
    return {ErrorScope::Native, code, nativeErrorText(code), nativeErrorKind(code)};
}

QString systemErrorText(ErrorScope scope, int code)
{
    switch (scope) {
    case ErrorScope::None:
        return {};
    case ErrorScope::StandardLibrary:
        return standardErrorText(code);
    case ErrorScope::Native:
        return nativeErrorText(code);
    }
    return {};
}

QString systemErrorText(int code)
{
    return standardErrorText(code);
}

ErrorKind standardErrorKind(int code)
{
    switch (code) {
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
#ifdef EDQUOT
    case EDQUOT:
#endif
        return ErrorKind::NoSpace;
    case EROFS:
        return ErrorKind::ReadOnlyFileSystem;
    case ENAMETOOLONG:
        return ErrorKind::NameTooLong;
#ifdef ENOTSUP
    // EOPNOTSUPP has the same value on Linux, so a case of its own would not compile there.
    case ENOTSUP:
#endif
    case ENOSYS:
        return ErrorKind::Unsupported;
    default:
        return ErrorKind::Other;
    }
}

} // namespace platform
