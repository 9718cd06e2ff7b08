#pragma once

#include <QByteArray>

namespace platform {

// The console of a run from the command line.

// A program built for the window subsystem (Windows) has no console of its
// own: its output goes to the console of the program that started it, if
// there is one. Nothing elsewhere, where output always goes where the
// starter put it.
void useParentConsole();

// Whether standard error is a terminal (a person watches it), not a file,
// a pipe or nothing.
bool standardErrorIsTerminal();

// Writes `bytes` (UTF-8) to standard output or standard error at once,
// unbuffered; output nobody takes is dropped.
void writeStandardOutput(const QByteArray &bytes);
void writeStandardError(const QByteArray &bytes);

// From now on an interrupt (Ctrl+C, the end of the session, a termination
// request) does not end the process: it is only noted, for interrupted().
void catchInterrupts();
bool interrupted();

} // namespace platform
