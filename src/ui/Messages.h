#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>

class QDialog;
class QWidget;

// Every question and notice the program puts to the user, and its file and
// folder dialogs, go through this interface: the program uses the real boxes
// of QtMessages, tests a scripted implementation that records and answers.
class Messages {
public:
    // Kinds of the message dialog, each with its caption and icon.
    enum class DialogKind { Confirmation, Information, Error };

    using Button = QMessageBox::StandardButton;
    using Buttons = QMessageBox::StandardButtons;

    virtual ~Messages() = default;

    // Plain message: the text, OK, no icon, the application title as caption.
    virtual void showMessage(const QString &text) = 0;

    // Message dialog of a kind; the default button is OK when OK is among the
    // buttons, else Yes. Returns the button pressed.
    virtual Button messageDlg(const QString &text, DialogKind kind, Buttons buttons) = 0;

    // The system's own box, owned by `owner`, captioned "Fanfile", on top of
    // all windows; the first of `buttons` (in Yes, No, OK, Cancel order of the
    // set) is the default. Esc or the close button answers boxEscapeButton.
    virtual Button messageBox(QWidget *owner, const QString &text, QMessageBox::Icon icon,
                              Buttons buttons) = 0;

    // The default error report: the text of an error that ended a handler.
    virtual void showErrorReport(const QString &text) = 0;

    // Open-file dialog: several existing files; links returned as themselves.
    // An empty list means cancelled.
    virtual QStringList openFiles(QWidget *owner, const QString &title, const QString &filter) = 0;

    // Open-file dialog for one existing file (loading an operation file).
    virtual QString openFile(QWidget *owner, const QString &title, const QString &filter,
                             const QString &folder) = 0;

    // Folder picker: several existing folders, accept button "追加".
    virtual QStringList pickFolders(QWidget *owner, const QString &title) = 0;

    // Save dialog; an empty string means cancelled.
    virtual QString saveFile(QWidget *owner, const QString &title, const QString &filter,
                             const QString &folder) = 0;

    // A modal window of the program's own (the report of a run): runs it
    // until it is closed; answers its result.
    virtual int showWindow(QDialog &window) = 0;

    // Before a save: whether the file at `path` may be written, asked in the
    // message dialog when one is there.
    bool mayReplace(const QString &path);

    // A path or name as messages show it: in ASCII double quotes.
    static QString quoted(const QString &text);

    // Captions of the message dialog kinds.
    static QString dialogCaption(DialogKind kind);
    // The application title that captions plain messages and system boxes.
    static QString applicationTitle();
    // The default button rule of the message dialog.
    static Button dialogDefaultButton(Buttons buttons);
    // The default button of the system box: its first button.
    static Button boxDefaultButton(Buttons buttons);
    // What Esc and the close button answer in the system box: No, the
    // answer that changes nothing, when it is offered, else Cancel when it
    // is offered; else nothing (the box stays open).
    static Button boxEscapeButton(Buttons buttons);
};
