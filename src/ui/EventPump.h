#pragma once

#include <QElapsedTimer>

#include <functional>

// Lets pending events (paints, clicks on Cancel) run during a long loop, at
// most once per interval: the screen only has to keep up at its own rate,
// and processing events after every step of a loop of thousands would cost
// more than the steps themselves.
//
// Any handler can run inside a turn: a click, a drop, a change of selection,
// a removal, a choice of the date or size view. What such a handler may find
// half-changed in the editor:
// - the source list during an add: the rows added so far are listed, the
//   rest are not; painting is held off; in the size view the new rows show
//   "?" and the busy indicator is up;
// - the size gathering: TotalFileSize counts only the rows measured so far,
//   the other cells keep their old text, the busy indicator is up. A refresh
//   asked for now makes the running gathering start over; it never nests;
// - the source list right after a removal: the size column is not refreshed
//   yet;
// - a copy or move run: the main window is hidden and the run works on a
//   plan read from the lists at its start; the progress window's labels may
//   lag the file in hand. A move finds its rows again by their paths after
//   each turn, since rows may have been added or removed meanwhile.
// So code that lets a turn run reads again what it works on after the turn:
// the rows (count, captions, selection), the view shown, and the gathering's
// flags may all have changed.
class EventPump {
public:
    explicit EventPump(int intervalMs = 15);

    // Processes pending events when the interval has passed since the last time.
    void pump();
    // Processes pending events now.
    void pumpNow();
    // Whether pump() would process events now.
    bool due() const { return due(m_interval); }
    // Whether `intervalMs` has passed since the last turn.
    bool due(int intervalMs) const { return m_since.elapsed() >= intervalMs; }

    // The least time between two turns of pump(); 0 makes every pump() a turn.
    void setInterval(int intervalMs) { m_interval = intervalMs; }

    // Runs `hook` at the end of every turn, after the pending events and
    // before the loop goes on, so that a test can land a user action inside
    // a turn. A turn that the hook itself causes does not run it again. An
    // empty function removes it.
    void setTurnHook(std::function<void()> hook) { m_hook = std::move(hook); }

private:
    QElapsedTimer m_since;
    int m_interval;
    std::function<void()> m_hook;
    bool m_inHook = false;
};
