#pragma once

#include <QString>
#include <QStringList>

// The program's command line: with no options it opens the window (with
// the paths given as sources); --copy FILE and --move FILE run a saved
// operation without any window; --help and --version tell and end.

// Whether the command line asks for a run without any window, or for help,
// the version or something wrong, all of which need no display. Decided
// from the raw arguments before any application object exists: the
// window's toolkit options (-platform, -style, ...) leave the window's.
bool wantsConsole(int argc, char **argv);

struct CommandLine {
    enum class Action { Window, Copy, Move, Help, Version, Wrong };
    Action action = Action::Window;
    QString operationFile; // for Copy and Move
    bool verify = false;
    QStringList paths; // for Window: the sources to add, as full paths
    QString text;      // for Help, Version and Wrong: what to tell
};

// Reads the application's arguments. Needs the application object (for
// the program's name in the help).
CommandLine readCommandLine(const QStringList &arguments);

// The exit status of a run from the command line.
namespace ExitStatus {
constexpr int Done = 0;       // everything was done
constexpr int NotAllDone = 1; // something was not done (kept, failed, refused, cancelled)
constexpr int Wrong = 2;      // wrong arguments, or an operation file that cannot be run
} // namespace ExitStatus
