#pragma once

#include "app/TFanfileMainForm.h"
#include "app/Windows.h"
#include "copy/RunLog.h"
#include "forms/TFanfileMainFormControls.h"
#include "support/ScriptedMessages.h"
#include "support/TestHome.h"

#include <QDir>
#include <QStringList>
#include <QTimer>

#include <functional>

// A main window on a fresh HOME with scripted messages.
struct FormFixture {
    FormFixture() : FormFixture(nullptr) {}
    // `beforeStart` gets the data folder, made already, before the windows
    // are created (to put an operation list there, say).
    explicit FormFixture(const std::function<void(const QString &dataFolder)> &beforeStart)
        : windows(start(beforeStart))
    {
    }
    // The log's last records are written before the home goes.
    ~FormFixture() { waitForRunLog(5000); }
    FormFixture(const FormFixture &) = delete;
    FormFixture &operator=(const FormFixture &) = delete;

    TestHome home;
    ScriptedMessages messages;
    FanfileWindows windows;
    TFanfileMainForm &form = *windows.mainForm;
    TFanfileMainFormControls controls{&form};
    TFanfileMainFormControls *ui = &controls;

    QStringList sourceRows() const
    {
        QStringList rows;
        for (int i = 0; i < ui->ListViewCopyFiles->topLevelItemCount(); ++i)
            rows.append(ui->ListViewCopyFiles->topLevelItem(i)->text(0));
        return rows;
    }
    QStringList destinationRows() const
    {
        QStringList rows;
        for (int i = 0; i < ui->ListBoxPasteFoldas->count(); ++i)
            rows.append(ui->ListBoxPasteFoldas->item(i)->text());
        return rows;
    }
    FanfileWindows start(const std::function<void(const QString &)> &beforeStart)
    {
        if (beforeStart) {
            QDir().mkpath(home.dataFolder());
            beforeStart(home.dataFolder());
        }
        return createWindows(messages);
    }

    // Copy, Move and Save as a string such as "CMS" or "--S".
    QString commands() const
    {
        QString s;
        s += ui->BtnCopy->isEnabled() ? QLatin1Char('C') : QLatin1Char('-');
        s += ui->BtnMove->isEnabled() ? QLatin1Char('M') : QLatin1Char('-');
        s += ui->BtnSaveConfig->isEnabled() ? QLatin1Char('S') : QLatin1Char('-');
        return s;
    }
};
