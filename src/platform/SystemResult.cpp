#include "platform/SystemResult.h"

#include "platform/PlatformError.h"

namespace platform {

SystemResult SystemResult::fromErrno(int error)
{
    return {error, error ? systemErrorText(error) : QString(), errorKind(error)};
}

} // namespace platform
