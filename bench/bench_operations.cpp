// Saving and loading an operation of 10,000 sources and 3 destinations,
// offscreen, through the window's own commands: the save to a new file and
// over the same file again, then the load (which adds the 10,000 rows).
// Targets on the reference machine: a save under 0.5 s, a load under 1 s.
#include "ui/AppStyle.h"
#include "app/TFanfileMainForm.h"
#include "app/Windows.h"
#include "forms/TFanfileMainFormControls.h"
#include "operations/OperationFile.h"
#include "platform/IniFile.h"
#include "support/ScriptedMessages.h"
#include "support/TestHome.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Builds the data on disk, hands it to a real main window and calls the window's save and load
// methods directly, timing each with seconds(), which runs a closure and returns its wall time.
// The steps depend on one another: the first save creates the file that the second one overwrites,
// and the load and the separate read need it to exist. The exit code tells whether the data
// survived the round trip, not whether the times met their targets.
template <typename Step> double seconds(Step step)
{
    QElapsedTimer timer;
    timer.start();
    step();
    return timer.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    // QApplication chooses its platform plugin when it is constructed, so this has to be set
    // before.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TestHome home;
    QApplication app(argc, argv);
    applyGraphiteStyle(app);

    QTemporaryDir data;
    QStringList sources, destinations;
    for (int i = 0; i < 10000; ++i) {
        // Integer division puts 500 files in each of 20 folders: file 499 goes into 元0, file 500
        // into 元1.
        const QString folder = data.path() + QStringLiteral("/元%1").arg(i / 500);
        QDir().mkpath(folder);
        const QString path = folder + QStringLiteral("/ファイル%1.txt").arg(i);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write("x");
        sources.append(path);
    }
    for (int i = 0; i < 3; ++i) {
        destinations.append(data.path() + QStringLiteral("/先%1").arg(i));
        QDir().mkpath(destinations.last());
    }

    ScriptedMessages messages;
    const FanfileWindows windows = createWindows(messages);
    TFanfileMainForm &form = *windows.mainForm;
    form.show();
    form.AddCopyFiles(sources);
    form.AddPasteFoldas(destinations);
    QApplication::processEvents();
    const TFanfileMainFormControls controls(&form);

    const QString path = data.path() + QStringLiteral("/大きな操作.ini");
    messages.fileAnswers.enqueue({path});
    const double saveNew = seconds([&] { form.BtnSaveConfigClick(controls.BtnSaveConfig); });
    messages.fileAnswers.enqueue({path});
    const double saveAgain = seconds([&] { form.BtnSaveConfigClick(controls.BtnSaveConfig); });
    const double load = seconds([&] { form.LoadConfig(path); });
    Operation read;
    const double readOnly = seconds([&] { read = OperationFile::read(path); });

    const int rows = controls.ListViewCopyFiles->topLevelItemCount();
    std::printf("save 10,000 sources to a new file: %.3f s (target < 0.5 s)\n", saveNew);
    std::printf("save them over the same file: %.3f s (target < 0.5 s)\n", saveAgain);
    std::printf("load them into the window: %.3f s (target < 1 s)\n", load);
    std::printf("of which reading the file: %.3f s\n", readOnly);
    std::printf("rows %d, destinations %d, messages %d\n", rows,
                controls.ListBoxPasteFoldas->count(), int(messages.entries.size()));
    // The lists are compared element by element and in order. The window already held the sources
    // before the load, so a load that appended a second set would leave 20,000 rows and fail here.
    const bool ok = rows == 10000 && read.CopyFiles == sources && read.PasteFoldas == destinations;
    return ok ? 0 : 1;
}
