// Time from process start to the main window shown and painted, offscreen,
// on a fresh HOME. Runs itself N times as a child process and reports the
// median: bench_startup [runs]
#include "ui/AppStyle.h"
#include "ui/QtMessages.h"
#include "app/TFanfileMainForm.h"
#include "app/Windows.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <time.h>
#include <unistd.h>

namespace {

// Milliseconds since this process was started by the kernel.
double sinceProcessStart()
{
    // Reading word by word leaves `field` at the 22nd, the start time in clock ticks since boot.
    // The second field is the program's name, so the count relies on a name without spaces.
    std::ifstream stat("/proc/self/stat");
    std::string field;
    for (int i = 0; i < 22 && stat >> field; ++i) {
    }
    // At 100 ticks per second, 123456 becomes 1234.56 s.
    const double started = std::stod(field) / double(sysconf(_SC_CLK_TCK));
    timespec now{};
    // This clock counts time spent suspended, as the start time does, so the two can be
    // subtracted.
    clock_gettime(CLOCK_BOOTTIME, &now);
    return (double(now.tv_sec) + double(now.tv_nsec) / 1e9 - started) * 1000.0;
}

class FirstPaint : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        // The event is passed on, so the form still paints; once() looks at the flag after
        // processEvents returns, when the event has been handled.
        return false;
    }
};

int once(int argc, char **argv)
{
    QApplication app(argc, argv);
    applyGraphiteStyle(app);
    QApplication::setApplicationName(QStringLiteral("Fanfile"));
    QtMessages messages;
    const FanfileWindows windows = createWindows(messages);
    TFanfileMainForm &form = *windows.mainForm;
    FirstPaint paint;
    form.installEventFilter(&paint);
    form.show();
    while (!paint.painted)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // The parent parses all of standard output as one number, so nothing else may be printed
    // there.
    std::printf("%.1f\n", sinceProcessStart());
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Handled before the QCoreApplication below exists, because once() makes its own QApplication
    // and a process can have just one application object at a time.
    if (argc > 1 && std::string(argv[1]) == "--once")
        return once(argc, argv);

    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    QCoreApplication app(argc, argv);
    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        // Made anew in each pass, so no run finds files left in HOME by an earlier one.
        QTemporaryDir home;
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--once")});
        child.waitForFinished(60000);
        times.append(QString::fromLatin1(child.readAllStandardOutput()).trimmed().toDouble());
    }
    std::sort(times.begin(), times.end());
    std::printf("start-up to first paint (offscreen, fresh HOME), %d runs: median %.1f ms, "
                "min %.1f ms, max %.1f ms\n",
                runs, times.at(times.size() / 2), times.first(), times.last());
    return 0;
}
