#pragma once

#include <QtGlobal>

// The state of the size view, owned by the main window: the total, the
// flags, and the refreshes asked for while a gathering lets events run.
// A gathering never nests and no request is lost: a request made while one
// runs makes it start its pass over; requests made while they are held are
// served by one gathering when they are released.
class SizeGathering {
public:
    // The sum of the sizes shown by the last gathering.
    qint64 TotalFileSize = 0;
    // Cancel was pressed; the gathering stops at its next turn.
    bool StopGettingFileSize = false;
    // A folder sum reached the cap.
    bool IsFileSizeMax = false;

    bool isGathering() const { return m_running; }
    // Cancel.
    void stop() { StopGettingFileSize = true; }

    // Asks for a refresh of the size column. True when the caller is to
    // gather now; false when the request is kept for a running gathering or
    // for a Hold.
    bool request();
    // A request came in since the current pass began.
    bool startOver() const { return m_again; }

    // A gathering runs from begin() to end(); each pass starts the total at 0
    // and serves the requests made so far. end() clears every flag, so none
    // outlives the gathering that it was meant for.
    void begin();
    void beginPass();
    void end();
    // Clears a Cancel that no gathering is left to answer.
    void dropStop();

    // Holds the requests made while it lives (one change of selection that
    // is reported row by row); release() tells whether one came in that the
    // caller now serves with one gathering.
    class Hold {
    public:
        explicit Hold(SizeGathering &sizes) : m_sizes(sizes) { m_sizes.m_held = true; }
        ~Hold() { release(); }
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;
        bool release();

    private:
        SizeGathering &m_sizes;
    };

private:
    bool m_running = false;
    bool m_again = false;
    bool m_held = false;
    bool m_heldRequest = false;
};
