#include "copy/WindowCopyHost.h"

#include "app/Messages.h"
#include "app/TFanfileMainForm.h"
#include "copy/CopyTexts.h"
#include "copy/TCopyingForm.h"
#include "platform/LocaleText.h"
#include "ui_TFanfileMainForm.h"

WindowCopyHost::WindowCopyHost(TFanfileMainForm &mainForm, TCopyingForm &view)
    : m_mainForm(mainForm), m_view(view), m_position(view.position())
{
}

void WindowCopyHost::fileStarted(const QString &name)
{
    m_fileName = name;
    m_fileChanged = true;
    m_bytesStarted = false;
    m_progressChanged = true;
}

void WindowCopyHost::bytesCopied(qint64 total, qint64 done)
{
    m_total = total;
    m_done = done;
    m_bytesStarted = true;
    m_progressChanged = true;
}

void WindowCopyHost::stepDone()
{
    ++m_position;
}

void WindowCopyHost::waitingForDisk()
{
    fileStarted(CopyTexts::waitingForDisk());
    bytesCopied(0, 0);
}

void WindowCopyHost::show()
{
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
}

namespace {

// A copy run's progress is drawn 25 times a second: enough for the eye and
// for Cancel, and every turn of events costs as much as copying a few small
// files.
constexpr int CopyTurnMs = 40;

} // namespace

bool WindowCopyHost::keepGoing(bool now)
{
    EventPump &events = m_mainForm.events();
    if (now || events.due(CopyTurnMs)) {
        show();
        events.pumpNow();
    }
    return !m_mainForm.StopCopy;
}

bool WindowCopyHost::cancelRequested() const
{
    return m_mainForm.StopCopy;
}

CopyHost::Answer WindowCopyHost::askOverwrite(const QString &text)
{
    show();
    const Messages::Button answer =
        m_mainForm.messages().messageBox(&m_mainForm, text, QMessageBox::Question,
                                         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    return answer == QMessageBox::Yes  ? Answer::Yes
           : answer == QMessageBox::No ? Answer::No
                                       : Answer::Cancel;
}

void WindowCopyHost::showMessage(const QString &text)
{
    show();
    m_mainForm.messages().showMessage(text);
}

bool WindowCopyHost::askGoOn(const QString &text)
{
    show();
    return m_mainForm.messages().messageBox(&m_mainForm, text, QMessageBox::Warning,
                                            QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void WindowCopyHost::showError(const QString &text)
{
    show();
    m_mainForm.messages().messageBox(&m_mainForm, text, QMessageBox::Critical, QMessageBox::Ok);
}

void WindowCopyHost::modeChanged(OverwriteMode mode)
{
    if (mode == OverwriteMode::Overwrite)
        m_mainForm.form()->RadioGroupOverWrite_1->setChecked(true);
}
