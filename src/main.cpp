/*
 * Sets up exitOnCrash before runFanfile, whose result becomes the exit code.
 */
#include "app/Startup.h"
#include "platform/CrashExit.h"

int main(int argc, char **argv)
{
    platform::exitOnCrash();
    return runFanfile(argc, argv);
}
