#include "platform/RunningMark.h"

namespace platform {

// Packages are replaced by the package manager, which needs no mark.
void markRunning()
{
}

} // namespace platform
