/*
 * Turns off the system's error boxes and installs a filter that ends the process on an unhandled
 * exception, with the exception's code, or 3 when there is no record.
 */
#include "platform/CrashExit.h"

#include <windows.h>

namespace platform {

namespace {

LONG WINAPI terminateOnCrash(EXCEPTION_POINTERS *exception)
{
    ::TerminateProcess(::GetCurrentProcess(), exception && exception->ExceptionRecord
                                                  ? UINT(exception->ExceptionRecord->ExceptionCode)
                                                  : 3);
    return EXCEPTION_EXECUTE_HANDLER;
}

} // namespace

void exitOnCrash()
{
    ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    ::SetUnhandledExceptionFilter(terminateOnCrash);
}

} // namespace platform
