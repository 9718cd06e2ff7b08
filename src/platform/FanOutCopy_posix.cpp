// A regular file read once into several targets: a reader on the caller's
// thread, one writer thread per target, chunks shared between them.
#include "platform/DataMovement_p.h"
#include "platform/TargetNames_p.h"

#include <cerrno>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace platform::filecopy {

namespace {

using posix::Fd;

struct Chunk {
    qint64 offset = 0;
    qint64 size = 0;
    std::unique_ptr<char[]> data;
};
using ChunkPtr = std::shared_ptr<const Chunk>;

// What one write hands the kernel at most. Larger writes let the page cache
// take the data in large folios, whose clearing on allocation costs more
// than copying the data in (measured: 4 MiB writes 1.2-1.4 x the time of
// three cp at once into one disk, 256 KiB writes 1.02 x).
constexpr qint64 kWritePiece = 256 * 1024;

int writeChunk(int out, const Chunk &chunk)
{
    for (qint64 written = 0; written < chunk.size;) {
        const ssize_t n = ::pwrite(out, chunk.data.get() + written,
                                   size_t(qMin<qint64>(chunk.size - written, kWritePiece)),
                                   chunk.offset + written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : EIO;
        written += n;
    }
    return 0;
}

// The source's data in chunks: each data extent of a sparse file (whose
// copy then gets the source's size, so that its holes stay holes), else the
// file up to the size it had at the start, or to its end where that size
// was 0, as the copy of one target reads it.
class ChunkReader {
public:
    ChunkReader(int in, const struct stat &st)
        : m_in(in), m_size(st.st_size), m_sparse(isSparse(st))
    {
    }

    // The next chunk, or none at the end; 0 or an errno.
    int next(ChunkPtr &next)
    {
        next.reset();
        for (;;) {
            qint64 want = kFanOutChunk;
            if (m_sparse) {
                if (m_pos >= m_extentEnd && !findExtent())
                    return m_error;
                want = qMin(want, m_extentEnd - m_pos);
            } else if (m_size > 0 && m_pos >= m_size) {
                return 0;
            }
            auto chunk = std::make_shared<Chunk>();
            chunk->data.reset(new char[size_t(want)]);
            const ssize_t n = ::pread(m_in, chunk->data.get(), size_t(want), m_pos);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return errno;
            if (n == 0) {
                if (!m_sparse)
                    return 0;
                m_extentEnd = m_pos; // the source shrank meanwhile
                continue;
            }
            chunk->offset = m_pos;
            chunk->size = n;
            m_pos += n;
            next = std::move(chunk);
            return 0;
        }
    }

    // The bytes a target has of the source once it has written up to `pos`.
    qint64 total() const { return qMax(m_size, m_pos); }
    // The length the copy is given once its data is in, or -1 when the
    // writes give it.
    qint64 length() const { return m_sparse ? m_size : -1; }

private:
    bool findExtent()
    {
        m_error = 0;
        if (m_pos >= m_size)
            return false;
        const off_t data = ::lseek(m_in, m_pos, SEEK_DATA);
        if (data < 0) {
            m_error = errno == ENXIO ? 0 : errno; // ENXIO: only a hole is left
            return false;
        }
        const off_t hole = ::lseek(m_in, data, SEEK_HOLE);
        if (hole < 0) {
            m_error = errno;
            return false;
        }
        m_pos = data;
        m_extentEnd = qMin<qint64>(hole, m_size);
        return m_pos < m_extentEnd;
    }

    int m_in;
    qint64 m_size;
    bool m_sparse;
    qint64 m_pos = 0;
    qint64 m_extentEnd = 0;
    int m_error = 0;
};

// One target taking part.
struct Writer {
    TargetWrite write;
    Carried carried;
    qint64 next = 0;     // the number of the chunk it writes next
    qint64 position = 0; // where its last chunk ended
    int error = 0;
    bool finished = false;

    explicit Writer(const Carried &carried) : carried(carried) {}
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

// The data and the attributes of one target, on its own thread.
void writeTarget(Flow &flow, Writer &writer, const struct stat &st, qint64 length)
{
    const int out = writer.write.out.get();
    int error = 0;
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
        error = writeChunk(out, *chunk);
        {
            std::lock_guard<std::mutex> lock(flow.mutex);
            ++flow.writes;
            if (error != 0) {
                writer.error = error;
            } else {
                writer.position = chunk->offset + chunk->size;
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
    if (error == 0 && !stopped) {
        if (length >= 0 && ::ftruncate(out, length) != 0)
            error = errno;
        if (error == 0)
            error = copyAttributes(out, st, writer.carried);
    }
    {
        std::lock_guard<std::mutex> lock(flow.mutex);
        if (error != 0)
            writer.error = error;
        // A sparse copy ending in a hole reaches its size only here.
        if (length > writer.position) {
            writer.position = length;
            ++flow.writes;
        }
        writer.finished = true;
        flow.trim();
    }
    flow.changed.notify_all();
}

// Reads the source while the writers write it, reporting and answering
// cancel between chunks. Returns the source's errno, or 0 with `cancelled`.
int readAndWrite(Flow &flow, ChunkReader &reader, const struct stat &st,
                 const CopyProgress &progress, bool &cancelled)
{
    const size_t bound = size_t(kFanOutInFlight / kFanOutChunk);
    // The writers are stopped and joined on every way out, an exception
    // from the progress callback or the reader included.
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
            threads.emplace_back(writeTarget, std::ref(flow), std::ref(*writer), std::cref(st),
                                 reader.length());
        } catch (const std::system_error &) {
            std::lock_guard<std::mutex> lock(flow.mutex);
            writer->error = EAGAIN;
            writer->finished = true;
            flow.trim();
        }
    }
    int error = 0;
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
// target after target on this thread.
int readThenWrite(Flow &flow, ChunkReader &reader, const struct stat &st,
                  const CopyProgress &progress, bool &cancelled)
{
    for (;;) {
        ChunkPtr chunk;
        if (const int error = reader.next(chunk))
            return error;
        for (const auto &writer : flow.writers) {
            if (writer->error != 0)
                continue;
            if (chunk) {
                writer->error = writeChunk(writer->write.out.get(), *chunk);
                writer->position = chunk->offset + chunk->size;
            } else {
                // A sparse copy ending in a hole reaches its size only here.
                const qint64 length = reader.length();
                if (length >= 0 && ::ftruncate(writer->write.out.get(), length) != 0)
                    writer->error = errno;
                if (writer->error == 0)
                    writer->error = copyAttributes(writer->write.out.get(), st, writer->carried);
                if (length <= writer->position)
                    continue;
                writer->position = length;
            }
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
    Fd in;
    struct stat st;
    if (const int error = openSource(from, name, followLink, in, st)) {
        for (CopyOutcome &outcome : outcomes)
            outcome = failed(error);
        return outcomes;
    }
    const Carried carried(in.get(), st);
    Flow flow;
    std::vector<size_t> writerOf(targets.size(), size_t(-1));
    for (size_t i = 0; i < targets.size(); ++i) {
        auto writer = std::make_unique<Writer>(carried);
        writer->write.to = targets[i];
        if (openTarget(writer->write, in.get(), st, writer->carried, outcomes[i])) {
            writerOf[i] = flow.writers.size();
            flow.writers.push_back(std::move(writer));
        }
    }
    if (flow.writers.empty())
        return outcomes;

    ChunkReader reader(in.get(), st);
    bool cancelled = false;
    const QPair<qint64, qint64> start = flow.progress(reader.total());
    if (progress && !progress(start.first, 0))
        cancelled = true;
    int error = 0;
    if (!cancelled) {
        error = st.st_size > kFanOutChunk ? readAndWrite(flow, reader, st, progress, cancelled)
                                          : readThenWrite(flow, reader, st, progress, cancelled);
    }
    const bool changed = !cancelled && error == 0 && sourceChanged(in.get(), st);
    for (size_t i = 0; i < targets.size(); ++i) {
        if (writerOf[i] == size_t(-1))
            continue;
        Writer &writer = *flow.writers[writerOf[i]];
        if (cancelled && writer.error == 0)
            outcomes[i] = dropTarget(writer.write, withStatus(CopyStatus::Cancelled));
        else if (error != 0 || writer.error != 0)
            outcomes[i] = dropTarget(writer.write, failed(writer.error ? writer.error : error));
        else {
            writer.carried.changed = changed;
            outcomes[i] = commitTarget(writer.write, st, writer.carried);
        }
    }
    return outcomes;
}

} // namespace platform::filecopy
