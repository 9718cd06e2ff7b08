#pragma once

#include <memory>

class Messages;
class TFanfileMainForm;
class TCopyingForm;
class TVersionForm;

// The program's windows, created in their order: the main window first,
// whose font rule the others apply to themselves, then the About window and
// the progress window. Those two belong to the main window and go with it.
struct FanfileWindows {
    std::unique_ptr<TFanfileMainForm> mainForm;
    TVersionForm *versionForm = nullptr;
    TCopyingForm *copyingForm = nullptr;
};

// `messages` answers every box and dialog; it must outlive the windows.
FanfileWindows createWindows(Messages &messages);
