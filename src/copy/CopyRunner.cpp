#include "copy/CopyRunner.h"

#include "ui/EventPump.h"
#include "ui/WindowContext.h"
#include "ui/HandlerGuard.h"
#include "ui/Messages.h"
#include "copy/CopyJob.h"
#include "copy/CopyTexts.h"
#include "copy/RunLog.h"
#include "copy/RunOutcome.h"
#include "copy/TRunReportForm.h"
#include "copy/TCopyingForm.h"
#include "copy/WindowCopyHost.h"
#include "editor/SettingsTab.h"
#include "platform/PlatformError.h"

#include <QDesktopServices>
#include <QScopeGuard>
#include <QSet>
#include <QUrl>
#include <QWidget>

#include <limits>

CopyRunner::CopyRunner(const WindowContext &context, SettingsTab &settings, QObject *parent)
    : QObject(parent), m_window(context.window), m_settings(settings), m_messages(context.messages),
      m_events(context.events)
{
}

void CopyRunner::overwriteModeChanged(OverwriteMode mode)
{
    // "Yes to all" of the overwrite question stays chosen after the run.
    if (mode == OverwriteMode::Overwrite)
        m_settings.setOverwriteMode(mode);
}

bool CopyRunner::copyOneFile(const QString &source, const QString &target)
{
    WindowCopyHost host(*m_view, m_events, m_messages, &m_window,
                        [this](OverwriteMode mode) { overwriteModeChanged(mode); });
    // The watch's copies are not read back.
    CopyJob job(m_settings.copyPlan(false), host);
    const bool copied = job.CopyOneFile(source, target);
    host.show();
    return copied;
}

void CopyRunner::copy(bool copyCaption)
{
    CopyPlan plan;
    if (run(copyCaption, false, plan, nullptr))
        finishReport(true);
}

void CopyRunner::finishReport(bool showReport)
{
    m_summary.ended = QDateTime::currentDateTime();
    appendRunLog(m_summary);
    if (showReport && (m_summary.cancelled || !m_summary.items.isEmpty())) {
        TRunReportForm report(m_summary, m_messages, &m_window);
        m_messages.showWindow(report);
    }
}

bool CopyRunner::run(bool copyCaption, bool move, CopyPlan &plan, MoveRecord *moved)
{
    // 1.
    if (!m_settings.hasRows())
        return false;

    // 2. Count while the main window is still shown.
    plan = m_settings.copyPlan(move);
    m_summary = RunSummary();
    m_summary.started = QDateTime::currentDateTime();
    m_summary.move = move;
    m_summary.operationFile = m_operationFile;
    m_summary.sources = int(plan.takesPart.count(true));
    m_summary.destinations = int(plan.destinations.size());
    m_summary.destinationPaths = plan.destinations;
    plan.verify = m_options.verify;
    plan.checksums = m_options.checksums;
    const qint64 files = countRunFiles(plan);

    // 3.
    m_view->startRun(copyCaption ? QStringLiteral("コピー中...") : QStringLiteral("移動中..."),
                     int(qMin<qint64>(files, std::numeric_limits<int>::max())));

    // 7, 8: however the run ends, even by an error that ends the handler.
    // The run counts as under way until the progress window has closed:
    // closing it lets events run.
    bool finished = false;
    m_running = true;
    const auto finish = [&] {
        if (finished)
            return;
        finished = true;
        m_window.show();
        m_view->close();
        m_running = false;
    };
    const auto finishOnError = qScopeGuard(finish);

    // 4.
    m_window.hide();
    m_view->show();
    m_events.pumpNow();

    // 5, 6. The host, and with it the run's Cancel, ends with the job.
    IsNoCopyed = QList<bool>(plan.rows.size(), false);
    CopyResult result;
    {
        WindowCopyHost host(*m_view, m_events, m_messages, &m_window,
                            [this](OverwriteMode mode) { overwriteModeChanged(mode); });
        // The job writes every destination at once, until it tells otherwise.
        host.writingTo(plan.destinations);
        result = CopyJob(plan, host).run();
        host.show();
    }
    IsNoCopyed = result.IsNoCopyed;
    if (moved)
        *moved = std::move(result.moved);
    m_summary.bytes = result.bytes;
    m_summary.filesDone = result.filesDone;
    m_summary.filesNotDone = result.filesNotDone;
    m_summary.cancelled = result.cancelled;
    m_summary.items = result.notDone;
    if (result.error) {
        // The default error report shows it once the run has ended.
        IsNoCopyed.fill(true);
        m_summary.error = result.error->message();
        finishReport(false);
        throw *result.error;
    }
    finish();

    // 9. Also after a cancelled run.
    if (m_settings.showExplorer()) {
        m_events.pumpNow();
        const QStringList destinations = m_settings.runDestinations();
        if (!destinations.isEmpty())
            QDesktopServices::openUrl(QUrl::fromLocalFile(destinations.first()));
    }
    return true;
}

void CopyRunner::move(bool copyCaption)
{
    // 1, 2.
    CopyPlan plan;
    MoveRecord moved;
    if (!run(copyCaption, true, plan, &moved))
        return;
    // 3. The lists may change while events run, and another run may even
    // start: from here on, rows are found again by their paths, and this
    // run's outcome is kept aside.
    QList<bool> noCopyed = IsNoCopyed;
    m_events.pumpNow();

    // 4. The deletion pass.
    const MoveEnd end = finishMove(plan, noCopyed, moved);
    if (!end.refusalText.isEmpty()) {
        // The move ends here, and so does a handler that started it.
        m_messages.messageBox(&m_window, end.refusalText, QMessageBox::Critical, QMessageBox::Ok);
        m_summary.error = end.refusalText;
        finishReport(false);
        throw HandlerGuard::Shown();
    }
    noCopyed = end.IsNoCopyed;
    addKeptSources(m_summary, end.kept);
    IsNoCopyed = noCopyed;
    if (!end.kept.isEmpty())
        m_messages.showMessage(CopyTexts::keptAfterMove(end.kept));
    // 5.
    m_events.pumpNow();

    // 6, 7. The selection pass, through the list's own selection handling,
    // as one change of selection, and the removal of the selected rows.
    QSet<QString> gone;
    for (qsizetype i = 0; i < plan.rows.size(); ++i) {
        if (plan.takesPart.at(i) && !noCopyed.value(i, true))
            gone.insert(plan.rows.at(i));
    }
    m_settings.removeMovedRows(gone);
    finishReport(true);
}
