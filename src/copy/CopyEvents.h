#pragma once

class EventPump;

// The event pump of copy runs: one for the whole run, so that the pauses
// between event processing are measured across files, folders and chunks.
EventPump &copyEvents();
