#pragma once

#include "copy/CopyHost.h"

#include <QElapsedTimer>
#include <QStringList>

// Shows a copy run that nobody watches, on standard error: every message
// as lines of its own (a destination stopped, a file that failed), and a
// progress line kept up to date only when standard error is a terminal.
// Nothing is overwritten unattended: every overwrite question is answered
// No, and listed. An interrupt (Ctrl+C, a termination request) cancels the
// run as the progress window's Cancel does.
class ConsoleCopyHost : public CopyHost {
public:
    // `terminal`: standard error is a terminal, so a progress line is shown.
    explicit ConsoleCopyHost(bool terminal);
    ~ConsoleCopyHost() override;
    ConsoleCopyHost(const ConsoleCopyHost &) = delete;
    ConsoleCopyHost &operator=(const ConsoleCopyHost &) = delete;

    void fileStarted(const QString &name) override;
    void bytesCopied(qint64 total, qint64 done) override;
    void stepDone() override;
    void waitingForDisk() override;
    void runBytes(qint64 done, qint64 total) override;
    void verifying() override;
    bool keepGoing(bool now) override;
    bool cancelRequested() const override;
    Answer askOverwrite(const QString &text) override;
    void showMessage(const QString &text) override;
    bool askGoOn(const QString &text) override;
    void showError(const QString &text) override;
    void modeChanged(OverwriteMode mode) override;

    // Writes `text` as lines of their own on standard error.
    void tell(const QString &text);

    // The overwrite questions of the run, each answered No, in order.
    const QStringList &questions() const { return m_questions; }
    // Messages and errors the run showed.
    int messagesShown() const { return m_messages; }

private:
    void showProgress(bool now);
    void clearProgress();

    bool m_terminal;
    QElapsedTimer m_lastDrawn;
    bool m_drawn = false; // a progress line is on the terminal
    QString m_fileName;
    qint64 m_fileTotal = 0, m_fileDone = 0;
    qint64 m_runDone = 0, m_runTotal = -1;
    qint64 m_steps = 0;
    QStringList m_questions;
    int m_messages = 0;
};
