#include "copy/ConsoleCopyHost.h"

#include "copy/CopyTexts.h"
#include "platform/Console.h"
#include "platform/LocaleText.h"

namespace {

// A terminal's progress line is redrawn five times a second: enough for
// the eye, and cheap beside the copy.
constexpr int ProgressLineMs = 200;

// A terminal line is overwritten in place: back to its start, erased to
// its end, the new text.
QString overwriting(const QString &text)
{
    return QStringLiteral("\r\x1b[K") + text;
}

// Long names are cut short so that the line does not wrap.
QString shortened(const QString &name)
{
    constexpr qsizetype Most = 40;
    return name.size() <= Most ? name : QStringLiteral("...") + name.right(Most - 3);
}

} // namespace

ConsoleCopyHost::ConsoleCopyHost(bool terminal) : m_terminal(terminal)
{
    m_lastDrawn.start();
}

ConsoleCopyHost::~ConsoleCopyHost()
{
    clearProgress();
}

void ConsoleCopyHost::fileStarted(const QString &name)
{
    m_fileName = name;
    m_fileTotal = m_fileDone = 0;
}

void ConsoleCopyHost::bytesCopied(qint64 total, qint64 done)
{
    m_fileTotal = total;
    m_fileDone = done;
}

void ConsoleCopyHost::stepDone()
{
    ++m_steps;
}

void ConsoleCopyHost::waitingForDisk()
{
    fileStarted(CopyTexts::waitingForDisk());
    showProgress(true);
}

void ConsoleCopyHost::runBytes(qint64 done, qint64 total)
{
    m_runDone = done;
    m_runTotal = total;
}

void ConsoleCopyHost::verifying()
{
    showProgress(true);
}

bool ConsoleCopyHost::keepGoing(bool now)
{
    showProgress(now);
    return !platform::interrupted();
}

bool ConsoleCopyHost::cancelRequested() const
{
    return platform::interrupted();
}

CopyHost::Answer ConsoleCopyHost::askOverwrite(const QString &text)
{
    // The question's first line names the target; the rest tells what the
    // window's buttons do.
    const QString question = text.section(QLatin1Char('\n'), 0, 0);
    m_questions.append(question);
    tell(question + QStringLiteral(" → いいえ"));
    return Answer::No;
}

void ConsoleCopyHost::showMessage(const QString &text)
{
    ++m_messages;
    tell(text);
}

bool ConsoleCopyHost::askGoOn(const QString &text)
{
    // The space check is an estimate: the run goes on, and a destination
    // that does fill up is stopped and reported like any other.
    tell(text.section(QLatin1Char('\n'), 0, 0) + QStringLiteral(" → コピーを続けます"));
    return true;
}

void ConsoleCopyHost::showError(const QString &text)
{
    ++m_messages;
    tell(text);
}

void ConsoleCopyHost::modeChanged(OverwriteMode mode)
{
    Q_UNUSED(mode);
}

void ConsoleCopyHost::tell(const QString &text)
{
    clearProgress();
    platform::writeStandardError((text + QLatin1Char('\n')).toUtf8());
    // Nothing else on the screen yet: the next progress line waits its turn.
    m_lastDrawn.restart();
}

void ConsoleCopyHost::showProgress(bool now)
{
    if (!m_terminal || (!now && m_lastDrawn.elapsed() < ProgressLineMs))
        return;
    m_lastDrawn.restart();
    QString line;
    if (m_runTotal >= 0) {
        line = platform::groupedNumber(m_runDone) + QStringLiteral(" / ") +
               platform::groupedNumber(m_runTotal) + QStringLiteral(" バイト");
        if (m_runTotal > 0)
            line += QStringLiteral(" (%1%)").arg(m_runDone * 100 / m_runTotal);
    } else {
        line = QStringLiteral("%1 個目").arg(m_steps + 1);
        if (m_fileTotal > 0)
            line += QStringLiteral("  ") + platform::groupedNumber(m_fileDone) +
                    QStringLiteral(" / ") + platform::groupedNumber(m_fileTotal) +
                    QStringLiteral(" バイト");
    }
    line += QStringLiteral("  ") + shortened(m_fileName);
    platform::writeStandardError(overwriting(line).toUtf8());
    m_drawn = true;
}

void ConsoleCopyHost::clearProgress()
{
    if (!m_drawn)
        return;
    platform::writeStandardError(overwriting(QString()).toUtf8());
    m_drawn = false;
}
