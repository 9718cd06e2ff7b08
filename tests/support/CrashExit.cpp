// Linked into every test program: a crash fails the test, whatever the
// system reports for it.
#include "platform/CrashExit.h"

namespace {

const bool crashExits = [] {
    platform::exitOnCrash();
    return true;
}();

} // namespace
