#include "platform/SpecialFolders.h"

#include <QStandardPaths>

namespace platform {

QString documentsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

} // namespace platform
