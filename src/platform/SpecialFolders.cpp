#include "platform/SpecialFolders.h"

#include <QDir>
#include <QStandardPaths>

namespace platform {

QString documentsFolder()
{
    // Qt answers with "/" on every system; the program builds its paths with
    // the system's own separator.
    return QDir::toNativeSeparators(
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

} // namespace platform
