// A regular file read once into several targets: a reader on the caller's
// thread, one writer thread per target, chunks shared between them. Each
// target is opened, finished and committed as the copy into one target does
// it (FileCopy_win.cpp).
//
// The data moves with plain buffered ReadFile and WriteFile calls: with a
// thread per target the devices already work at once, which is what
// overlapped calls would give, and unbuffered calls would need sector-sized
// buffers and a last write padded and cut back for every target, while the
// copy is flushed to its disk before it takes its name in any case.
#include "platform/FileCopy_win_p.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace platform::filecopy {

namespace {

struct Chunk {
    DWORD size = 0;
    std::unique_ptr<char[]> data;
};
using ChunkPtr = std::shared_ptr<const Chunk>;

CopyOutcome outcomeOf(CopyStatus status, DWORD error = 0)
{
    CopyOutcome outcome = error ? failed(SystemResult::fromNative(int(error))) : CopyOutcome{};
    outcome.status = status;
    return outcome;
}

// The source's data in chunks up to its end, as the copy into one target
// reads it (a file that grows meanwhile is read as far as it goes).
class ChunkReader {
public:
    ChunkReader(HANDLE in, qint64 size) : m_in(in), m_size(size) {}

    // The next chunk, or none at the end; 0 or the system's code.
    DWORD next(ChunkPtr &next)
    {
        next.reset();
        auto chunk = std::make_shared<Chunk>();
        chunk->data.reset(new char[size_t(kFanOutChunk)]);
        DWORD read = 0;
        if (!::ReadFile(m_in, chunk->data.get(), DWORD(kFanOutChunk), &read, nullptr))
            return ::GetLastError();
        if (read == 0)
            return 0;
        chunk->size = read;
        m_pos += read;
        next = std::move(chunk);
        return 0;
    }

    // The bytes a target has of the source once it has written all read.
    qint64 total() const { return qMax(m_size, m_pos); }

private:
    HANDLE m_in;
    qint64 m_size;
    qint64 m_pos = 0;
};

// One target taking part.
struct Writer {
    TargetWrite write;
    qint64 next = 0;     // the number of the chunk it writes next
    qint64 position = 0; // the bytes it has written
    DWORD error = 0;
    bool finished = false;
};

// What the reader and the writers share, under `mutex`.
struct Flow {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<ChunkPtr> window; // chunks not yet written by every writer
    qint64 base = 0;             // the number of window.front()
    qint64 count = 0;            // chunks read so far
    quint64 writes = 0;          // chunks written so far, by any writer
    bool ended = false;          // every chunk is read
    bool stopped = false;        // cancelled, or the source failed
    std::vector<std::unique_ptr<Writer>> writers;

