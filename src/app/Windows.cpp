/*
 * Builds the three windows and links them: the later two get the main window's context and font
 * rule, and it gets pointers to them.
 */
#include "app/Windows.h"

#include "app/TFanfileMainForm.h"
#include "copy/TCopyingForm.h"
#include "shell/TVersionForm.h"

FanfileWindows createWindows(Messages &messages)
{
    FanfileWindows windows;
    windows.mainForm = std::make_unique<TFanfileMainForm>(messages);
    TFanfileMainForm &mainForm = *windows.mainForm;
    // Captures the window on the heap, not the struct, so it stays valid after the return.
    const auto changeFont = [&mainForm](QWidget *w) { mainForm.ChangeFont(w); };
    windows.versionForm = new TVersionForm(mainForm.context(), changeFont);
    mainForm.setVersionForm(windows.versionForm);
    windows.copyingForm = new TCopyingForm(mainForm.context(), changeFont);
    mainForm.setCopyingForm(windows.copyingForm);
    return windows;
}
