#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class EventPump;
struct RunProgressTexts;
struct WindowContext;

namespace Ui {
class TCopyingForm;
} // namespace Ui

// The progress window of copy and move runs: the operation, the file in
// hand with its bytes, a bar over all files of the run, and Cancel. Hidden
// between runs; being visible tells that a run is in progress.
class TCopyingForm : public QWidget {
    Q_OBJECT

public:
    // Created once, after the main window (the context's window, its
    // owner), whose font rule `changeFont` it applies to itself. It closes
    // only while the owner is shown. Its handlers run inside the context's
    // boundary; it lets events run through the context's pump.
    TCopyingForm(const WindowContext &context, const std::function<void(QWidget *)> &changeFont);
    ~TCopyingForm() override;

    // The view of a run.
    void startRun(const QString &caption, int maximum);
    // The run's caption (LblCopying), for a later stage of the run.
    void setCaption(const QString &caption);
    void setFileName(const QString &name);
    void setProgressText(const QString &text);
    void setPosition(int position);
    int position() const;
    // The whole run: its bytes, speed and time left, and where it writes.
    void setRunTexts(const RunProgressTexts &texts);
    void setWritingTo(const QStringList &destinations);
    int maximum() const;

    void BtnCancelCopyClick(QObject *Sender);

Q_SIGNALS:
    // The user asked to cancel the run (once per run).
    void cancelRequested();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void FormCreate(const std::function<void(QWidget *)> &changeFont);
    bool FormCloseQuery();

    std::unique_ptr<Ui::TCopyingForm> ui;
    QWidget &m_owner;
    EventPump &m_events;
    bool m_cancelPending = false;
};
