// Times platform::copyFile against cp -r on the same data in the same run:
// (a) two 256 MiB files, (b) 5,000 files of 1 to 64 KiB in a nested tree.
// Each variant runs several rounds in alternating order on a flushed file
// system; the median is shown, once for the copy alone and once including
// the flush that a move makes before deleting its sources.
//
// Usage: bench_filecopy [folder for the data, default /var/tmp] [rounds, default 3]

#include "platform/FileCopy.h"
#include "platform/FileRemoval.h"
#include "platform/FileSystem.h"

#include "BenchData.h"

#include <QDir>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <sys/stat.h>
#include <vector>

namespace {

// The folder walk a caller of copyFile makes: folders created, files copied.
bool copyTree(const QString &source, const QString &target)
{
    // Fails if the target exists, so each run needs it gone; runOurs removes it after the timing.
    if (::mkdir(QFile::encodeName(target).constData(), 0755) != 0)
        return false;
    DIR *dir = ::opendir(QFile::encodeName(source).constData());
    if (!dir)
        return false;
    // The listing is complete and the folder closed before the recursion starts, so a deeper tree
    // does not mean more directory streams open at once.
    std::vector<std::pair<QString, bool>> entries;
    while (const dirent *e = ::readdir(dir)) {
        const QString name = QFile::decodeName(e->d_name);
        if (name != QLatin1String(".") && name != QLatin1String(".."))
            entries.emplace_back(name, e->d_type == DT_DIR);
    }
    ::closedir(dir);
    bool ok = true;
    for (const auto &[name, isFolder] : entries) {
        const QString from = source + QLatin1Char('/') + name;
        const QString to = target + QLatin1Char('/') + name;
        // The copy is evaluated before `ok`, so one failure does not stop the rest.
        ok = (isFolder ? copyTree(from, to)
                       : platform::copyFile(from, to, true, [](qint64, qint64) { return true; })
                             .done()) &&
             ok;
    }
    return ok;
}

// Waits for cp to end. QProcess::execute returns a negative number if cp cannot be started or
// crashes, so these count as failures just as a nonzero exit code does.
bool copyWithCp(const QString &source, const QString &target)
{
    return QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-r"), source, target}) == 0;
}

// Both times run from the same start, so `flushed` contains `copy`: a copy of 0.4 s followed by a
// flush of 0.3 s gives 0.4 and 0.7.
struct Timing {
    double copy = 0;    // seconds until the copy returned
    double flushed = 0; // seconds until its data was on the disk
};

// Waits until what was written into `folder` is on the disk.
void makeDurable(const QString &folder)
{
    platform::DurableWrite write;
    write.add(platform::Folder::open(folder), folder);
    write.start();
    // A false answer leads to another wait, so there is no overall time limit.
    while (!write.wait(1000)) {
    }
}

template <typename Copy> Timing timeOnce(const QString &work, Copy copy)
{
    // Flushing first keeps data left over from building the tree or from the preceding run out of
    // this timing.
    makeDurable(work);
    QElapsedTimer timer;
    timer.start();
    if (!copy())
        std::fprintf(stderr, "copy failed\n");
    Timing t;
    t.copy = timer.nsecsElapsed() / 1e9;
    // The clock keeps running through this flush, while t.copy has been taken already.
    makeDurable(work);
    t.flushed = timer.nsecsElapsed() / 1e9;
    return t;
}

// Takes the list by value, so sorting leaves the caller's order alone. The list must not be empty;
// for 3 values the result is the one at index 1, for 4 the one at index 2, the upper of the middle
// two.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void compare(const char *title, const QString &work, const QString &source, int rounds, bool tree)
{
    std::vector<double> oursCopy, oursFlushed, cpCopy, cpFlushed;
    const QString oursTarget = work + QStringLiteral("/ours");
    const QString cpTarget = work + QStringLiteral("/cp");
    for (int round = 0; round < rounds; ++round) {
        const auto runOurs = [&] {
            const Timing t = timeOnce(work, [&] {
                if (tree)
                    return copyTree(source, oursTarget);
                bool ok = platform::forceDirectories(oursTarget).ok();
                // The names must match the files that main() writes: cp -r takes the whole folder,
                // and the two sides would otherwise copy different data.
                for (const QString &name : {QStringLiteral("a.bin"), QStringLiteral("b.bin")})
                    ok = platform::copyFile(source + QLatin1Char('/') + name,
                                            oursTarget + QLatin1Char('/') + name, true,
                                            [](qint64, qint64) { return true; })
                             .done() &&
                         ok;
                return ok;
            });
            oursCopy.push_back(t.copy);
            oursFlushed.push_back(t.flushed);
            QDir(oursTarget).removeRecursively();
        };
        const auto runCp = [&] {
            const Timing t = timeOnce(work, [&] { return copyWithCp(source, cpTarget); });
            cpCopy.push_back(t.copy);
            cpFlushed.push_back(t.flushed);
            // If the target were still there, cp -r would copy into it, as cp/big or cp/tree, so
            // it is removed after each run, outside the timing.
            QDir(cpTarget).removeRecursively();
        };
        // With 3 rounds, copyFile goes first in rounds 0 and 2, and cp in round 1.
        if (round % 2 == 0) {
            runOurs();
            runCp();
        } else {
            runCp();
            runOurs();
        }
    }
    const double oc = median(oursCopy), of = median(oursFlushed);
    const double cc = median(cpCopy), cf = median(cpFlushed);
    std::printf("%s (median of %d)\n", title, rounds);
    // A ratio below 1 means copyFile was the quicker one: 0.8 s against 1.0 s prints 0.80.
    std::printf("  copy only:      copyFile %8.3f s   cp -r %8.3f s   ratio %.2f\n", oc, cc,
                oc / cc);
    std::printf("  incl. flush:    copyFile %8.3f s   cp -r %8.3f s   ratio %.2f\n", of, cf,
                of / cf);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString base = args.size() > 1 ? args.at(1) : QStringLiteral("/var/tmp");
    // qMax turns 0, a negative number or text that is no number into 1 round, as median() needs a
    // value.
    const int rounds = args.size() > 2 ? qMax(1, args.at(2).toInt()) : 3;

    QTemporaryDir work(base + QStringLiteral("/fanfile-bench-XXXXXX"));
    if (!work.isValid()) {
        std::fprintf(stderr, "cannot create a folder in %s\n", qPrintable(base));
        return 1;
    }
    std::printf("data in %s\n", qPrintable(work.path()));

    const QString big = work.path() + QStringLiteral("/big");
    if (!platform::forceDirectories(big).ok() ||
        !writeRandomFile(big + QStringLiteral("/a.bin"), 256 * kMiB) ||
        !writeRandomFile(big + QStringLiteral("/b.bin"), 256 * kMiB)) {
        std::fprintf(stderr, "cannot write the data\n");
        return 1;
    }
    compare("(a) 2 files of 256 MiB", work.path(), big, rounds, false);
    QDir(big).removeRecursively();

    const QString tree = work.path() + QStringLiteral("/tree");
    if (!makeTree(tree)) {
        std::fprintf(stderr, "cannot write the data\n");
        return 1;
    }
    compare("(b) 5,000 files of 1-64 KiB in 110 folders", work.path(), tree, rounds, true);
    return 0;
}
