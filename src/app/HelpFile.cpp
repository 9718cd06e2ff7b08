/*
 * Chooses where the help text is opened from and words the message for when that fails.
 */
#include "app/HelpFile.h"

#include <QDir>
#include <QFileInfo>

QString helpFilePath(const QString &programFolder)
{
    const QString beside = programFolder + QStringLiteral("/ReadMe.txt");
#ifdef FANFILE_INSTALLED_HELP
    if (!QFileInfo::exists(beside)) {
        const QString installed = QDir::cleanPath(
            programFolder + QStringLiteral("/" FANFILE_INSTALLED_HELP "/ReadMe.txt"));
        if (QFileInfo::exists(installed))
            return installed;
    }
#endif
    // Also returned when neither file exists, so the result can name a missing file.
    return beside;
}

QString helpNotOpenedText(const QString &path)
{
    return QLatin1Char('"') + path +
           QStringLiteral("\"を開くプログラムが見つかりません。テキストエディタで開いてください。");
}
