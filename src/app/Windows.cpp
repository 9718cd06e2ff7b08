#include "app/Windows.h"

#include "app/TFanfileMainForm.h"
#include "copy/TCopyingForm.h"

FanfileWindows createWindows(Messages &messages)
{
    FanfileWindows windows;
    windows.mainForm = std::make_unique<TFanfileMainForm>(messages);
    TFanfileMainForm &mainForm = *windows.mainForm;
    windows.copyingForm = new TCopyingForm(
        mainForm, [&mainForm](QWidget *w) { mainForm.ChangeFont(w); }, mainForm.handlers(),
        mainForm.events());
    mainForm.setCopyingForm(windows.copyingForm);
    return windows;
}
