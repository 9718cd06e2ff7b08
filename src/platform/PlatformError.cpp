#include "platform/PlatformError.h"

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

} // namespace platform
