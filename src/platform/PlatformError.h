#pragma once

#include "platform/SystemResult.h"

#include <QString>
#include <stdexcept>

namespace platform {

// An error of the platform with the system's text for it. Raised where a
// platform call fails and the caller lets the default error report show it.
class PlatformError : public std::runtime_error {
public:
    explicit PlatformError(const QString &message);
    // The system's text for `result`, after `context` (often a path).
    explicit PlatformError(const SystemResult &result, const QString &context = {});

    QString message() const { return m_message; }
    // Why the call failed; ok() for an error told only by its message.
    const SystemResult &result() const { return m_result; }

private:
    QString m_message;
    SystemResult m_result;
};

} // namespace platform
