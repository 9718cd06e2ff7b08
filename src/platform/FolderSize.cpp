#include "platform/FolderSize.h"

#include "platform/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// Folders held open at once. A deeper tree closes its upper folders and comes
// back to them through "..", so depth never runs the process out of descriptors.
constexpr std::size_t MaxOpenFolders = 64;

// The keep-alive interval is checked once per this many entries: reading the
// clock is a system call on some machines, and a few entries take microseconds.
constexpr int EntriesPerClockCheck = 16;

// O_NOFOLLOW: an entry swapped for a link after it was listed is not followed.
constexpr int SubfolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// A folder of the walk. It is read in full before any of its subfolders is
// entered, so the walk needs its descriptor only to open those subfolders.
struct Folder {
    explicit Folder(int fd) : fd(fd) {}

    int fd;             // -1 while closed to save descriptors
    DIR *dir = nullptr; // owns fd while set
    dev_t device = 0;   // identity, checked when the folder is reopened
    ino_t inode = 0;
    std::vector<std::string> subfolders;
    std::size_t next = 0;

    void close()
    {
        if (dir)
            ::closedir(dir);
        else if (fd >= 0)
            ::close(fd);
        dir = nullptr;
        fd = -1;
    }
};

class Walk {
public:
    Walk(const KeepAlive &keepAlive, std::chrono::milliseconds interval)
        : m_keepAlive(keepAlive), m_interval(interval), m_nextCall(Clock::now() + interval)
    {
    }
    ~Walk()
    {
        for (Folder &folder : m_stack)
            folder.close();
    }
    Walk(const Walk &) = delete;
    Walk &operator=(const Walk &) = delete;

    // Walks the folder open at `rootFd`, taking over the descriptor.
    FolderSize run(int rootFd)
    {
        m_stack.emplace_back(rootFd);
        if (!read(m_stack.back()))
            return m_result;
        while (!m_stack.empty()) {
            Folder &top = m_stack.back();
            if (top.next < top.subfolders.size()) {
                const int fd = ::openat(top.fd, top.subfolders[top.next++].c_str(), SubfolderFlags);
                if (fd < 0)
                    continue; // unreadable: left out
                if (m_stack.size() >= MaxOpenFolders)
                    park(m_stack[m_stack.size() - MaxOpenFolders]);
                m_stack.emplace_back(fd);
                if (!read(m_stack.back()))
                    return m_result;
                continue;
            }
            Folder done = std::move(top);
            m_stack.pop_back();
            const bool resumed =
                m_stack.empty() || m_stack.back().fd >= 0 || reopen(m_stack.back(), done.fd);
            done.close();
            if (!resumed)
                return m_result; // the tree moved under us: keep what was summed
        }
        return m_result;
    }

private:
    // Lists `folder`, sums its files and notes its subfolders. False ends the walk.
    bool read(Folder &folder)
    {
        folder.dir = ::fdopendir(folder.fd);
        if (!folder.dir)
            return true;
        while (const dirent *entry = ::readdir(folder.dir)) {
            const char *name = entry->d_name;
            if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
                continue;
            if (entry->d_type == DT_DIR) {
                folder.subfolders.emplace_back(name);
            } else if (entry->d_type == DT_REG || entry->d_type == DT_UNKNOWN) {
                // DONT_SYNC: on network file systems a cached size is good enough here.
                struct statx st;
                if (::statx(folder.fd, name,
                            AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | AT_STATX_DONT_SYNC,
                            STATX_TYPE | STATX_SIZE, &st) == 0) {
                    if (S_ISREG(st.stx_mode)) {
                        m_result.bytes += qint64(st.stx_size);
                        if (m_result.bytes >= FolderSizeCap) {
                            m_result.capped = true;
                            return false;
                        }
                    } else if (entry->d_type == DT_UNKNOWN && S_ISDIR(st.stx_mode)) {
                        folder.subfolders.emplace_back(name);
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
    static void park(Folder &folder)
    {
        struct stat st;
        if (::fstat(folder.fd, &st) == 0) {
            folder.device = st.st_dev;
            folder.inode = st.st_ino;
        }
        folder.close();
    }

    static bool reopen(Folder &folder, int childFd)
    {
        const int fd = ::openat(childFd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return false;
        struct stat st;
        if (::fstat(fd, &st) != 0 || st.st_dev != folder.device || st.st_ino != folder.inode) {
            ::close(fd);
            return false;
        }
        folder.fd = fd;
        return true;
    }

    const KeepAlive &m_keepAlive;
    const std::chrono::milliseconds m_interval;
    Clock::time_point m_nextCall;
    int m_uncheckedEntries = 0;
    std::vector<Folder> m_stack;
    FolderSize m_result;
};

} // namespace

FolderSize folderSize(const QString &path, const KeepAlive &keepAlive,
                      std::chrono::milliseconds interval)
{
    if (path.isEmpty())
        return {};
    const QByteArray native = encodePath(path);
    // Links are followed here, as the existence tests do: the row's own path
    // decides between file and folder.
    struct stat st;
    if (::stat(native.constData(), &st) != 0)
        return {};
    if (!S_ISDIR(st.st_mode))
        return {qint64(st.st_size), false, false};
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return {};
    return Walk(keepAlive, interval).run(fd);
}

} // namespace platform
