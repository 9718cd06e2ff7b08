#pragma once

#include "copy/OverwriteMode.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

// What a copy job needs from whoever shows it: progress, the yield points
// where the user may cancel, and the questions and messages of a run.
class CopyHost {
public:
    enum class Answer { Yes, No, NoToAll, Cancel };

    virtual ~CopyHost() = default;

    // The file `name` (no folder) is in hand; its byte count starts afresh.
    virtual void fileStarted(const QString &name) = 0;
    // `done` of `total` bytes of the file in hand are copied.
    virtual void bytesCopied(qint64 total, qint64 done) = 0;
    // One more file of the run was attempted.
    virtual void stepDone() = 0;
    // The job waits for its copies to reach the disk.
    virtual void waitingForDisk() = 0;
    // The bytes of the whole run: `done` of `total`, over every destination
    // (every file's size once per destination it goes to).
    virtual void runBytes(qint64 done, qint64 total)
    {
        Q_UNUSED(done);
        Q_UNUSED(total);
    }
    // The job reads its copies back to check them.
    virtual void verifying() {}
    // The destinations (paths, as the plan gives them) that the data in hand
    // is written to; told when they change (a destination stopped, the next
    // one in turn).
    virtual void writingTo(const QStringList &destinations) { Q_UNUSED(destinations); }

    // A yield point: lets pending events run when it is time to (`now`: at
    // once). Answers false once the user has asked to cancel the run.
    virtual bool keepGoing(bool now = false) = 0;
    // Whether the user has asked to cancel, without letting events run.
    virtual bool cancelRequested() const = 0;

    // The overwrite question with its text; modal.
    virtual Answer askOverwrite(const QString &text) = 0;
    // A plain message; modal.
    virtual void showMessage(const QString &text) = 0;
    // A question that goes on (true) or cancels the whole run; modal.
    virtual bool askGoOn(const QString &text) = 0;
    // An error box; modal.
    virtual void showError(const QString &text) = 0;
    // The overwrite mode changed during the run (the Cancel answer).
    virtual void modeChanged(OverwriteMode mode) = 0;
};
