/*
 * Builds the state path from environment variables alone, without touching the disk.
 */
#include "platform/SpecialFolders.h"

#include <QDir>
#include <QFile>

namespace platform {

QString stateFolder()
{
    // A relative XDG_STATE_HOME is to be ignored.
    QString base = QFile::decodeName(qgetenv("XDG_STATE_HOME"));
    // An unset or empty variable is not absolute either, so it takes the default.
    if (!QDir::isAbsolutePath(base)) {
        const QString home = QFile::decodeName(qgetenv("HOME"));
        if (home.isEmpty())
            return {};
        base = home + QStringLiteral("/.local/state");
    }
    return QDir::cleanPath(base) + QStringLiteral("/fanfile");
}

} // namespace platform
