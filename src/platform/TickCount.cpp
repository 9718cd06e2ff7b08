#include "platform/TickCount.h"

#include <QElapsedTimer>

namespace platform {

quint32 tickCount()
{
    // The monotonic clock's reading, from the system's start where it has
    // one; only differences matter.
    QElapsedTimer clock;
    clock.start();
    return quint32(quint64(clock.msecsSinceReference()));
}

} // namespace platform
