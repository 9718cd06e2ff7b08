#pragma once

#include <QtGlobal>

namespace platform {

// The system's millisecond tick count: milliseconds since an arbitrary start,
// steady (never set back), kept in 32 bits so that it wraps about every 49.7
// days. Compare two counts by their wrapping difference, never by order.
quint32 tickCount();

} // namespace platform
