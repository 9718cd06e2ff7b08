#include "platform/PlatformError.h"

#include <cstring>

namespace platform {

QString systemErrorText(int error)
{
    char buffer[256];
    // GNU strerror_r returns the text, which may or may not live in buffer.
    const char *text = strerror_r(error, buffer, sizeof buffer);
    return QString::fromLocal8Bit(text);
}

} // namespace platform
