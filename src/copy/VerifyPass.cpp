#include "copy/VerifyPass.h"

#include "copy/CopyHost.h"
#include "copy/CopyTexts.h"
#include "copy/MoveRecord.h"
#include "platform/FileSystem.h"
#include "platform/ReadBack.h"

#include <QHash>
#include <QSaveFile>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

using platform::Folder;

namespace {

// Far below the descriptors a process may hold once the walk has raised
// its limit, and enough for the folders of most runs.
constexpr qsizetype kFoldersHeld = 4096;
// The threads that read one destination's small copies back.
constexpr size_t kReadersPerDestination = 4;

// The copy's folder: the one held, else opened by its path.
Folder reopened(const VerifyPass::Copy &copy, platform::SystemResult *error)
{
    return copy.folder ? copy.folder->duplicate(error) : Folder::open(copy.folderPath, error);
}

} // namespace

struct VerifyPass::State {
    std::atomic<bool> cancelled{false};
    std::atomic<qint64> bytesRead{0};
    std::mutex mutex;
    std::condition_variable ended;
    int running = 0;
    std::vector<std::thread> threads;
    std::vector<Checked> results;
    bool started = false;

    // Reads back the copies `indexes` of `copies`, one after another.
    void readBack(const std::vector<Copy> &copies, const std::vector<size_t> &indexes)
    {
        const Copy *opened = nullptr;
        Folder folder;
        // The file systems written out, and whether the folder in hand is on one.
        QHash<quint64, bool> writtenOut;
        bool onWrittenOut = false;
        for (const size_t i : indexes) {
            if (cancelled.load())
                break;
            const Copy &copy = copies[i];
            Checked &checked = results[i];
            if (!opened || opened->folder != copy.folder ||
                (!copy.folder && opened->folderPath != copy.folderPath)) {
                platform::SystemResult error;
                folder = reopened(copy, &error);
                opened = &copy;
                if (!folder.valid()) {
                    checked.verdict = Verdict::Unreadable;
                    checked.reason = error.errorText;
                    continue;
                }
                // Every copy of the run is on its file system by now: one
                // write-out of each file system serves all of its copies.
                const quint64 device = folder.id().device;
                auto known = writtenOut.find(device);
                if (known == writtenOut.end())
                    known = writtenOut.insert(device, platform::writeOutFileSystem(folder));
                onWrittenOut = *known;
            }
            const platform::ReadBackResult read = platform::readBack(
                folder, copy.name, copy.target,
                [this](qint64 bytes) {
                    bytesRead += bytes;
                    return !cancelled.load();
                },
                onWrittenOut);
            if (read.cancelled)
                break;
            if (read.otherFile) {
                checked.verdict = Verdict::Unreadable;
            } else if (!read.error.ok()) {
                checked.verdict = Verdict::Unreadable;
                checked.reason = read.error.errorText;
            } else {
                checked.verdict = read.hash == copy.hash ? Verdict::Equal : Verdict::NotEqual;
            }
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            --running;
        }
        ended.notify_all();
    }

    void join()
    {
        for (std::thread &thread : threads)
            thread.join();
        threads.clear();
    }
};

VerifyPass::VerifyPass() : m_state(std::make_shared<State>())
{
}

VerifyPass::~VerifyPass()
{
    cancel();
    m_state->join();
}

void VerifyPass::add(Copy copy, const platform::Folder &folder)
{
    const platform::FileId id = folder.id();
    if (id.valid) {
        auto held = m_folders.constFind(id);
        if (held != m_folders.cend()) {
            copy.folder = *held;
        } else if (m_folders.size() < kFoldersHeld) {
            Folder again = folder.duplicate();
            if (again.valid()) {
                copy.folder = std::make_shared<const Folder>(std::move(again));
                m_folders.insert(id, copy.folder);
            }
        }
    }
    // An earlier copy of the run to the same place is gone: what is there
    // now is this one, and it is never judged by the earlier one's hash.
    const QPair<qsizetype, QString> place(copy.destination, copy.place);
    const auto earlier = m_places.constFind(place);
    if (earlier != m_places.cend()) {
        m_superseded[*earlier] = true;
        m_bytes -= m_copies[*earlier].size;
    }
    m_places.insert(place, m_copies.size());
    m_superseded.push_back(false);
    m_bytes += copy.size;
    m_copies.push_back(std::move(copy));
}

