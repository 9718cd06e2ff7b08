#pragma once

#include "copy/CopyHost.h"
#include "copy/ProgressTexts.h"

#include <QElapsedTimer>
#include <QMessageBox>
#include <QMetaObject>

#include <functional>

class EventPump;
class Messages;
class QWidget;
class TCopyingForm;

// Shows one copy run in the progress window and asks its questions over
// `boxOwner`. It holds the run's cancel state: a Cancel of the progress
// window counts only while the host lives, so no click reaches another run.
// Labels and bar are brought up to date only when events run (or a box
// opens): nothing could be seen in between, and updating them per file
// would cost more than copying a small file.
class WindowCopyHost : public CopyHost {
public:
    WindowCopyHost(TCopyingForm &view, EventPump &events, Messages &messages, QWidget *boxOwner,
                   std::function<void(OverwriteMode)> modeChanged);
    ~WindowCopyHost() override;
    WindowCopyHost(const WindowCopyHost &) = delete;
    WindowCopyHost &operator=(const WindowCopyHost &) = delete;

    void fileStarted(const QString &name) override;
    void bytesCopied(qint64 total, qint64 done) override;
    void stepDone() override;
    void waitingForDisk() override;
    void runBytes(qint64 done, qint64 total) override;
    void writingTo(const QStringList &destinations) override;
    void verifying() override;
    bool keepGoing(bool now) override;
    bool cancelRequested() const override;
    Answer askOverwrite(const QString &text) override;
    void showMessage(const QString &text) override;
    bool askGoOn(const QString &text) override;
    void showError(const QString &text) override;
    void modeChanged(OverwriteMode mode) override;

    // Brings the view up to date with the job; the whole run's texts at
    // most every RunTextsMs.
    void show();

    static constexpr qint64 RunTextsMs = 200;

    // The buttons of the overwrite question: Yes, No, No to All, Cancel.
    static QMessageBox::StandardButtons overwriteButtons();

private:
    // The run's time, less the time its boxes were open.
    qint64 runTime() const { return m_clock.elapsed() - m_boxTime; }
    class BoxTime;

    TCopyingForm &m_view;
    EventPump &m_events;
    Messages &m_messages;
    QWidget *m_boxOwner;
    std::function<void(OverwriteMode)> m_modeChanged;
    QMetaObject::Connection m_cancel;
    bool m_stop = false;
    QString m_fileName;
    bool m_fileChanged = false;
    bool m_bytesStarted = false; // else "0/0 バイト"
    qint64 m_total = 0, m_done = 0;
    bool m_progressChanged = false;
    // The copies are read back: the bar runs again from the start, by the
    // bytes read back, up to where the copy left it.
    bool m_verifying = false;
    int m_verifyTo = 0;
    bool m_captionChanged = false;
    int m_position;
    QElapsedTimer m_clock;
    qint64 m_boxTime = 0;
    qint64 m_runDone = 0, m_runTotal = 0;
    qint64 m_runShownAt = -RunTextsMs;
    RunRate m_rate;
    QStringList m_writingTo;
    bool m_writingChanged = false;
};
