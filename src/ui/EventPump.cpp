#include "ui/EventPump.h"

#include <QCoreApplication>

EventPump::EventPump(int intervalMs) : m_interval(intervalMs)
{
    m_since.start();
}

void EventPump::pump()
{
    if (m_since.elapsed() >= m_interval)
        pumpNow();
}

void EventPump::pumpNow()
{
    QCoreApplication::processEvents();
    m_since.restart();
    if (m_hook && !m_inHook) {
        m_inHook = true;
        struct Reset {
            bool &flag;
            ~Reset() { flag = false; }
        } reset{m_inHook};
        const std::function<void()> hook = m_hook; // the hook may replace itself
        hook();
    }
}
