/*
 * Turns requests for boxes and dialogs into log entries and answers them without a user. The
 * overrides fill an Entry with what the box would show and pass it to answer() or fileAnswer(),
 * which run the onShow hook, pick a reply, store it in the entry and append that to entries.
 * Button replies and file replies come from separate queues, consumed in call order whatever kind
 * of box asks. showWindow() stands apart: it shows the real dialog through show() rather than
 * exec() and logs just its object name.
 */
#include "support/ScriptedMessages.h"

#include <QDialog>

namespace {

ScriptedMessages::Entry makeEntry(ScriptedMessages::Kind kind, const QString &caption,
                                  const QString &text)
{
    ScriptedMessages::Entry e;
    e.kind = kind;
    e.caption = caption;
    e.text = text;
    return e;
}

} // namespace

QStringList ScriptedMessages::plainTexts() const
{
    QStringList result;
    for (const Entry &e : entries) {
        if (e.kind == Kind::Plain)
            result.append(e.text);
    }
    return result;
}

QStringList ScriptedMessages::texts() const
{
    QStringList result;
    for (const Entry &e : entries) {
        // File and folder dialogs are recorded with an empty text, so they drop out here.
        if (!e.text.isEmpty())
            result.append(e.text);
    }
    return result;
}

Messages::Button ScriptedMessages::answer(Entry &entry, Button fallback)
{
    if (onShow)
        onShow(entry);
    // The hook has already run, so it can still queue the reply for this very box. Plain messages
    // and error reports take a reply from the queue too, although their callers ignore it.
    entry.answer = buttonAnswers.isEmpty() ? fallback : buttonAnswers.dequeue();
    entries.append(entry);
    return entry.answer;
}

QStringList ScriptedMessages::fileAnswer(Entry &entry)
{
    if (onShow)
        onShow(entry);
    const QStringList result = fileAnswers.isEmpty() ? QStringList() : fileAnswers.dequeue();
    // A scripted empty list counts as a cancelled dialog, just like an empty queue.
    entry.answer = result.isEmpty() ? QMessageBox::Cancel : QMessageBox::Ok;
    entries.append(entry);
    return result;
}

void ScriptedMessages::showMessage(const QString &text)
{
    Entry e = makeEntry(Kind::Plain, applicationTitle(), text);
    e.buttons = QMessageBox::Ok;
    e.defaultButton = QMessageBox::Ok;
    answer(e, QMessageBox::Ok);
}

Messages::Button ScriptedMessages::messageDlg(const QString &text, DialogKind kind, Buttons buttons)
{
    Entry e = makeEntry(Kind::Dialog, dialogCaption(kind), text);
    e.icon = kind == DialogKind::Confirmation  ? QMessageBox::Question
             : kind == DialogKind::Information ? QMessageBox::Information
                                               : QMessageBox::Critical;
    e.buttons = buttons;
    e.defaultButton = dialogDefaultButton(buttons);
    return answer(e, e.defaultButton);
}

Messages::Button ScriptedMessages::messageBox(QWidget *owner, const QString &text,
                                              QMessageBox::Icon icon, Buttons buttons)
{
    Entry e = makeEntry(Kind::SystemBox, applicationTitle(), text);
    e.icon = icon;
    e.buttons = buttons;
    e.defaultButton = boxDefaultButton(buttons);
    e.escapeButton = boxEscapeButton(buttons);
    e.owner = owner;
    return answer(e, e.defaultButton);
}

void ScriptedMessages::showErrorReport(const QString &text)
{
    Entry e = makeEntry(Kind::ErrorReport, dialogCaption(DialogKind::Error), text);
    e.icon = QMessageBox::Critical;
    e.buttons = QMessageBox::Ok;
    e.defaultButton = QMessageBox::Ok;
    answer(e, QMessageBox::Ok);
}

QStringList ScriptedMessages::openFiles(QWidget *owner, const QString &title, const QString &filter)
{
    Entry e = makeEntry(Kind::OpenFiles, title, {});
    e.owner = owner;
    e.filter = filter;
    return fileAnswer(e);
}

QString ScriptedMessages::openFile(QWidget *owner, const QString &title, const QString &filter,
                                   const QString &folder)
{
    Entry e = makeEntry(Kind::OpenFile, title, {});
    e.owner = owner;
    e.filter = filter;
    e.folder = folder;
    const QStringList r = fileAnswer(e);
    // One call uses up one whole queued list; paths after the first are dropped.
    return r.isEmpty() ? QString() : r.constFirst();
}

QStringList ScriptedMessages::pickFolders(QWidget *owner, const QString &title)
{
    Entry e = makeEntry(Kind::PickFolders, title, {});
    e.owner = owner;
    return fileAnswer(e);
}

QString ScriptedMessages::saveFile(QWidget *owner, const QString &title, const QString &filter,
                                   const QString &folder)
{
    Entry e = makeEntry(Kind::SaveFile, title, {});
    e.owner = owner;
    e.filter = filter;
    e.folder = folder;
    const QStringList r = fileAnswer(e);
    return r.isEmpty() ? QString() : r.constFirst();
}

int ScriptedMessages::showWindow(QDialog &window)
{
    windows.append(window.objectName());
    // Set before the hook runs, so that accept() or done() called from it overwrites this value
    // and result() returns the test's choice.
    window.setResult(QDialog::Rejected);
    window.show();
    if (onWindow)
        onWindow(window);
    window.hide();
    return window.result();
}
