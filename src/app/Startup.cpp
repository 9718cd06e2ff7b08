#include "app/Startup.h"

#include "ui/AppStyle.h"
#include "ui/QtMessages.h"
#include "ui/QtTranslation.h"
#include "app/SystemFont.h"
#include "app/TFanfileMainForm.h"
#include "app/Windows.h"
#include "copy/RunLog.h"

#include <QApplication>
#include <QIcon>

int runFanfile(int argc, char **argv)
{
    QApplication app(argc, argv);
    loadQtTranslation(app);
    QtMessages messages;

    if (!applyGraphiteStyle(app))
        messages.showErrorReport(QStringLiteral("スタイル \"Aqua Graphite\" を適用できません。"));
    QApplication::setApplicationName(Messages::applicationTitle());
    applyApplicationFace();

    // The launcher's name and icon for the taskbar and the window list.
    QGuiApplication::setDesktopFileName(QStringLiteral("jp.quillmere.Fanfile"));
    const FanfileWindows windows = createWindows(messages);
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("jp.quillmere.Fanfile"),
                                                 QIcon(QStringLiteral(":/shell/Emblem.png"))));
    windows.mainForm->show();
    const int code = QApplication::exec();
    // The last run's record, unless the disk holds it up.
    waitForRunLog(2000);
    return code;
}
