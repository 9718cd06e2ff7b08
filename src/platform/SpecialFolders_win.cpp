/*
 * Builds the state path from LOCALAPPDATA, or from Qt's generic data location without it.
 */
#include "platform/SpecialFolders.h"

#include <QDir>
#include <QStandardPaths>

namespace platform {

QString stateFolder()
{
    QString base = qEnvironmentVariable("LOCALAPPDATA");
    if (base.isEmpty())
        base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        return {};
    // cleanPath yields forward slashes, so the conversion comes last.
    return QDir::toNativeSeparators(QDir::cleanPath(base) + QStringLiteral("/Fanfile"));
}

} // namespace platform
