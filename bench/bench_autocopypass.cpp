// Times an auto-copy pass over a full watch in which nothing changed: the
// work every 30 seconds while the watch is on.
//
//   bench_autocopypass [runs]
//
// Watches 100 files (a folder of 80 over three levels and 20 registered
// files) with two destinations, then times `runs` passes (1000 by default)
// and prints the best, the median and the worst, in milliseconds.

#include "autocopy/AutoCopyWatch.h"
#include "platform/FileSystem.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct NoHost : AutoCopyHost {
    int calls = 0;
    void copyFailed() override { ++calls; }
    void fileUnreadable(const QString &) override { ++calls; }
    void showResult(const QString &) override { ++calls; }
};

void writeFile(const QString &path)
{
    platform::forceDirectories(platform::parentFolder(path));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write("contents of a watched file\n");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    QTemporaryDir dir;
    const QString root = dir.path();

    const QString folder = root + QStringLiteral("/プロジェクト");
    for (int i = 0; i < 80; ++i)
        writeFile(folder + QStringLiteral("/章%1/節%2/原稿%3.txt").arg(i % 4).arg(i % 5).arg(i));
    QStringList sources{folder};
    for (int i = 0; i < 20; ++i) {
        const QString file = root + QStringLiteral("/単独/資料%1.txt").arg(i);
        writeFile(file);
        sources.append(file);
    }
    const QStringList destinations{root + QStringLiteral("/控え1"),
                                   root + QStringLiteral("/控え2")};

    quint32 now = 0;
    AutoCopyWatch watch([&now] { return now; });
    if (!watch.start(sources, destinations) || watch.autoCopyFilesCount() != 100) {
        std::fprintf(stderr, "watch list: %d files, expected 100\n", watch.autoCopyFilesCount());
        return 2;
    }

    NoHost host;
    std::vector<double> ms;
    ms.reserve(size_t(runs));
    for (int i = 0; i < runs; ++i) {
        now += 30001;
        QElapsedTimer timer;
        timer.start();
        watch.runPass(host);
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    if (host.calls != 0) {
        std::fprintf(stderr, "a pass over unchanged files reported %d times\n", host.calls);
        return 2;
    }
    std::sort(ms.begin(), ms.end());
    std::printf("auto-copy pass, 100 watched files, none changed, %d passes\n", runs);
    std::printf("  best %.3f ms, median %.3f ms, worst %.3f ms (target 2 ms, limit 10 ms)\n",
                ms.front(), ms[ms.size() / 2], ms.back());
    return 0;
}
