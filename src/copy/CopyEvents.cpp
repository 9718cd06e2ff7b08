/*
 * Gives every caller the same EventPump, built on first use.
 */
#include "copy/CopyEvents.h"

#include "app/EventPump.h"

EventPump &copyEvents()
{
    static EventPump pump;
    return pump;
}
