#pragma once

#include "copy/CopyHost.h"

#include <QQueue>
#include <QStringList>

#include <functional>

// A copy host without windows: records what the job shows and asks, answers
// the overwrite question from a script (Yes when none is left), and runs a
// hook at every yield point so a test can act "during" the run.
class ScriptedCopyHost : public CopyHost {
public:
    QStringList files;    // every fileStarted name, in order
    QStringList messages; // plain messages and errors, in order
    QStringList questions;
    QQueue<Answer> answers;
    int steps = 0;
    int modeChanges = 0;
    bool waitedForDisk = false;
    bool verified = false; // the copies were read back
    std::function<void()> onVerifying;
    bool cancel = false;
    std::function<void()> onYield;
    std::function<void(qint64 total, qint64 done)> onBytes;
    std::function<void(const QString &text)> onMessage; // as a message is shown
    std::function<void(const QString &name)> onFileStarted;

    void fileStarted(const QString &name) override
    {
        files.append(name);
        if (onFileStarted)
            onFileStarted(name);
    }
    void bytesCopied(qint64 total, qint64 done) override
    {
        if (onBytes)
            onBytes(total, done);
    }
    void stepDone() override { ++steps; }
    void waitingForDisk() override { waitedForDisk = true; }
    void verifying() override
    {
        verified = true;
        if (onVerifying)
            onVerifying();
    }
    bool keepGoing(bool) override
    {
        if (onYield)
            onYield();
        return !cancel;
    }
    bool cancelRequested() const override { return cancel; }
    Answer askOverwrite(const QString &text) override
    {
        questions.append(text);
        return answers.isEmpty() ? Answer::Yes : answers.dequeue();
    }
    void showMessage(const QString &text) override
    {
        messages.append(text);
        if (onMessage)
            onMessage(text);
    }
    // Goes on unless the script says otherwise.
    QStringList goOnQuestions;
    bool goOn = true;
    bool askGoOn(const QString &text) override
    {
        goOnQuestions.append(text);
        return goOn;
    }
    void showError(const QString &text) override { messages.append(text); }
    void modeChanged(OverwriteMode) override { ++modeChanges; }
};
