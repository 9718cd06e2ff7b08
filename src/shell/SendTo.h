#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Adding destination folders to the file manager's Send To menu and taking
// them away again, without the window: the window hands in the folders
// selected in its list, in list order, and the folder the shortcuts go in.

// What the Send To buttons need of their window.
struct SendToHost {
    // A plain message; returns when the user has read it.
    std::function<void(const QString &)> showMessage;
    // Lets pending events run (the window repaints) before a summary.
    std::function<void()> letEventsRun;
};

// The registration name as used: without the blanks and control characters
// (U+0000 to U+0020) at either end.
QString trimRegistrationName(const QString &name);

// Writes one shortcut per folder. One folder is named `name` (trimmed as
// trimRegistrationName does) unless that is empty, several always after
// their last path component; one folder gets a message of its own, several
// one summary naming the folders that failed. A name that is not one file
// name ("../x", "a/b", "..") is refused with a message; a name taken by
// another folder's shortcut is replaced by a free one ("name (2)"), and the
// message says so.
void AddToSendTo(const QStringList &foldas, const QString &name, const QString &sendToFolder,
                 const SendToHost &host);

// Deletes the first shortcut to each folder (found by its target, whatever
// its name). A folder without one is reported, however many are selected,
// and does not count as failed.
void DeleteFromSendTo(const QStringList &foldas, const QString &sendToFolder,
                      const SendToHost &host);
