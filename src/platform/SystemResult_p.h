#pragma once

// The per-system half of SystemResult, for the platform layer's own use.

#include "platform/SystemResult.h"

namespace platform {

ErrorKind standardErrorKind(int code);
QString standardErrorText(int code);
ErrorKind nativeErrorKind(int code);
QString nativeErrorText(int code);

} // namespace platform
