#include "platform/FileCopy.h"

#include "platform/Folder_p.h"
#include "platform/PosixSupport_p.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

constexpr long FuseMagic = 0x65735546;
constexpr long CifsMagic = 0xFF534D42;
constexpr long Smb2Magic = 0xFE534D42;

// How the data written to a file system is made to reach its device.
enum class WriteOut {
    WholeFileSystem, // syncfs reaches the device
    EachEntry,       // syncfs does not reach the server: each file and folder is fsynced
    // As EachEntry, then a sync of every file system: a FUSE daemon answers
    // fsync as it likes (fusefat ignores it) and keeps what it wrote in the
    // kernel's cache of its device or image file, which syncfs on the FUSE
    // mount never reaches.
    EachEntryThenAll,
};

WriteOut writeOutOf(int folder)
{
    struct statfs fs;
    if (::fstatfs(folder, &fs) != 0)
        return WriteOut::WholeFileSystem;
    switch (long(fs.f_type)) {
    case FuseMagic:
        return WriteOut::EachEntryThenAll;
    case CifsMagic:
    case Smb2Magic:
        return WriteOut::EachEntry;
    default:
        return WriteOut::WholeFileSystem;
    }
}

// Errors of a file or folder that cannot be synced, or is no longer there
// under its name, that leave nothing of the run's data unwritten.
bool nothingToSync(int error)
{
    return error == ENOENT || error == ELOOP || error == EACCES || error == EPERM ||
           error == ENXIO || error == EINVAL || error == EOPNOTSUPP;
}

} // namespace

struct DurableWrite::State {
    // One open folder of each file system written out whole, with its path.
    std::vector<std::pair<int, QString>> folders;
    QSet<quint64> devices;
    // Folders written into on file systems synced entry by entry, with the
    // names written there, oldest first.
    struct Written {
        int folder = -1;
        QString path;
        FileId id;
        std::vector<QByteArray> names;
    };
    std::deque<Written> written;
    QHash<quint64, WriteOut> kinds;
    bool syncAll = false;
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    QString failedFolder;
    SystemResult result;

    ~State() { closeAll(); }

    void closeAll()
    {
        for (const auto &folder : folders)
            ::close(folder.first);
        for (const Written &entry : written)
            ::close(entry.folder);
        folders.clear();
        written.clear();
    }

    // Syncs the files written into one folder, then the folder; false with
    // the reason when one of them fails.
    static bool sync(const Written &entry, SystemResult &result)
    {
        for (const QByteArray &name : entry.names) {
            const posix::Fd file(
                ::openat(entry.folder, name.constData(),
                         O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
            if (!file.valid()) {
                if (nothingToSync(errno))
                    continue;
                result = SystemResult::fromErrno(errno);
                return false;
            }
            struct stat st;
            if (::fstat(file.get(), &st) == 0 && !S_ISREG(st.st_mode))
                continue;
            if (::fsync(file.get()) != 0 && !nothingToSync(errno)) {
                result = SystemResult::fromErrno(errno);
                return false;
            }
        }
        if (::fsync(entry.folder) != 0 && !nothingToSync(errno)) {
            result = SystemResult::fromErrno(errno);
            return false;
        }
        return true;
    }

    // A folder written into that cannot be held open (no descriptor left)
    // would never be written out: the whole write fails, so that no source
    // is deleted on its account.
    void cannotHold(const QString &path)
    {
        if (!result.ok())
            return;
        result = SystemResult::fromErrno(errno);
        failedFolder = path;
    }

    // Syncs and closes the oldest folder of `written`.
    void syncOldest()
    {
        const Written &entry = written.front();
        if (result.ok() && !sync(entry, result))
            failedFolder = entry.path;
        ::close(entry.folder);
        written.pop_front();
    }
};

namespace {

// A tree of many folders is synced as it is written rather than holding a
// descriptor for each of its folders.
constexpr size_t MaxOpenFolders = 64;

} // namespace

DurableWrite::DurableWrite() : m_state(std::make_shared<State>())
{
}

void DurableWrite::add(const Folder &folder, const QString &path, const NativeName &name)
{
    if (!folder.valid())
        return;
    State &state = *m_state;
    const FileId id = folder.id();
    if (state.devices.contains(id.device))
        return;
    const int handle = int(FolderPrivate::handle(folder));
    auto kind = state.kinds.constFind(id.device);
    if (kind == state.kinds.cend())
        kind = state.kinds.insert(id.device, writeOutOf(handle));
    if (*kind == WriteOut::WholeFileSystem) {
        const int fd = ::fcntl(handle, F_DUPFD_CLOEXEC, 0);
        if (fd < 0)
            return state.cannotHold(path);
        state.devices.insert(id.device);
        state.folders.emplace_back(fd, path);
        return;
    }
    state.syncAll = state.syncAll || *kind == WriteOut::EachEntryThenAll;
    // The folder in hand is nearly always the one written last.
    auto entry = std::find_if(state.written.rbegin(), state.written.rend(),
                              [&](const State::Written &w) { return w.id == id; });
    if (entry == state.written.rend()) {
        const int fd = ::fcntl(handle, F_DUPFD_CLOEXEC, 0);
        if (fd < 0)
            return state.cannotHold(path);
        if (state.written.size() >= MaxOpenFolders)
            state.syncOldest();
        state.written.push_back({fd, path, id, {}});
        entry = state.written.rbegin();
    }
    if (!name.isEmpty())
        entry->names.push_back(name.native());
}

bool DurableWrite::empty() const
{
    return m_state->folders.empty() && m_state->written.empty() && !m_state->syncAll &&
           m_state->result.ok();
}

void DurableWrite::start()
{
    // Syncing cannot be interrupted and may take long after large copies, so
    // it runs beside the window's thread; it touches nothing but its state.
    std::thread([state = m_state] {
        QString failed = state->failedFolder;
        SystemResult result = state->result;
        for (const auto &[fd, path] : state->folders) {
            if (!result.ok())
                break;
            if (::syncfs(fd) != 0) {
                result = SystemResult::fromErrno(errno);
                failed = path;
            }
        }
        for (const State::Written &entry : state->written) {
            if (!result.ok())
                break;
            if (!State::sync(entry, result))
                failed = entry.path;
        }
        // What the daemons wrote into the kernel's caches of their devices
        // or image files goes out with everything else.
        if (result.ok() && state->syncAll)
            ::sync();
        // Nothing is held open once the caller learns that it is done: the
        // medium can be unmounted at once.
        state->closeAll();
        const std::lock_guard lock(state->mutex);
        state->failedFolder = failed;
        state->result = result;
        state->done = true;
        state->finished.notify_all();
    }).detach();
}

DurableWrite::~DurableWrite() = default;

bool DurableWrite::wait(int ms)
{
    std::unique_lock lock(m_state->mutex);
    // The predicate also covers a thread that finished before this call, whose notification would
    // otherwise be missed.
    return m_state->finished.wait_for(lock, std::chrono::milliseconds(ms),
                                      [&] { return m_state->done; });
}

QString DurableWrite::failedFolder() const
{
    const std::lock_guard lock(m_state->mutex);
    return m_state->failedFolder;
}

SystemResult DurableWrite::result() const
{
    const std::lock_guard lock(m_state->mutex);
    return m_state->result;
}

} // namespace platform
