#pragma once

class EventPump;
class HandlerGuard;
class Messages;
class QWidget;

// The services every area of the windows works with, handed to its
// constructor in one piece: the main window (the owner of the area's boxes
// and dialogs), the messages, the one event pump and the handler boundary.
// The main window owns all four and outlives every area.
struct WindowContext {
    QWidget &window;
    Messages &messages;
    EventPump &events;
    HandlerGuard &handlers;
};
