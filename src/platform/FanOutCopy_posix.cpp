// A regular file read once into several targets (FanOutFlow_p.h): the
// chunks of the source, each data extent of a sparse one, written at their
// offsets into each target's unnamed or temporary file.
#include "platform/DataMovement_p.h"
#include "platform/FanOutFlow_p.h"
#include "platform/TargetNames_p.h"

#include <cerrno>
#include <memory>
#include <optional>
#include <unistd.h>

namespace platform::filecopy {

namespace {

using posix::Fd;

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
class ChunkReader : public ChunkSource {
public:
    ChunkReader(int in, const struct stat &st)
        : m_in(in), m_size(st.st_size), m_sparse(isSparse(st))
    {
    }

    // The next chunk, or none at the end; 0 or an errno.
    int next(ChunkPtr &next) override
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
    qint64 total() const override { return qMax(m_size, m_pos); }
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

// One target taking part: its data at the chunks' offsets, then its length
// (a sparse copy ending in a hole) and attributes.
class TargetSink : public ChunkSink {
public:
    TargetSink(const Carried &carried, const struct stat &st, qint64 length)
        : carried(carried), m_st(st), m_length(length)
    {
    }

    int write(const Chunk &chunk) override { return writeChunk(target.out.get(), chunk); }
    int finish() override
    {
        if (m_length >= 0 && ::ftruncate(target.out.get(), m_length) != 0)
            return errno;
        return copyAttributes(target.out.get(), m_st, carried);
    }

    TargetWrite target;
    Carried carried;

private:
    const struct stat &m_st;
    qint64 m_length;
};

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
    ChunkReader reader(in.get(), st);
    const Carried carried(in.get(), st);
    std::vector<std::unique_ptr<TargetSink>> writers;
    std::vector<ChunkSink *> sinks;
    std::vector<size_t> writerOf(targets.size(), size_t(-1));
    for (size_t i = 0; i < targets.size(); ++i) {
        auto writer = std::make_unique<TargetSink>(carried, st, reader.length());
        writer->target.to = targets[i];
        if (openTarget(writer->target, in.get(), st, writer->carried, outcomes[i])) {
            writerOf[i] = writers.size();
            sinks.push_back(writer.get());
            writers.push_back(std::move(writer));
        }
    }
    if (writers.empty())
        return outcomes;

    std::optional<HashedSource> hashed;
    if (hashAsked(targets))
        hashed.emplace(reader);
    bool cancelled = false;
    std::vector<int> errors;
    const int error = fanOut(hashed ? static_cast<ChunkSource &>(*hashed) : reader, sinks,
                             st.st_size > kFanOutThreaded, EAGAIN, progress, cancelled, errors);
    const bool changed = !cancelled && error == 0 && sourceChanged(in.get(), st);
    for (size_t i = 0; i < targets.size(); ++i) {
        if (writerOf[i] == size_t(-1))
            continue;
        TargetSink &writer = *writers[writerOf[i]];
        const int own = errors[writerOf[i]];
        if (cancelled && own == 0)
            outcomes[i] = dropTarget(writer.target, withStatus(CopyStatus::Cancelled));
        else if (error != 0 || own != 0)
            outcomes[i] = dropTarget(writer.target, failed(own ? own : error));
        else {
            writer.carried.changed = changed;
            outcomes[i] = commitTarget(writer.target, st, writer.carried);
            if (outcomes[i].done() && targets[i].hash)
                outcomes[i].hash = hashed->result(reader.length());
        }
    }
    return outcomes;
}

} // namespace platform::filecopy
