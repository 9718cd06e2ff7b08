#pragma once

#include <QString>
#include <stdexcept>

namespace platform {

// An error of the platform with the system's text for it. Raised where a
// platform call fails and the caller lets the default error report show it.
class PlatformError : public std::runtime_error {
public:
    explicit PlatformError(const QString &message);
    // The system's text for its code `error`, after `context` (often a path).
    static PlatformError fromErrno(int error, const QString &context = {});

    QString message() const { return m_message; }

private:
    QString m_message;
};

// The system's text for one of its error codes.
QString systemErrorText(int error);

} // namespace platform
