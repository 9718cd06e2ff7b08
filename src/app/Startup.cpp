#include "app/Startup.h"

#include "app/AppStyle.h"
#include "app/QtMessages.h"
#include "app/QtTranslation.h"
#include "app/SystemFont.h"
#include "app/TFanfileMainForm.h"
#include "app/Windows.h"

#include <QApplication>

int runFanfile(int argc, char **argv)
{
    QApplication app(argc, argv);
    loadQtTranslation(app);
    QtMessages messages;

    if (!applyGraphiteStyle(app))
        messages.showErrorReport(QStringLiteral("スタイル \"Aqua Graphite\" を適用できません。"));
    QApplication::setApplicationName(Messages::applicationTitle());
    applyApplicationFace();

    const FanfileWindows windows = createWindows(messages);
    windows.mainForm->show();
    return QApplication::exec();
}
