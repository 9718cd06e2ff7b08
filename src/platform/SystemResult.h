#pragma once

#include <QString>

namespace platform {

// Why a platform call failed, in terms every backend can give.
enum class ErrorKind {
    None,
    NotFound,
    AccessDenied,
    Exists,
    IsFolder,
    NotFolder,
    NoSpace,
    ReadOnlyFileSystem,
    NameTooLong,
    Unsupported,
    UntrustedLink, // a link in a folder the program writes into, made by another user
    Other,
};

// The result of a platform call that the caller reports rather than throws:
// success, or the system's code with its kind and the system's text for it.
struct SystemResult {
    int error = 0;     // the system's code; 0 on success
    QString errorText; // systemErrorText(error); empty on success
    ErrorKind kind = ErrorKind::None;

    bool ok() const { return error == 0; }
    static SystemResult fromErrno(int error);
};

// The kind of the system's code `error`.
ErrorKind errorKind(int error);

} // namespace platform
