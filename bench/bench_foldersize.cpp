// Times the folder walk of the size column against du on the same tree.
//
//   bench_foldersize [files] [runs]
//
// Builds a tree of small files (100,000 by default) in a temporary folder,
// warms the cache, then times `runs` walks of each (7 by default) and prints
// the best and the median. du also counts the folders' own sizes, so the
// walk's sum plus those must equal du's.

#include "platform/FileSystem.h"
#include "platform/FolderSize.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Tree {
    qint64 fileBytes = 0;
    qint64 folderBytes = 0; // the folders' own sizes, which du adds
};

qint64 ownSize(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? qint64(st.st_size) : 0;
}

// 100 folders of 10 subfolders of files, a few hundred bytes each.
Tree buildTree(const QString &root, int files)
{
    Tree tree;
    QStringList folders{root};
    const int perFolder = std::max(1, files / 1000);
    unsigned seed = 12345;
    QByteArray content(4096, 'x');
    for (int made = 0, folder = 0; made < files; ++folder) {
        const QString top = root + QStringLiteral("/部%1").arg(folder / 10);
        const QString sub = top + QStringLiteral("/課%1").arg(folder % 10);
        if (folder % 10 == 0)
            folders << top;
        folders << sub;
        platform::forceDirectories(sub);
        for (int i = 0; i < perFolder && made < files; ++i, ++made) {
            seed = seed * 1103515245 + 12345;
            const int size = int((seed >> 16) % 2048);
            const QString path = sub + QStringLiteral("/書類%1.txt").arg(i);
            const int fd = ::open(QFile::encodeName(path).constData(),
                                  O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (fd < 0 || ::write(fd, content.constData(), size_t(size)) != size) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
                std::exit(2);
            }
            ::close(fd);
            tree.fileBytes += size;
        }
    }
    for (const QString &folder : folders)
        tree.folderBytes += ownSize(folder);
    return tree;
}

qint64 duBytes(const QString &root)
{
    QProcess du;
    du.start(QStringLiteral("du"), {QStringLiteral("-s"), QStringLiteral("--apparent-size"),
                                    QStringLiteral("--block-size=1"), root});
    if (!du.waitForFinished(-1) || du.exitCode() != 0) {
        std::fprintf(stderr, "du failed: %s\n", du.readAllStandardError().constData());
        std::exit(2);
    }
    return du.readAllStandardOutput().split('\t').value(0).toLongLong();
}

struct Timing {
    double best = 0;
    double median = 0;
};

// Runs each contender once to warm up, then `runs` rounds of all of them in
// turn, so that a change in the machine's load touches them alike.
std::vector<Timing> timeRounds(int runs, const std::vector<std::function<void()>> &contenders)
{
    std::vector<std::vector<double>> ms(contenders.size());
    for (const auto &run : contenders)
        run();
    for (int round = 0; round < runs; ++round) {
        for (std::size_t i = 0; i < contenders.size(); ++i) {
            QElapsedTimer timer;
            timer.start();
            contenders[i]();
            ms[i].push_back(double(timer.nsecsElapsed()) / 1e6);
        }
    }
    std::vector<Timing> timings;
    for (std::vector<double> &times : ms) {
        std::sort(times.begin(), times.end());
        timings.push_back({times.front(), times[times.size() / 2]});
    }
    return timings;
}

void print(const char *label, const Timing &t)
{
    std::printf("%-36s best %8.1f ms   median %8.1f ms\n", label, t.best, t.median);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int files = args.size() > 1 ? args.at(1).toInt() : 100'000;
    const int runs = args.size() > 2 ? args.at(2).toInt() : 7;
    if (files <= 0 || runs <= 0) {
        std::fprintf(stderr, "usage: bench_foldersize [files] [runs]\n");
        return 2;
    }

    QTemporaryDir dir;
    const QString root = dir.path() + QStringLiteral("/木");
    QElapsedTimer building;
    building.start();
    const Tree tree = buildTree(root, files);
    std::printf("tree: %d files, %lld bytes, built in %.1f s\n", files,
                static_cast<long long>(tree.fileBytes), double(building.elapsed()) / 1000);

    // Stands in for processing pending events and reading the cancel flag.
    qint64 calls = 0;
    volatile bool stop = false;
    const platform::KeepAlive keepAlive = [&] {
        ++calls;
        return !stop;
    };

    platform::FolderSize plain;
    platform::FolderSize walked;
    qint64 du = 0;
    const std::vector<Timing> timings =
        timeRounds(runs, {[&] { plain = platform::folderSize(root); },
                          [&] { walked = platform::folderSize(root, keepAlive); },
                          [&] { du = duBytes(root); }});
    const double callsPerWalk = double(calls) / (runs + 1);
    const Timing &plainTime = timings[0];
    const Timing &alive = timings[1];
    const Timing &duTime = timings[2];

    print("walk, no keep-alive", plainTime);
    print("walk, keep-alive", alive);
    print("du -s --apparent-size", duTime);
    std::printf("keep-alive calls per walk: %.1f (every %lld ms)\n", callsPerWalk,
                static_cast<long long>(platform::KeepAliveInterval.count()));
    std::printf("ratio walk/du (median, with keep-alive): %.2f\n", alive.median / duTime.median);

    const bool agree = walked.bytes == tree.fileBytes && plain.bytes == tree.fileBytes &&
                       walked.bytes + tree.folderBytes == du && !walked.capped && !walked.cancelled;
    std::printf("walk %lld + folders %lld = %lld, du %lld: %s\n",
                static_cast<long long>(walked.bytes), static_cast<long long>(tree.folderBytes),
                static_cast<long long>(walked.bytes + tree.folderBytes), static_cast<long long>(du),
                agree ? "agree" : "DISAGREE");

    // Far quicker than QTemporaryDir's own removal of 100,000 files.
    QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), root});
    return agree ? 0 : 1;
}
