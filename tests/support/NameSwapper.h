#pragma once
// Linux only.

#include <QFile>
#include <QString>

#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

// Another user racing the program: exchanges two names of a folder in a
// loop on a thread of its own, each time in one step, until stopped.
class NameSwapper {
public:
    NameSwapper(const QString &folder, const char *first, const char *second)
        : m_folder(::open(QFile::encodeName(folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC)),
          m_first(first), m_second(second), m_thread([this] { swap(); })
    {
    }
    ~NameSwapper()
    {
        stop();
        if (m_folder >= 0)
            ::close(m_folder);
    }
    NameSwapper(const NameSwapper &) = delete;
    NameSwapper &operator=(const NameSwapper &) = delete;

    // Stops the loop; how many exchanges it made.
    long stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        return m_swaps;
    }

private:
    void swap()
    {
        while (m_folder >= 0 && !m_stop.load(std::memory_order_relaxed)) {
            if (::renameat2(m_folder, m_first, m_folder, m_second, RENAME_EXCHANGE) == 0)
                m_swaps.fetch_add(1, std::memory_order_relaxed);
        }
    }

    const int m_folder;
    const char *const m_first;
    const char *const m_second;
    std::atomic<bool> m_stop = false;
    std::atomic<long> m_swaps = 0;
    std::thread m_thread; // last: it starts once the rest is set
};
