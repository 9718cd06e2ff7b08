#pragma once

#include <QString>

namespace platform {

// The user's Documents folder, or an empty string when there is none.
QString documentsFolder();

// The folder where the program keeps what it records of itself (the log of
// runs): $XDG_STATE_HOME/fanfile, by default ~/.local/state/fanfile; on
// Windows %LOCALAPPDATA%\Fanfile. Not made here; empty when there is none.
QString stateFolder();

} // namespace platform
