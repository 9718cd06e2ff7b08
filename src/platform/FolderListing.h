#pragma once

#include <QString>

namespace platform {

// The number of entries that are not folders at every depth below `folder`
// (links counted, never followed); folders that cannot be read count 0.
qint64 countFiles(const QString &folder);

} // namespace platform
