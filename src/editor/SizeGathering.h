#pragma once

#include <QtGlobal>

// The state of the size view, owned by the main window: the total, the
// flags, and the refreshes asked for while a gathering lets events run.
// A gathering never nests and no request is lost: a request made while one
// runs makes it start its pass over.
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
    // gather now; false when a running gathering takes it.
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

private:
    bool m_running = false;
    bool m_again = false;
};
