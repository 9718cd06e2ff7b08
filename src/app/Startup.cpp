#include "app/Startup.h"

#include "ui/AppStyle.h"
#include "ui/QtMessages.h"
#include "ui/QtTranslation.h"
#include "app/CommandLine.h"
#include "app/ConsoleRun.h"
#include "app/SystemFont.h"
#include "app/TFanfileMainForm.h"
#include "app/Windows.h"
#include "copy/RunLog.h"
#include "platform/Console.h"

#include <QApplication>
#include <QIcon>
#include <QTimer>

namespace {

void nameApplication()
{
    QCoreApplication::setApplicationName(Messages::applicationTitle());
    QCoreApplication::setApplicationVersion(QStringLiteral(FANFILE_VERSION));
}

// Help, the version, wrong arguments and runs of saved operations need no
// window and no display: only the core application object, so that they
// work from cron, a timer or a task scheduler.
int runConsole(int argc, char **argv)
{
    platform::useParentConsole();
    QCoreApplication app(argc, argv);
    nameApplication();
    loadQtTranslation(app);
    const CommandLine line = readCommandLine(QCoreApplication::arguments());
    switch (line.action) {
    case CommandLine::Action::Help:
    case CommandLine::Action::Version:
        platform::writeStandardOutput(line.text.toUtf8());
        return ExitStatus::Done;
    case CommandLine::Action::Copy:
    case CommandLine::Action::Move:
        return runOperationFile(line.operationFile, line.action == CommandLine::Action::Move,
                                line.verify);
    case CommandLine::Action::Wrong:
    case CommandLine::Action::Window:
        break;
    }
    // Options that open the window come with no option of a run.
    platform::writeStandardError((line.action == CommandLine::Action::Wrong
                                      ? line.text
                                      : QStringLiteral("引数が正しくありません。"))
                                     .toUtf8() +
                                 '\n');
    return ExitStatus::Wrong;
}

} // namespace

int runFanfile(int argc, char **argv)
{
    if (wantsConsole(argc, argv))
        return runConsole(argc, argv);

    QApplication app(argc, argv);
    loadQtTranslation(app);
    QtMessages messages;

    if (!applyGraphiteStyle(app))
        messages.showErrorReport(QStringLiteral("スタイル \"Aqua Graphite\" を適用できません。"));
    nameApplication();
    applyApplicationFace();
    const CommandLine line = readCommandLine(QCoreApplication::arguments());

    // The launcher's name and icon for the taskbar and the window list.
    QGuiApplication::setDesktopFileName(QStringLiteral("jp.quillmere.Fanfile"));
    const FanfileWindows windows = createWindows(messages);
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("jp.quillmere.Fanfile"),
                                                 QIcon(QStringLiteral(":/shell/Emblem.png"))));
    windows.mainForm->show();
    // Paths given to the program (the launcher's, the file manager's "Open
    // with") arrive as a drop on the source list, once the window is up.
    if (!line.paths.isEmpty()) {
        TFanfileMainForm *form = windows.mainForm.get();
        QTimer::singleShot(0, form, [form, paths = line.paths] { form->openPaths(paths); });
    }
    const int code = QApplication::exec();
    // The last run's record, unless the disk holds it up.
    waitForRunLog(2000);
    return code;
}
