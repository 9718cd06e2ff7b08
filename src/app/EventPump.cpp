/*
 * Measures the interval from the end of the last processing, so slow handlers do not use it up.
 */
#include "app/EventPump.h"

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
}
