#include "platform/PlatformError.h"

#include <cstring>

namespace platform {

PlatformError::PlatformError(const QString &message)
    : std::runtime_error(message.toStdString()), m_message(message)
{
}

PlatformError PlatformError::fromErrno(int error, const QString &context)
{
    const QString text = systemErrorText(error);
    return PlatformError(context.isEmpty() ? text : context + QStringLiteral(": ") + text);
}

QString systemErrorText(int error)
{
    char buffer[256];
    // GNU strerror_r returns the text, which may or may not live in buffer.
    const char *text = strerror_r(error, buffer, sizeof buffer);
    return QString::fromLocal8Bit(text);
}

} // namespace platform
