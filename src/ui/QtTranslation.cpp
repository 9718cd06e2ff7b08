/*
 * Tries each folder in turn with a fresh translator and stops at the first that both loads and
 * installs.
 */
#include "ui/QtTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool loadQtTranslation(QCoreApplication &app)
{
    // The program speaks Japanese whatever the desktop's language.
    const QLocale japanese(QLocale::Japanese, QLocale::Japan);
    const QString folders[] = {
        QCoreApplication::applicationDirPath() + QStringLiteral("/translations"),
        QLibraryInfo::path(QLibraryInfo::TranslationsPath),
    };
    for (const QString &folder : folders) {
        auto *translator = new QTranslator(&app);
        if (translator->load(japanese, QStringLiteral("qtbase"), QStringLiteral("_"), folder) &&
            QCoreApplication::installTranslator(translator))
            return true;
        // Only a translator that failed goes at once; an installed one lives as long as `app`, its
        // parent.
        delete translator;
    }
    return false;
}
