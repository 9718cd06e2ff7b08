#pragma once

#include <QString>

namespace platform {

// The result of a platform call that the caller reports rather than throws:
// success, or the errno with the system's text for it.
struct SystemResult {
    int error = 0;     // errno; 0 on success
    QString errorText; // systemErrorText(error); empty on success

    bool ok() const { return error == 0; }
    static SystemResult fromErrno(int error);
};

} // namespace platform
