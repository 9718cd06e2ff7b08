#pragma once

#include <QString>

namespace platform {

// The user's Documents folder, or an empty string when there is none.
QString documentsFolder();

} // namespace platform
