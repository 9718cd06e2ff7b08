#include "platform/FolderSize.h"

#include "platform/FileSystem.h"
#include "platform/Folder.h"

#include <vector>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// Folders held open at once. A deeper tree closes its upper folders and comes
// back to them through their parent link, so depth never runs the process
// out of descriptors.
constexpr std::size_t MaxOpenFolders = 64;

// The keep-alive interval is checked once per this many entries: reading the
// clock is a system call on some machines, and a few entries take microseconds.
constexpr int EntriesPerClockCheck = 16;

// A folder of the walk. It is read in full before any of its subfolders is
// entered, so the walk needs it open only to open those subfolders.
struct Level {
    explicit Level(Folder opened) : folder(std::move(opened)) {}

    Folder folder; // closed while parked to save descriptors
    FileId id;     // checked when a parked folder is opened again
    QList<NativeName> subfolders;
    qsizetype next = 0;
};

class Walk {
public:
    Walk(const KeepAlive &keepAlive, std::chrono::milliseconds interval)
        : m_keepAlive(keepAlive), m_interval(interval), m_nextCall(Clock::now() + interval)
    {
    }

    FolderSize run(Folder root)
    {
        m_stack.emplace_back(std::move(root));
        if (!read(m_stack.back()))
            return m_result;
        while (!m_stack.empty()) {
            Level &top = m_stack.back();
            if (top.next < top.subfolders.size()) {
                // Not following a link: an entry swapped for one after it was
                // listed leads nowhere else.
                Folder child = top.folder.openChild(top.subfolders.at(top.next++), false);
                if (!child.valid())
                    continue; // unreadable: left out
                if (m_stack.size() >= MaxOpenFolders)
                    park(m_stack[m_stack.size() - MaxOpenFolders]);
                m_stack.emplace_back(std::move(child));
                if (!read(m_stack.back()))
                    return m_result;
                continue;
            }
            const Level done = std::move(top);
            m_stack.pop_back();
            if (!m_stack.empty() && !m_stack.back().folder.valid() &&
                !reopen(m_stack.back(), done.folder))
                return m_result; // the tree moved under us: keep what was summed
        }
        return m_result;
    }

private:
    // Lists `level`, sums its files and notes its subfolders. False ends the walk.
    bool read(Level &level)
    {
        const QList<FolderEntry> entries = level.folder.list();
        for (const FolderEntry &entry : entries) {
            if (entry.kind == EntryKind::Folder) {
                level.subfolders.append(entry.name);
            } else if (entry.kind == EntryKind::File) {
                const qint64 size = level.folder.fileSizeOf(entry.name);
                if (size > 0) {
                    m_result.bytes += size;
                    if (m_result.bytes >= FolderSizeCap) {
                        m_result.capped = true;
                        return false;
                    }
                }
            }
            if (!keepAlive())
                return false;
        }
        return true;
    }

    bool keepAlive()
    {
        if (!m_keepAlive)
            return true;
        if (m_interval.count() > 0) {
            if (++m_uncheckedEntries < EntriesPerClockCheck)
                return true;
            m_uncheckedEntries = 0;
            if (Clock::now() < m_nextCall)
                return true;
        }
        if (!m_keepAlive()) {
            m_result.cancelled = true;
            return false;
        }
        // Timed from the callback's return, so slow event handling does not
        // make the calls follow one another without a pause.
        m_nextCall = Clock::now() + m_interval;
        return true;
    }

    // Closes an upper folder, remembering which it was.
    static void park(Level &level)
    {
        if (!level.folder.valid())
            return; // parked already
        level.id = level.folder.id();
        level.folder = Folder();
    }

    static bool reopen(Level &level, const Folder &child)
    {
        Folder parent = child.openParent();
        if (!(parent.id() == level.id))
            return false;
        level.folder = std::move(parent);
        return true;
    }

    const KeepAlive &m_keepAlive;
    const std::chrono::milliseconds m_interval;
    Clock::time_point m_nextCall;
    int m_uncheckedEntries = 0;
    std::vector<Level> m_stack;
    FolderSize m_result;
};

} // namespace

FolderSize folderSize(const QString &path, const KeepAlive &keepAlive,
                      std::chrono::milliseconds interval)
{
    if (path.isEmpty())
        return {};
    // Links are followed here, as the existence tests do: the row's own path
    // decides between file and folder.
    SystemResult error;
    Folder folder = Folder::open(path, &error);
    if (!folder.valid()) {
        if (error.kind != ErrorKind::NotFolder)
            return {};
        return {qMax<qint64>(fileSize(path), 0), false, false};
    }
    return Walk(keepAlive, interval).run(std::move(folder));
}

} // namespace platform
