#pragma once

#include <memory>

class Messages;
class TFanfileMainForm;
class TCopyingForm;

// The program's windows, created in their order: the main window first,
// whose font rule the others apply to themselves, then the progress window.
// The progress window belongs to the main window and goes with it.
struct FanfileWindows {
    std::unique_ptr<TFanfileMainForm> mainForm;
    TCopyingForm *copyingForm = nullptr;
};

// `messages` answers every box and dialog; it must outlive the windows.
FanfileWindows createWindows(Messages &messages);
