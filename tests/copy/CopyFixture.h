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

// Files src/1.txt to src/`count`.txt in `dir`, each holding its number.
inline QStringList numberedSources(TestDir &dir, int count)
{
    QStringList sources;
    for (int i = 1; i <= count; ++i)
        sources << dir.file(QStringLiteral("src/%1.txt").arg(i), QByteArray::number(i));
    return sources;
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