void VerifyPass::start()
{
    State &state = *m_state;
    state.started = true;
    state.results.assign(m_copies.size(), Checked());
    // The copies of each destination in the order they were written, read
    // while the other destinations are, as they were written.
    QHash<quint64, size_t> groupOf;
    std::vector<std::vector<size_t>> groups;
    for (size_t i = 0; i < m_copies.size(); ++i) {
        if (m_superseded[i])
            continue;
        const quint64 key = quint64(m_copies[i].destination);
        const auto found = groupOf.constFind(key);
        if (found == groupOf.cend()) {
            groupOf.insert(key, groups.size());
            groups.push_back({i});
        } else {
            groups[*found].push_back(i);
        }
    }
    // A destination's many small copies are read by several threads, so
    // that its device has several reads to work on at once; large ones
    // keep one reader, which reads them in order.
    std::vector<std::vector<size_t>> parts;
    for (std::vector<size_t> &group : groups) {
        qint64 bytes = 0;
        for (const size_t i : group)
            bytes += m_copies[i].size;
        const size_t readers = group.size() >= 4 * kReadersPerDestination &&
                                       bytes / qint64(group.size()) < 4 * 1024 * 1024
                                   ? kReadersPerDestination
                                   : 1;
        for (size_t k = 0; k < readers; ++k) {
            std::vector<size_t> part;
            for (size_t j = k; j < group.size(); j += readers)
                part.push_back(group[j]);
            parts.push_back(std::move(part));
        }
    }
    for (std::vector<size_t> &group : parts) {
        {
            std::lock_guard<std::mutex> lock(state.mutex);
            ++state.running;
        }
        try {
            state.threads.emplace_back(
                [&state, &copies = m_copies, indexes = group] { state.readBack(copies, indexes); });
        } catch (const std::system_error &) {
            // Without a thread of their own they are read on this one.
            state.readBack(m_copies, group);
        }
    }
}

bool VerifyPass::wait(int ms)
{
    State &state = *m_state;
    {
        std::unique_lock<std::mutex> lock(state.mutex);
        if (!state.ended.wait_for(lock, std::chrono::milliseconds(ms),
                                  [&] { return state.running == 0; }))
            return false;
    }
    state.join();
    return true;
}

void VerifyPass::cancel()
{
    m_state->cancelled = true;
}

qint64 VerifyPass::bytesRead() const
{
    return m_state->bytesRead.load();
}

const std::vector<VerifyPass::Checked> &VerifyPass::results() const
{
    return m_state->results;
}

bool VerifyPass::run(CopyHost &host)
{
    host.verifying();
    host.bytesCopied(m_bytes, 0);
    start();
    bool goOn = host.keepGoing(true);
    while (goOn && !wait(15)) {
        host.bytesCopied(m_bytes, qMin(bytesRead(), m_bytes));
        goOn = host.keepGoing(true);
    }
    if (!goOn) {
        cancel();
        while (!wait(15))
            host.keepGoing(true);
        return false;
    }
    host.bytesCopied(m_bytes, m_bytes);
    host.keepGoing(true);
    return true;
}

namespace {

// Removes the copy that read back other bytes, if it is still that copy.
bool removeCopy(const VerifyPass::Copy &copy)
{
    const Folder folder = reopened(copy, nullptr);
    if (!folder.valid())
        return false;
    if (copy.target.valid && !(folder.stampOf(copy.name, false).id == copy.target))
        return false;
    return folder.removeFile(copy.name).ok();
}

} // namespace

