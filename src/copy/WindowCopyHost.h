#pragma once

#include "copy/CopyHost.h"

class TFanfileMainForm;
class TCopyingForm;

// Shows a copy job in the progress window and asks its questions over the
// main window. Labels and bar are brought up to date only when events run
// (or a box opens): nothing could be seen in between, and updating them per
// file would cost more than copying a small file.
class WindowCopyHost : public CopyHost {
public:
    WindowCopyHost(TFanfileMainForm &mainForm, TCopyingForm &view);

    void fileStarted(const QString &name) override;
    void bytesCopied(qint64 total, qint64 done) override;
    void stepDone() override;
    void waitingForDisk() override;
    bool keepGoing(bool now) override;
    bool cancelRequested() const override;
    Answer askOverwrite(const QString &text) override;
    void showMessage(const QString &text) override;
    bool askGoOn(const QString &text) override;
    void showError(const QString &text) override;
    void modeChanged(OverwriteMode mode) override;

    // Brings the view up to date with the job.
    void show();

private:
    TFanfileMainForm &m_mainForm;
    TCopyingForm &m_view;
    QString m_fileName;
    bool m_fileChanged = false;
    bool m_bytesStarted = false; // else "0/0 バイト"
    qint64 m_total = 0, m_done = 0;
    bool m_progressChanged = false;
    int m_position;
};
