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

// Which numbering a code belongs to: the C library's errno, or the system's
// own (GetLastError() and HRESULTs on Windows; errno again elsewhere).
enum class ErrorScope {
    None,
    StandardLibrary,
    Native,
};

// The result of a platform call that the caller reports rather than throws:
// success, or the system's code with its scope, its kind and the system's
// text for it. Only the platform layer reads the code; everyone else goes by
// the kind and shows the text.
struct SystemResult {
    ErrorScope scope = ErrorScope::None;
    int code = 0;      // 0 on success
    QString errorText; // the system's text for the code; empty on success
    ErrorKind kind = ErrorKind::None;

    bool ok() const { return code == 0; }
    static SystemResult fromErrno(int code);
    static SystemResult fromNative(int code);
};

// The system's text for `code` of `scope`.
QString systemErrorText(ErrorScope scope, int code);
// The C library's text for the errno value `code`.
QString systemErrorText(int code);

} // namespace platform
