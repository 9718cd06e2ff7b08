// Adding many sources to the source list, offscreen, as a drop does it:
// 10,000, 100,000 and 1,000,000 existing files, each to an empty list, then
// 1,000 more to the list of 10,000.
//   bench_addfiles [COUNT...]     (default 10000 100000 1000000)
// The files are made once in FANFILE_BENCH_DATA (kept) or in a temporary
// folder. Targets on the reference machine: 10,000 under 2 s, 1,000 more
// under 0.5 s, 1,000,000 under 10 s.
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
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>

namespace {

// `count` empty files under `root`, 1,000 to a folder; made when missing.
QStringList files(const QString &root, int count)
{
    QStringList paths;
    paths.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QString folder = root + QStringLiteral("/d%1").arg(i / 1000);
        if (i % 1000 == 0)
            QDir().mkpath(folder);
        const QString path = folder + QStringLiteral("/ファイル%1.txt").arg(i);
        if (!QFile::exists(path)) {
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly))
                return {};
        }
        paths.append(path);
    }
    return paths;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TestHome home;
    QApplication app(argc, argv);
    applyGraphiteStyle(app);

    QList<int> counts;
    for (const QString &argument : QCoreApplication::arguments().mid(1))
        counts.append(argument.toInt());
    if (counts.isEmpty())
        counts = {10000, 100000, 1000000};

    QTemporaryDir temporary;
    const QByteArray kept = qgetenv("FANFILE_BENCH_DATA");
    const QString root = kept.isEmpty() ? temporary.path() : QString::fromLocal8Bit(kept);
    const QStringList all =
        files(root, std::max(*std::max_element(counts.begin(), counts.end()), 11000));
    if (all.isEmpty()) {
        std::printf("cannot make the files in %s\n", qPrintable(root));
        return 1;
    }

    ScriptedMessages messages;
    const FanfileWindows windows = createWindows(messages);
    TFanfileMainForm &form = *windows.mainForm;
    const TFanfileMainFormControls ui(&form);
    QTreeWidget *list = ui.ListViewCopyFiles;
    form.show();
    QApplication::processEvents();

    bool ok = true;
    QElapsedTimer timer;
    const auto add = [&](const QStringList &paths, int rows) {
        timer.start();
        form.AddCopyFiles(paths);
        // Until the list has shown its rows.
        QApplication::processEvents();
        const double seconds = timer.nsecsElapsed() / 1e9;
        ok = ok && list->topLevelItemCount() == rows && messages.entries.isEmpty();
        return seconds;
    };
    for (const int count : std::as_const(counts)) {
        form.BtnAllClear_CopyFilesClick(ui.BtnAllClear_CopyFiles);
        const double seconds = add(all.mid(0, count), count);
        std::printf("add %d files to an empty list: %.3f s (%.2f us a row)\n", count, seconds,
                    seconds * 1e6 / count);
        std::fflush(stdout);
    }
    form.BtnAllClear_CopyFilesClick(ui.BtnAllClear_CopyFiles);
    add(all.mid(0, 10000), 10000);
    const double more = add(all.mid(10000, 1000), 11000);
    std::printf("add 1,000 files to a list of 10,000: %.3f s\n", more);
    std::printf("%s\n", ok ? "all rows, no messages" : "ROWS OR MESSAGES WRONG");
    return ok ? 0 : 1;
}
