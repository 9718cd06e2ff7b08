#pragma once

#include "copy/RunOptions.h"
#include "copy/MoveRecord.h"
#include "copy/OverwriteMode.h"
#include "copy/RunReport.h"

#include <QList>
#include <QObject>

class EventPump;
class Messages;
class SettingsTab;
class TCopyingForm;
class QWidget;
struct WindowContext;
struct CopyPlan;

// The copy run and the move run over the sources and destinations of the
// settings tab: reads the lists into a plan, runs the copy job in the
// progress window while the main window is hidden, and writes the outcome
// back.
class CopyRunner : public QObject {
    Q_OBJECT

public:
    // The lists and the overwrite choice are read and written through
    // `settings`.
    CopyRunner(const WindowContext &context, SettingsTab &settings, QObject *parent);

    // The progress window, created after the main window.
    void setProgressWindow(TCopyingForm *view) { m_view = view; }
    TCopyingForm *progressWindow() const { return m_view; }
    // The Options menu's choices, taken by every later copy and move run.
    void setOptions(const RunOptions &options) { m_options = options; }
    const RunOptions &options() const { return m_options; }

    // Copies every source into every destination. `copyCaption` captions
    // the progress window "コピー中...", else "移動中...".
    void copy(bool copyCaption);
    // Copies, then deletes the sources whose copies are complete and
    // durable, and takes their rows off the list.
    void move(bool copyCaption);
    // Copies one file under the overwrite mode; false when it was not copied.
    bool copyOneFile(const QString &source, const QString &target);
    // A run is under way (the progress window is up).
    bool isRunning() const { return m_running; }
    // Per source row of the last run: not copied completely.
    const QList<bool> &isNoCopyed() const { return IsNoCopyed; }
    // The saved operation that the next runs run, for their report and log
    // (empty: the settings tab's own).
    void setOperationFile(const QString &path) { m_operationFile = path; }
    // What the last run did, as its report and its log record tell it.
    const RunSummary &lastRun() const { return m_summary; }

private:
    // Runs the copy job over `plan`, read from the lists; false when there
    // was nothing to run. A move's record of what was copied goes to `moved`.
    bool run(bool copyCaption, bool move, CopyPlan &plan, MoveRecord *moved);
    void overwriteModeChanged(OverwriteMode mode);
    // The run is over: its record goes to the log, and when anything was
    // not done its report is shown.
    void finishReport(bool showReport);

    QWidget &m_window;
    SettingsTab &m_settings;
    Messages &m_messages;
    EventPump &m_events;
    TCopyingForm *m_view = nullptr;
    bool m_running = false;
    RunOptions m_options;
    QList<bool> IsNoCopyed;
    QString m_operationFile;
    RunSummary m_summary;
};
