#pragma once

namespace platform {

// Makes a crash end the process with a failing exit code. Windows (and Wine)
// can report a crash of a program with exit code 0 once its error box is
// closed; elsewhere the system's own signal does this already.
void exitOnCrash();

} // namespace platform
