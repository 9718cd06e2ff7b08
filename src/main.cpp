/*
 * Calls two platform hooks, then returns runFanfile's result as exit code.
 */
#include "app/Startup.h"
#include "platform/CrashExit.h"
#include "platform/RunningMark.h"

int main(int argc, char **argv)
{
    platform::exitOnCrash();
    platform::markRunning();
    return runFanfile(argc, argv);
}
