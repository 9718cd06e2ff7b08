/*
 * Writes bytes straight to the two output descriptors and turns signals that would end the process
 * into a flag. catchInterrupts() installs the handler that sets it. interrupted() reads it and
 * never clears it, so it stays set.
 */
#include "platform/Console.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace platform {

namespace {

std::atomic<bool> interruptSeen{false};

void noteInterrupt(int)
{
    interruptSeen.store(true);
}

void writeAll(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        // Any other failure drops the rest, with no report to the caller.
        if (written <= 0)
            return;
        data += written;
        left -= written;
    }
}

} // namespace

void useParentConsole()
{
}

bool standardErrorIsTerminal()
{
    return ::isatty(STDERR_FILENO) == 1;
}

void writeStandardOutput(const QByteArray &bytes)
{
    writeAll(STDOUT_FILENO, bytes);
}

void writeStandardError(const QByteArray &bytes)
{
    writeAll(STDERR_FILENO, bytes);
}

void catchInterrupts()
{
    // A reader of standard output that went away must not end the run
    // either: the write fails, and the run goes on.
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, nullptr);

    // No SA_RESTART is set, so these signals can make a blocked write fail with EINTR, which
    // writeAll() answers by trying the same bytes again.
    struct sigaction note = {};
    note.sa_handler = noteInterrupt;
    ::sigemptyset(&note.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        ::sigaction(signal, &note, nullptr);
}

bool interrupted()
{
    return interruptSeen.load();
}

} // namespace platform
