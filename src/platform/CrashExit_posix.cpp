#include "platform/CrashExit.h"

namespace platform {

void exitOnCrash()
{
}

} // namespace platform
