#pragma once

#include "copy/TCopyingForm.h"
#include "forms/TCopyingFormControls.h"
#include "support/FormFixture.h"

#include "support/TestDir.h"

#include <QDir>
#include <QFile>
#include <QStringList>

// The checked item of the overwrite choice; -1 when none is.
inline int shownMode(const TFanfileMainFormControls &ui)
{
    const QRadioButton *items[] = {ui.RadioGroupOverWrite_0, ui.RadioGroupOverWrite_1,
                                   ui.RadioGroupOverWrite_2};
    for (int i = 0; i < 3; ++i) {
        if (items[i]->isChecked())
            return i;
    }
    return -1;
}

// The main window with its progress window, and the checks of what a run
// leaves on disk.
struct CopyFixture : FormFixture {
    TCopyingFormControls progressControls{form.copyingForm()};
    TCopyingFormControls *progress = &progressControls;

    void setMode(int mode)
    {
        QRadioButton *items[] = {ui->RadioGroupOverWrite_0, ui->RadioGroupOverWrite_1,
                                 ui->RadioGroupOverWrite_2};
        items[mode]->setChecked(true);
    }
    int mode() const { return shownMode(*ui); }
    // The run is over: main window back, progress window gone.
    bool idle() const { return form.isVisible() && !form.copyingForm()->isVisible(); }
};