QList<RunItem> VerifyPass::apply(QList<bool> &IsNoCopyed, CopyHost &host,
                                 const QStringList &destinations, const QList<bool> &stopped,
                                 bool checksums)
{
    State &state = *m_state;
    if (!state.started)
        state.results.assign(m_copies.size(), Checked());
    struct Counts {
        qint64 notEqual = 0, unreadable = 0;
    };
    std::vector<Counts> counts(size_t(destinations.size()));
    std::vector<bool> listed(m_copies.size(), false);
    QList<RunItem> items;
    for (size_t i = 0; i < m_copies.size(); ++i) {
        const Copy &copy = m_copies[i];
        Checked &checked = state.results[i];
        // A run that does not check lists what it wrote, to be checked later.
        listed[i] = !m_superseded[i] && (!state.started || checked.verdict == Verdict::Equal);
        if (!state.started || checked.verdict == Verdict::Equal)
            continue;
        RunItem item;
        item.destination = copy.destination;
        item.source = copy.sourcePath;
        item.target = platform::joinPath(copy.folderPath, copy.name.text());
        item.reason = checked.reason;
        item.kind = checked.verdict == Verdict::NotEqual ? RunItem::Kind::NotEqual
                                                         : RunItem::Kind::NotChecked;
        items.append(item);
        if (copy.row >= 0 && copy.row < IsNoCopyed.size())
            IsNoCopyed[copy.row] = true;
        if (copy.record)
            copy.record->keepFile(copy.sourceName);
        if (size_t(copy.destination) < counts.size()) {
            if (checked.verdict == Verdict::NotEqual)
                ++counts[size_t(copy.destination)].notEqual;
            else if (checked.verdict == Verdict::Unreadable && !stopped.value(copy.destination))
                ++counts[size_t(copy.destination)].unreadable;
        }
        if (checked.verdict == Verdict::NotEqual)
            checked.removed = removeCopy(copy);
    }
    for (size_t d = 0; d < counts.size(); ++d) {
        if (counts[d].notEqual > 0 || counts[d].unreadable > 0)
            host.showMessage(CopyTexts::notVerified(destinations.at(qsizetype(d)),
                                                    counts[d].notEqual, counts[d].unreadable));
    }
    if (!checksums)
        return items;
    for (qsizetype d = 0; d < destinations.size(); ++d) {
        std::vector<bool> here(listed.size(), false);
        bool any = false;
        for (size_t i = 0; i < m_copies.size(); ++i) {
            here[i] = listed[i] && m_copies[i].destination == d;
            any = any || here[i];
        }
        if (!any)
            continue;
        // A new file renamed over the earlier list, once on the disk.
        QSaveFile file(platform::joinPath(destinations.at(d), checksumListName()));
        const QByteArray data = checksumList(m_copies, here);
        if (!(file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit()))
            host.showMessage(
                CopyTexts::checksumsNotWritten(destinations.at(d), file.errorString()));
    }
    return items;
}

QString checksumListName()
{
    return QStringLiteral("fanfile-xxh128.txt");
}

QString checksumPath(const QString &destination, const QString &path)
{
    const QString prefix = platform::joinPath(destination, QString());
    QString relative = path.startsWith(prefix) ? path.mid(prefix.size()) : path;
    if (platform::pathSeparator() != QLatin1Char('/'))
        relative.replace(platform::pathSeparator(), QLatin1Char('/'));
    return relative;
}

QByteArray checksumList(const std::vector<VerifyPass::Copy> &copies,
                        const std::vector<bool> &listed)
{
    QByteArray data;
    for (size_t i = 0; i < copies.size(); ++i) {
        if (!listed[i] || !copies[i].hash.valid)
            continue;
        const QByteArray path = copies[i].relative.toUtf8();
        // A name with a line break or a backslash would need the escapes
        // that not every version of the tools reads: such a file is left out.
        if (path.contains('\n') || path.contains('\\'))
            continue;
        data += copies[i].hash.toHex() + "  " + path + '\n';
    }
    return data;
}
