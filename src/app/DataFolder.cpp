/*
 * Builds the path without creating the folder; callers must test for an empty result before
 * appending a file name.
 */
#include "app/DataFolder.h"

#include "platform/FileSystem.h"
#include "platform/SpecialFolders.h"

QString fanfileDataFolder()
{
    const QString documents = platform::documentsFolder();
    if (documents.isEmpty())
        return {};
    const QChar sep = platform::pathSeparator();
    return documents + sep + QStringLiteral("Quillmere") + sep + QStringLiteral("FanfileData");
}
