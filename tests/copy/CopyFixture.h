#pragma once

#include "copy/TCopyingForm.h"
#include "forms/TCopyingFormControls.h"
#include "support/FormFixture.h"

#include "support/TestDir.h"

#include <QDir>
#include <QFile>
#include <QStringList>

// The main window with its progress window, and the checks of what a run
// leaves on disk.
struct CopyFixture : FormFixture {
    TCopyingFormControls progressControls{form.CopyingForm};
    TCopyingFormControls *progress = &progressControls;

    void setMode(int mode)
    {
        QRadioButton *items[] = {ui->RadioGroupOverWrite_0, ui->RadioGroupOverWrite_1,
                                 ui->RadioGroupOverWrite_2};
        items[mode]->setChecked(true);
    }
    int mode() const { return form.OverWriteMode(); }
    // The run is over: main window back, progress window gone, no cancel pending.
    bool idle() const
    {
        return form.isVisible() && !form.CopyingForm->isVisible() && !form.StopCopy;
    }
};
