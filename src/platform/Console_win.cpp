/*
 * Finds a console for the process, writes bytes to its standard handles and notes interrupts in a
 * flag. What useParentConsole() sets is picked up by later writes, since each looks up its
 * standard handle anew and drops the bytes where there is none. The control handler sets the flag,
 * which interrupted() reads and never clears.
 */
#include "platform/Console.h"

#include <windows.h>

#include <atomic>

namespace platform {

namespace {

std::atomic<bool> interruptSeen{false};

// The system calls this on a thread of its own, so the flag is atomic.
BOOL WINAPI noteInterrupt(DWORD)
{
    interruptSeen.store(true);
    // TRUE ends the search for further handlers; after Ctrl+C the default one would end the
    // process.
    return TRUE;
}

void writeAll(DWORD which, const QByteArray &bytes)
{
    const HANDLE handle = ::GetStdHandle(which);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE)
        return;
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        DWORD written = 0;
        if (!::WriteFile(handle, data, DWORD(left), &written, nullptr) || written == 0)
            return;
        data += written;
        left -= qsizetype(written);
    }
}

} // namespace

void useParentConsole()
{
    // Handles the starter redirected (to a file, a pipe) are kept; only
    // those it left to the console are taken from the console.
    const bool haveOut = ::GetStdHandle(STD_OUTPUT_HANDLE) != nullptr;
    const bool haveErr = ::GetStdHandle(STD_ERROR_HANDLE) != nullptr;
    if (haveOut && haveErr)
        return;
    if (!::AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
    // Read access is asked for too, since GetConsoleMode() below needs it.
    const HANDLE console = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, share, nullptr,
                                         OPEN_EXISTING, 0, nullptr);
    if (console == INVALID_HANDLE_VALUE)
        return;
    if (!haveOut)
        ::SetStdHandle(STD_OUTPUT_HANDLE, console);
    if (!haveErr)
        ::SetStdHandle(STD_ERROR_HANDLE, console);
    // The texts are UTF-8; the progress line is redrawn with the terminal's
    // control sequences.
    ::SetConsoleOutputCP(CP_UTF8);
    DWORD mode = 0;
    if (::GetConsoleMode(console, &mode))
        ::SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}

bool standardErrorIsTerminal()
{
    // The mode can be read only through a console handle, so a file, a pipe or a missing handle
    // gives false.
    DWORD mode = 0;
    return ::GetConsoleMode(::GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

void writeStandardOutput(const QByteArray &bytes)
{
    writeAll(STD_OUTPUT_HANDLE, bytes);
}

void writeStandardError(const QByteArray &bytes)
{
    writeAll(STD_ERROR_HANDLE, bytes);
}

void catchInterrupts()
{
    ::SetConsoleCtrlHandler(noteInterrupt, TRUE);
}

bool interrupted()
{
    return interruptSeen.load();
}

} // namespace platform
