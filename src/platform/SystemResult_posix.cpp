#include "platform/SystemResult_p.h"

#include <cstring>

namespace platform {

QString standardErrorText(int code)
{
    char buffer[256];
    // GNU strerror_r returns the text, which may or may not live in buffer.
    const char *text = strerror_r(code, buffer, sizeof buffer);
    return QString::fromLocal8Bit(text);
}

// The system's own calls report errno too.
ErrorKind nativeErrorKind(int code)
{
    return standardErrorKind(code);
}

QString nativeErrorText(int code)
{
    return standardErrorText(code);
}

} // namespace platform
