// Adding many sources to the source list, offscreen, as the window does it:
// 10,000 existing files to an empty list, then 1,000 more to that list.
// Targets on the reference machine: under 2 s and under 0.5 s.
#include "ui/AppStyle.h"
#include "app/TFanfileMainForm.h"
#include "app/Windows.h"
#include "forms/TFanfileMainFormControls.h"
#include "support/ScriptedMessages.h"
#include "support/TestHome.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TestHome home;
    QApplication app(argc, argv);
    applyGraphiteStyle(app);

    QTemporaryDir data;
    QStringList first, second;
    for (int i = 0; i < 11000; ++i) {
        const QString folder = data.path() + QStringLiteral("/d%1").arg(i / 500);
        QDir().mkpath(folder);
        const QString path = folder + QStringLiteral("/ファイル%1.txt").arg(i);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write("x");
        (i < 10000 ? first : second).append(path);
    }

    ScriptedMessages messages;
    const FanfileWindows windows = createWindows(messages);
    TFanfileMainForm &form = *windows.mainForm;
    form.show();
    QApplication::processEvents();

    QElapsedTimer timer;
    timer.start();
    form.AddCopyFiles(first);
    const double a = timer.nsecsElapsed() / 1e9;
    timer.restart();
    form.AddCopyFiles(second);
    const double b = timer.nsecsElapsed() / 1e9;

    const int rows = TFanfileMainFormControls(&form).ListViewCopyFiles->topLevelItemCount();
    std::printf("add 10,000 files to an empty list: %.3f s (target < 2 s)\n", a);
    std::printf("add 1,000 files to a list of 10,000: %.3f s (target < 0.5 s)\n", b);
    std::printf("rows %d, messages %d\n", rows, int(messages.entries.size()));
    return rows == 11000 && messages.entries.isEmpty() ? 0 : 1;
}
