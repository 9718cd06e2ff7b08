#pragma once

#include "autocopy/AutoCopyWatch.h"

#include <QObject>
#include <QString>

#include <functional>

class EventPump;
class Messages;
class QCheckBox;
class QLabel;
class QTimer;
struct WindowContext;

// The auto-copy controls of the execute tab.
struct AutoCopyControls {
    QCheckBox *checkBox; // CheckBoxAutoCopy
    QLabel *result;      // LblAutoCopyResult
};

// The auto-copy watch of the execute tab: CheckBoxAutoCopy switches it on
// and off for the selected operation, Timer1 runs its passes.
class AutoCopyPanel : public QObject {
    Q_OBJECT

public:
    // `selectedOperation` names the execute tab's selected operation (false
    // when none); `copyRunning` tells whether a copy run is under way.
    AutoCopyPanel(const AutoCopyControls &controls, const WindowContext &context,
                  std::function<bool(QString *name, QString *path)> selectedOperation,
                  std::function<bool()> copyRunning, QObject *parent);

    // The timer of the watch's passes (Timer1).
    QTimer *timer() const { return Timer1; }
    AutoCopyWatch &watch() { return m_watch; }

    // The check box changed state, by the user or by the program.
    void switched();
    // A tick of Timer1.
    void tick();
    // The execute tab's selection changed to the operation `name`, or to
    // none: the watch ends and the check box follows.
    void operationSelected(bool any, const QString &name);
    // Ends the watch, with the check box.
    void stop();
    // The selected operation's file was saved again: a watch on it ends.
    void operationSaved();
    // The general caption of the check box, before any operation is selected.
    void showGeneralCaption();

private:
    AutoCopyControls m_ui;
    Messages &m_messages;
    EventPump &m_events;
    std::function<bool(QString *, QString *)> m_selectedOperation;
    std::function<bool()> m_copyRunning;
    QTimer *Timer1;
    // AutoCopyFiles, AutoCopyFilesCount, AutoCopyPasteFoldas, AutoCopyCheckTime,
    // AutoCopyChecking
    AutoCopyWatch m_watch;
};
