/*
 * Builds the error's message once and keeps it twice, as UTF-8 for what() and as a QString for
 * message().
 */
#include "platform/PlatformError.h"

namespace platform {

namespace {

QString withContext(const SystemResult &result, const QString &context)
{
    return context.isEmpty() ? result.errorText : context + QStringLiteral(": ") + result.errorText;
}

} // namespace

PlatformError::PlatformError(const QString &message)
    : std::runtime_error(message.toStdString()), m_message(message)
{
}

PlatformError::PlatformError(const SystemResult &result, const QString &context)
    : PlatformError(withContext(result, context))
{
    // A delegating constructor cannot also initialize members, so the result is stored here.
    m_result = result;
}

} // namespace platform
