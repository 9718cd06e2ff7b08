#pragma once

#include "ui/EventPump.h"

#include <functional>
#include <utility>

// Lands `action` inside the first turn of `pump` at which `when` holds, as a
// user action that arrives while long work lets events run. It runs once;
// the hook goes with this object.
class AtTurn {
public:
    AtTurn(EventPump &pump, std::function<bool()> when, std::function<void()> action) : m_pump(pump)
    {
        pump.setTurnHook([this, when = std::move(when), action = std::move(action)] {
            if (m_done || !when())
                return;
            m_done = true;
            action();
        });
    }
    ~AtTurn() { m_pump.setTurnHook({}); }
    AtTurn(const AtTurn &) = delete;
    AtTurn &operator=(const AtTurn &) = delete;

    // The action has run.
    bool done() const { return m_done; }

private:
    EventPump &m_pump;
    bool m_done = false;
};
