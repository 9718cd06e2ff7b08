#pragma once

#include <QElapsedTimer>

// Lets pending events (paints, clicks on Cancel) run during a long loop, at
// most once per interval: the screen only has to keep up at its own rate,
// and processing events after every step of a loop of thousands would cost
// more than the steps themselves.
class EventPump {
public:
    explicit EventPump(int intervalMs = 15);

    // Processes pending events when the interval has passed since the last time.
    void pump();
    // Processes pending events now.
    void pumpNow();
    // Whether pump() would process events now.
    bool due() const { return m_since.elapsed() >= m_interval; }

private:
    QElapsedTimer m_since;
    int m_interval;
};
