/*
 * Flushes the file systems a run wrote into by calling syncfs on a detached thread. Folders are
 * added first, then start is called, and wait is polled until it answers true; only then do
 * failedFolder and result hold the outcome. The thread reads the folder list without the lock, so
 * nothing may be added after start. The mutex guards the done flag and the outcome.
 */
#include "platform/FileCopy.h"

#include "platform/Folder_p.h"

#include <QSet>

#include <cerrno>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

namespace platform {

struct DurableWrite::State {
    // One open folder of each file system written, with its path.
    std::vector<std::pair<int, QString>> folders;
    QSet<quint64> devices;
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    QString failedFolder;
    SystemResult result;

    // Runs when the last owner, the object or the thread, lets go, so the descriptors stay open
    // while syncfs uses them.
    ~State()
    {
        for (const auto &folder : folders)
            ::close(folder.first);
    }
};

DurableWrite::DurableWrite() : m_state(std::make_shared<State>())
{
}

void DurableWrite::add(const Folder &folder, const QString &path)
{
    if (!folder.valid() || m_state->devices.contains(folder.id().device))
        return;
    // The list owns a duplicate, independent of how long the caller keeps its folder open.
    const int fd = ::fcntl(int(FolderPrivate::handle(folder)), F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        return;
    // Noted only once the duplicate exists, so that after a failure another folder of the same
    // device is tried.
    m_state->devices.insert(folder.id().device);
    m_state->folders.emplace_back(fd, path);
}

bool DurableWrite::empty() const
{
    return m_state->folders.empty();
}

void DurableWrite::start()
{
    // syncfs cannot be interrupted and may take long after large copies, so
    // it runs beside the window's thread; it touches nothing but its state.
    std::thread([state = m_state] {
        QString failed;
        SystemResult result;
        for (const auto &[fd, path] : state->folders) {
            if (::syncfs(fd) != 0) {
                result = SystemResult::fromErrno(errno);
                failed = path;
                break;
            }
        }
        // Locked only after the slow calls, so that wait can time out meanwhile.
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
