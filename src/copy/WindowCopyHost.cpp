/*
 * Connects a run to its progress window and message boxes. The reporting calls only store values
 * and mark them as changed; show() later brings them to the window, so frequent reports cost
 * little drawing. keepGoing() decides when that happens, lets events run and returns whether to
 * continue, which is how a click on Cancel reaches the run through m_stop. Each box first calls
 * show() and then measures how long it stays open.
 */
#include "copy/WindowCopyHost.h"

#include "ui/EventPump.h"
#include "ui/Messages.h"
#include "copy/CopyTexts.h"
#include "copy/TCopyingForm.h"
#include "platform/LocaleText.h"

// The position starts from the bar's present one, so the first show() does not move it.
WindowCopyHost::WindowCopyHost(TCopyingForm &view, EventPump &events, Messages &messages,
                               QWidget *boxOwner, std::function<void(OverwriteMode)> modeChanged)
    : m_view(view), m_events(events), m_messages(messages), m_boxOwner(boxOwner),
      m_modeChanged(std::move(modeChanged)), m_position(view.position())
{
    m_clock.start();
    m_cancel =
        QObject::connect(&view, &TCopyingForm::cancelRequested, &view, [this] { m_stop = true; });
}

WindowCopyHost::~WindowCopyHost()
{
    // The connection hangs on the view, not on this object; left in place, a later cancel would
    // call the lambda with a dangling pointer.
    QObject::disconnect(m_cancel);
}

void WindowCopyHost::fileStarted(const QString &name)
{
    m_fileName = name;
    m_fileChanged = true;
    // Until bytesCopied() is called for this file, show() writes the "0/0" text.
    m_bytesStarted = false;
    m_progressChanged = true;
}

void WindowCopyHost::bytesCopied(qint64 total, qint64 done)
{
    m_total = total;
    m_done = done;
    m_bytesStarted = true;
    m_progressChanged = true;
    // While verifying, the bar follows bytes instead of files: with m_verifyTo 200, 50 of 400
    // bytes give 25. The product is taken in double, as it could exceed an integer's range.
    if (m_verifying && total > 0)
        m_position = int(double(m_verifyTo) * double(qMin(done, total)) / double(total));
}

void WindowCopyHost::stepDone()
{
    ++m_position;
}

void WindowCopyHost::waitingForDisk()
{
    fileStarted(CopyTexts::waitingForDisk());
    // After fileStarted(), which clears m_bytesStarted: a started count with total 0 shows an
    // empty text instead of "0/0".
    bytesCopied(0, 0);
}

// The arguments come as done, total, the reverse of bytesCopied().
void WindowCopyHost::runBytes(qint64 done, qint64 total)
{
    m_runDone = done;
    m_runTotal = total;
}

void WindowCopyHost::writingTo(const QStringList &destinations)
{
    m_writingTo = destinations;
    m_writingChanged = true;
}

// The time a box of the run is open counts for no speed.
class WindowCopyHost::BoxTime {
public:
    explicit BoxTime(WindowCopyHost &host) : m_host(host), m_openedAt(host.m_clock.elapsed()) {}
    // Runs after the box has returned its answer: opened at 10000 ms and closed at 14000, it adds
    // 4000.
    ~BoxTime() { m_host.m_boxTime += m_host.m_clock.elapsed() - m_openedAt; }
    BoxTime(const BoxTime &) = delete;
    BoxTime &operator=(const BoxTime &) = delete;

private:
    WindowCopyHost &m_host;
    qint64 m_openedAt;
};

void WindowCopyHost::verifying()
{
    m_verifying = true;
    m_captionChanged = true;
    fileStarted(QString());
    // The position reached by copying becomes the end of the second pass, so it has to be saved
    // before the reset to 0.
    m_verifyTo = m_position;
    m_position = 0;
}

void WindowCopyHost::show()
{
    if (m_captionChanged) {
        m_view.setCaption(CopyTexts::verifying());
        m_captionChanged = false;
    }
    if (m_fileChanged) {
        m_view.setFileName(m_fileName);
        m_fileChanged = false;
    }
    if (m_progressChanged) {
        if (!m_bytesStarted)
            m_view.setProgressText(QStringLiteral("0/0 バイト"));
        else if (m_total == 0 || m_done == 0)
            m_view.setProgressText(QString());
        else
            m_view.setProgressText(platform::groupedNumber(m_done) + QStringLiteral(" / ") +
                                   platform::groupedNumber(m_total) + QStringLiteral(" バイト"));
        m_progressChanged = false;
    }
    if (m_view.position() != m_position)
        m_view.setPosition(m_position);
    if (m_writingChanged) {
        m_view.setWritingTo(m_writingTo);
        m_writingChanged = false;
    }
    // Sampled even when no byte came since: a stall slows the speed down.
    const qint64 now = runTime();
    // With no run total there is nothing to show; otherwise the texts change at most once per
    // RunTextsMs of run time.
    if (m_runTotal > 0 && now - m_runShownAt >= RunTextsMs) {
        m_rate.sample(now, m_runDone);
        m_view.setRunTexts(runProgressTexts(m_runDone, m_runTotal, m_rate.bytesPerSecond()));
        m_runShownAt = now;
    }
}

namespace {

// A copy run's progress is drawn 25 times a second: enough for the eye and
// for Cancel, and every turn of events costs as much as copying a few small
// files.
constexpr int CopyTurnMs = 40;

} // namespace

// With now set, the view is drawn and events run at once; otherwise only when the pump finds a
// turn due. m_stop is read after the pump, so a cancel handled in this turn is reported by this
// same call.
bool WindowCopyHost::keepGoing(bool now)
{
    if (now || m_events.due(CopyTurnMs)) {
        show();
        m_events.pumpNow();
    }
    return !m_stop;
}

bool WindowCopyHost::cancelRequested() const
{
    return m_stop;
}

QMessageBox::StandardButtons WindowCopyHost::overwriteButtons()
{
    return QMessageBox::Yes | QMessageBox::No | QMessageBox::NoToAll | QMessageBox::Cancel;
}

CopyHost::Answer WindowCopyHost::askOverwrite(const QString &text)
{
    // Brings the window up to date first, since the last turn may have left out the newest file or
    // bytes.
    show();
    const BoxTime box(*this);
    // Esc and the close button answer No (Messages::boxEscapeButton).
    switch (m_messages.messageBox(m_boxOwner, text, QMessageBox::Question, overwriteButtons())) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::NoToAll:
        return Answer::NoToAll;
    case QMessageBox::Cancel:
        return Answer::Cancel;
    default:
        return Answer::No;
    }
}

void WindowCopyHost::showMessage(const QString &text)
{
    show();
    const BoxTime box(*this);
    m_messages.showMessage(text);
}

bool WindowCopyHost::askGoOn(const QString &text)
{
    show();
    const BoxTime box(*this);
    return m_messages.messageBox(m_boxOwner, text, QMessageBox::Warning,
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void WindowCopyHost::showError(const QString &text)
{
    show();
    const BoxTime box(*this);
    m_messages.messageBox(m_boxOwner, text, QMessageBox::Critical, QMessageBox::Ok);
}

void WindowCopyHost::modeChanged(OverwriteMode mode)
{
    // The callback may be empty, and calling an empty std::function throws.
    if (m_modeChanged)
        m_modeChanged(mode);
}