    // Frees the chunks every writer still writing has written.
    void trim()
    {
        while (!window.empty()) {
            for (const auto &writer : writers) {
                if (writer->error == 0 && writer->next <= base)
                    return;
            }
            window.pop_front();
            ++base;
        }
    }
    bool writing() const
    {
        for (const auto &writer : writers) {
            if (writer->error == 0 && !writer->finished)
                return true;
        }
        return false;
    }
    bool finished() const
    {
        for (const auto &writer : writers) {
            if (!writer->finished)
                return false;
        }
        return true;
    }
    // The summed progress: a failed writer counts as done in full.
    QPair<qint64, qint64> progress(qint64 each) const
    {
        qint64 done = 0;
        for (const auto &writer : writers)
            done += writer->error != 0 ? each : qMin(writer->position, each);
        return {each * qint64(writers.size()), done};
    }
};

// The data, streams, time and attributes of one target, on its own thread.
void writeTarget(Flow &flow, Writer &writer, const SourceFile &source)
{
    DWORD error = 0;
    for (;;) {
        ChunkPtr chunk;
        {
            std::unique_lock<std::mutex> lock(flow.mutex);
            flow.changed.wait(
                lock, [&] { return flow.stopped || writer.next < flow.count || flow.ended; });
            if (flow.stopped || writer.next >= flow.count)
                break;
            chunk = flow.window[size_t(writer.next - flow.base)];
        }
        error = writeData(writer.write.out.get(), chunk->data.get(), chunk->size);
        {
            std::lock_guard<std::mutex> lock(flow.mutex);
            ++flow.writes;
            if (error != 0) {
                writer.error = error;
            } else {
                writer.position += chunk->size;
                ++writer.next;
            }
            flow.trim();
        }
        flow.changed.notify_all();
        if (error != 0)
            break;
    }
    bool stopped;
    {
        std::lock_guard<std::mutex> lock(flow.mutex);
        stopped = flow.stopped;
    }
    if (error == 0 && !stopped)
        error = finishTarget(writer.write, source);
    {
        std::lock_guard<std::mutex> lock(flow.mutex);
        if (error != 0)
            writer.error = error;
        writer.finished = true;
        flow.trim();
    }
    flow.changed.notify_all();
}

// Reads the source while the writers write it, reporting and answering
// cancel between chunks. Returns the source's error, or 0 with `cancelled`.
DWORD readAndWrite(Flow &flow, ChunkReader &reader, const SourceFile &source,
                   const CopyProgress &progress, bool &cancelled)
{
    const size_t bound = size_t(kFanOutInFlight / kFanOutChunk);
    // The writers are stopped and joined on every way out, an exception
    // from the progress callback included.
    struct Joined {
        Flow &flow;
        std::vector<std::thread> threads;
        ~Joined()
        {
            {
                std::lock_guard<std::mutex> lock(flow.mutex);
                flow.ended = true;
                flow.stopped = flow.stopped || !threads.empty();
            }
            flow.changed.notify_all();
            for (std::thread &thread : threads)
                thread.join();
        }
    } joined{flow, {}};
    std::vector<std::thread> &threads = joined.threads;
    for (const auto &writer : flow.writers) {
        try {
            threads.emplace_back(writeTarget, std::ref(flow), std::ref(*writer), std::cref(source));
        } catch (const std::system_error &) {
            std::lock_guard<std::mutex> lock(flow.mutex);
            writer->error = ERROR_NOT_ENOUGH_MEMORY;
            writer->finished = true;
            flow.trim();
        }
    }
    DWORD error = 0;
    quint64 reported = 0;
    // Waits for `ready`, reporting progress whenever a chunk was written.
    const auto waitFor = [&](const auto &ready) {
        for (;;) {
            QPair<qint64, qint64> now;
            {
                std::unique_lock<std::mutex> lock(flow.mutex);
                flow.changed.wait(lock, [&] { return ready() || flow.writes != reported; });
                if (flow.writes == reported)
                    return;
                reported = flow.writes;
                now = flow.progress(reader.total());
            }
            if (progress && !cancelled && !progress(now.first, now.second)) {
                cancelled = true;
                {
                    std::lock_guard<std::mutex> lock(flow.mutex);
                    flow.stopped = true;
                }
                flow.changed.notify_all();
            }
        }
    };
    while (!cancelled) {
        waitFor([&] { return flow.window.size() < bound || !flow.writing(); });
        bool writing;
        {
            std::lock_guard<std::mutex> lock(flow.mutex);
            writing = flow.writing();
        }
        if (cancelled || !writing)
            break;
        ChunkPtr chunk;
        error = reader.next(chunk);
        if (error != 0 || !chunk)
            break;
        {
            std::lock_guard<std::mutex> lock(flow.mutex);
            flow.window.push_back(std::move(chunk));
            ++flow.count;
        }
        flow.changed.notify_all();
    }
    {
        std::lock_guard<std::mutex> lock(flow.mutex);
        flow.ended = true;
        if (error != 0)
            flow.stopped = true;
    }
    flow.changed.notify_all();
    waitFor([&] { return flow.finished(); });
    for (std::thread &thread : threads)
        thread.join();
    threads.clear();
    return error;
}

// A file of one chunk at most, or one that grew: read once, then written
// and finished target after target on this thread.
DWORD readThenWrite(Flow &flow, ChunkReader &reader, const SourceFile &source,
                    const CopyProgress &progress, bool &cancelled)
{
    for (;;) {
        ChunkPtr chunk;
        if (const DWORD error = reader.next(chunk))
            return error;
        for (const auto &writer : flow.writers) {
            if (writer->error != 0)
                continue;
            if (!chunk) {
                writer->error = finishTarget(writer->write, source);
                continue;
            }
            writer->error = writeData(writer->write.out.get(), chunk->data.get(), chunk->size);
            writer->position += chunk->size;
            const QPair<qint64, qint64> now = flow.progress(reader.total());
            if (progress && !progress(now.first, now.second)) {
                cancelled = true;
                return 0;
            }
        }
        if (!chunk || !flow.writing())
            return 0;
    }
}

} // namespace

std::vector<CopyOutcome> copyRegularToTargets(const Folder &from, const NativeName &name,
                                              bool followLink,
                                              const std::vector<CopyTarget> &targets,
                                              const CopyProgress &progress)
{
    std::vector<CopyOutcome> outcomes(targets.size());
    SourceFile source;
    if (const DWORD error = openSource(from, name, followLink, source)) {
        for (CopyOutcome &outcome : outcomes)
            outcome = outcomeOf(CopyStatus::Failed, error);
        return outcomes;
    }
    Flow flow;
    std::vector<size_t> writerOf(targets.size(), size_t(-1));
    for (size_t i = 0; i < targets.size(); ++i) {
        auto writer = std::make_unique<Writer>();
        writer->write.to = targets[i];
        if (openTarget(writer->write, source, outcomes[i])) {
            writerOf[i] = flow.writers.size();
            flow.writers.push_back(std::move(writer));
        }
    }
    if (flow.writers.empty())
        return outcomes;

    ChunkReader reader(source.in.get(), source.stamp.size);
    bool cancelled = false;
    const QPair<qint64, qint64> start = flow.progress(reader.total());
    if (progress && !progress(start.first, 0))
        cancelled = true;
    DWORD error = 0;
    if (!cancelled) {
        error = source.stamp.size > kFanOutChunk
                    ? readAndWrite(flow, reader, source, progress, cancelled)
                    : readThenWrite(flow, reader, source, progress, cancelled);
    }
    for (size_t i = 0; i < targets.size(); ++i) {
        if (writerOf[i] == size_t(-1))
            continue;
        Writer &writer = *flow.writers[writerOf[i]];
        if (cancelled && writer.error == 0)
            outcomes[i] = dropTarget(writer.write, outcomeOf(CopyStatus::Cancelled));
        else if (error != 0 || writer.error != 0)
            outcomes[i] = dropTarget(
                writer.write, outcomeOf(CopyStatus::Failed, writer.error ? writer.error : error));
        else
            outcomes[i] = commitTarget(writer.write, source);
    }
    return outcomes;
}

} // namespace platform::filecopy
