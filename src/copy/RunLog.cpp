#include "copy/RunLog.h"

#include "copy/RunReportText.h"
#include "platform/FileSystem.h"
#include "platform/SpecialFolders.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace {

QString timeText(const QDateTime &time)
{
    // With the offset, so that records read alike wherever the clock was.
    return time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODate);
}

QString outcomeWord(const RunSummary &summary)
{
    if (!summary.error.isEmpty())
        return QStringLiteral("error");
    if (summary.cancelled)
        return QStringLiteral("cancelled");
    return summary.items.isEmpty() && summary.filesNotDone == 0 ? QStringLiteral("done")
                                                                : QStringLiteral("notdone");
}

QString line(const QStringList &fields)
{
    QStringList escaped;
    for (const QString &field : fields)
        escaped.append(runReportField(field));
    return escaped.join(QLatin1Char('\t')) + QLatin1Char('\n');
}

// Cuts the log at `path` back to its newest records of at most KeepBytes.
// A new file renamed over the old one: a crash meanwhile keeps the old log.
void trim(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray data = file.readAll();
    file.close();
    if (data.size() <= RunLogLimits::MaxBytes)
        return;
    // The first record that starts within the newest KeepBytes.
    qsizetype from = data.indexOf("\n\nrun\t", data.size() - RunLogLimits::KeepBytes - 2);
    from = from < 0 ? data.size() : from + 2;
    QSaveFile kept(path);
    if (!kept.open(QIODevice::WriteOnly))
        return;
    kept.write(data.constData() + from, data.size() - from);
    kept.commit();
}

void writeRecord(const QString &path, const QByteArray &record)
{
    if (!QDir().mkpath(platform::parentFolder(path)))
        return;
    QFile file(path);
    // One write at the end of the file, so that records of two programs
    // writing at once do not interleave.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return;
    const bool written = file.write(record) == record.size();
    const qint64 size = file.size();
    file.close();
    if (written && size > RunLogLimits::MaxBytes)
        trim(path);
}

// The log's writer: one thread that takes the records in order. It is never
// joined, and its state is never freed: a write that hangs (a home folder on
// a server that is gone) holds up no run and no exit.
struct Writer {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::pair<QString, QByteArray>> records;
    bool writing = false;
    bool started = false;

    void run()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [this] { return !records.empty(); });
            auto [path, record] = std::move(records.front());
            records.pop_front();
            writing = true;
            lock.unlock();
            writeRecord(path, record);
            lock.lock();
            writing = false;
            changed.notify_all();
        }
    }
};

Writer &writer()
{
    static Writer *const instance = new Writer;
    return *instance;
}

} // namespace

QString runLogPath()
{
    const QString folder = platform::stateFolder();
    return folder.isEmpty() ? QString() : platform::joinPath(folder, QStringLiteral("runs.log"));
}

QString runLogRecord(const RunSummary &summary)
{
    QString record =
        line({QStringLiteral("run"), summary.move ? QStringLiteral("move") : QStringLiteral("copy"),
              timeText(summary.started), timeText(summary.ended), outcomeWord(summary)});
    if (!summary.operationFile.isEmpty())
        record += line({QStringLiteral("operation"), summary.operationFile});
    record += line({QStringLiteral("sources"), QString::number(summary.sources)});
    record +=
        line(QStringList{QStringLiteral("destinations"), QString::number(summary.destinations)} +
             summary.destinationPaths);
    record += line({QStringLiteral("bytes"), QString::number(summary.bytes)});
    record += line({QStringLiteral("files"), QString::number(summary.filesDone),
                    QString::number(summary.filesNotDone)});
    if (!summary.error.isEmpty())
        record += line({QStringLiteral("error"), summary.error});
    if (!summary.items.isEmpty()) {
        // The report's lines, at most so many items of them.
        RunSummary listed = summary;
        const qsizetype left = listed.items.size() - RunLogLimits::Items;
        if (left > 0)
            listed.items.resize(RunLogLimits::Items);
        QStringList lines = runReportText(listed).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        if (left > 0)
            lines.insert(lines.size() - 1, QStringLiteral("ほか %1 件").arg(left));
        for (const QString &reportLine : std::as_const(lines))
            record += QStringLiteral("report\t") + reportLine + QLatin1Char('\n');
    }
    return record + QLatin1Char('\n');
}

void appendRunLog(const RunSummary &summary)
{
    const QString path = runLogPath();
    if (path.isEmpty())
        return;
    Writer &w = writer();
    const std::lock_guard lock(w.mutex);
    w.records.emplace_back(path, runLogRecord(summary).toUtf8());
    if (!w.started) {
        w.started = true;
        try {
            std::thread([&w] { w.run(); }).detach();
        } catch (const std::system_error &) {
            // No thread to be had: no log.
            w.records.clear();
            w.started = false;
            return;
        }
    }
    w.changed.notify_all();
}

bool waitForRunLog(int timeoutMs)
{
    Writer &w = writer();
    std::unique_lock lock(w.mutex);
    return w.changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&w] { return w.records.empty() && !w.writing; });
}
