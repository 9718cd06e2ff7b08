/*
 * Carries a saved operation from its file to an exit status. The file is checked and read, its
 * lists are reduced to usable paths, and a plan made from them goes to the copy job; a move then
 * has its finishing step. Paths dropped at the start are kept aside and rejoin the job's result in
 * the summary, which feeds both the report and the log. A file refused at the start ends the run
 * before any of this, with an error message and no report.
 */
#include "app/ConsoleRun.h"

#include "app/CommandLine.h"
#include "app/DataFolder.h"
#include "copy/ConsoleCopyHost.h"
#include "copy/CopyJob.h"
#include "copy/CopyTexts.h"
#include "copy/RunLog.h"
#include "copy/RunOptions.h"
#include "copy/RunOutcome.h"
#include "copy/RunReportText.h"
#include "operations/OperationFile.h"
#include "platform/Console.h"
#include "platform/FileSystem.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Used for refusals that come before the host exists.
void tellError(const QString &text)
{
    platform::writeStandardError((text + QLatin1Char('\n')).toUtf8());
}

// Why `path` cannot be run as an operation file; empty when it can be read
// as one.
QString unreadable(const QString &path)
{
    // The checks go from general to specific, so that the message names the first thing wrong: not
    // there, not readable, not an operation file. The file is opened here only to learn whether it
    // can be read.
    const QFileInfo info(path);
    if (!info.exists())
        return quoted(path) + QStringLiteral("が見つかりません。");
    QFile file(path);
    if (info.isDir() || !file.open(QIODevice::ReadOnly))
        return quoted(path) + QStringLiteral("を読み込めません。");
    if (!OperationFile::isOperationFile(path))
        return quoted(path) + QStringLiteral("はFanfileの設定ファイルではありません。");
    return {};
}

// Makes a report entry for a path left out before the job starts. Either the source or the target
// is empty, depending on which list the path came from.
RunItem missing(RunItem::Kind kind, const QString &source, const QString &target,
                const QString &reason)
{
    RunItem item;
    item.kind = kind;
    item.source = source;
    item.target = target;
    item.reason = reason;
    return item;
}

// The operation's lists as the window registers them on a load: each path
// once, and only what exists. What is left out is told, and kept for the
// report.
struct Registered {
    QStringList sources, destinations;
    QList<RunItem> leftOut;
};

// Repeats are found by exact text, so /a and /a/ count as two paths. A repeat is told but not put
// in leftOut. A missing path never enters the lists, so when it is listed twice it is told and
// left out twice.
Registered registered(const Operation &operation, ConsoleCopyHost &host)
{
    Registered lists;
    for (const QString &path : operation.CopyFiles) {
        if (lists.sources.contains(path)) {
            host.tell(quoted(path) + QStringLiteral("は既に登録されています。"));
        } else if (!platform::fileExists(path) && !platform::directoryExists(path)) {
            const QString text = quoted(path) + QStringLiteral("は存在しません。");
            host.tell(text);
            lists.leftOut.append(missing(RunItem::Kind::Failed, path, {}, text));
        } else {
            lists.sources.append(path);
        }
    }
    for (const QString &path : operation.PasteFoldas) {
        if (!platform::directoryExists(path)) {
            const QString text = quoted(path) + QStringLiteral("というフォルダは存在しません。");
            host.tell(text);
            lists.leftOut.append(missing(RunItem::Kind::DestinationStopped, {}, path, text));
        } else if (lists.destinations.contains(path)) {
            host.tell(quoted(path) + QStringLiteral("は既に登録されています。"));
        } else {
            lists.destinations.append(path);
        }
    }
    return lists;
}

} // namespace

int runOperationFile(const QString &operationFile, bool move, bool verify)
{
    const QDateTime started = QDateTime::currentDateTime();
    const QString why = unreadable(operationFile);
    if (!why.isEmpty()) {
        tellError(why);
        return ExitStatus::Wrong;
    }
    const Operation operation = OperationFile::read(operationFile);
    // Which rows were selected is not saved: an operation of selected rows
    // only runs from the window, where they can be chosen.
    if (operation.CopySelectedFiles || operation.PasteSelectedFoldas) {
        tellError(quoted(operationFile) +
                  QStringLiteral("は選択したものだけをコピー/移動する設定のため、"
                                 "ウィンドウから実行してください。"));
        return ExitStatus::Wrong;
    }

    // Comes before the lists are checked and the job starts, so that it is in force for both.
    platform::catchInterrupts();
    ConsoleCopyHost host(platform::standardErrorIsTerminal());
    const Registered lists = registered(operation, host);

    CopyPlan plan;
    plan.rows = lists.sources;
    // Runs parallel to rows, one entry for each. All are true, because operations limited to
    // selected rows were refused above.
    plan.takesPart = QList<bool>(plan.rows.size(), true);
    plan.destinations = lists.destinations;
    plan.mode = overwriteModeOf(operation.OverWriteMode);
    plan.move = move;
    // The Options menu's choices hold for every run, this one too.
    const QString data = fanfileDataFolder();
    // The empty folder name is tested first: joined with the separator, it would point to
    // Config.ini at the root of the file system.
    const RunOptions options =
        data.isEmpty()
            ? RunOptions()
            : RunOptions::read(data + platform::pathSeparator() + QStringLiteral("Config.ini"));
    // The argument can switch verification on for this run, but cannot switch off the saved
    // choice.
    plan.verify = verify || options.verify;
    plan.checksums = options.checksums;

    CopyResult result;
    // Starts false when a listed path was missing, and nothing below sets it back to true.
    bool allDone = lists.leftOut.isEmpty();
    QStringList kept;
    QString refusal;
    if (plan.rows.isEmpty() || plan.destinations.isEmpty()) {
        host.tell(QStringLiteral("コピー元かコピー先がひとつもないため、実行しませんでした。"));
        allDone = false;
    } else {
        result = CopyJob(plan, host).run();
        if (result.error) {
            host.showError(result.error->message());
            // After an error every row counts as not copied, whatever the job had marked before it
            // stopped.
            result.IsNoCopyed.fill(true);
        }
        if (result.cancelled)
            host.tell(QStringLiteral("中断しました。"));
        // A cancelled move still goes through finishMove, with what the job marked as moved; one
        // that ended in an error does not. The marks it returns replace the job's own.
        if (move && !result.error) {
            const MoveEnd end = finishMove(plan, result.IsNoCopyed, result.moved);
            result.IsNoCopyed = end.IsNoCopyed;
            kept = end.kept;
            refusal = end.refusalText;
            if (!refusal.isEmpty())
                host.showError(refusal);
            if (!kept.isEmpty())
                host.showMessage(CopyTexts::keptAfterMove(kept));
        }
        // Evaluated after finishMove, so that its new marks and the messages shown for it count
        // too. A single message counted by the host is enough for NotAllDone.
        allDone = allDone && !result.cancelled && !result.error &&
                  !result.IsNoCopyed.contains(true) && result.notDone.isEmpty() &&
                  result.filesNotDone == 0 && host.messagesShown() == 0;
    }

    // Also done when the job did not run: the empty result still gives a report and a log entry.
    RunSummary summary = summarizeRun(plan, result);
    summary.started = started;
    summary.ended = QDateTime::currentDateTime();
    summary.operationFile = QFileInfo(operationFile).absoluteFilePath();
    // A destination that is not there gets none of the run's files.
    QList<RunItem> leftOut = lists.leftOut;
    for (RunItem &item : leftOut) {
        if (item.kind == RunItem::Kind::DestinationStopped) {
            // Counts the files of a plan with this destination alone. If that gives 3, two missing
            // destinations add 6 to filesNotDone.
            CopyPlan there = plan;
            there.destinations = QStringList{item.target};
            item.files = countRunFiles(there);
            summary.filesNotDone += item.files;
        }
    }
    // Paths left out at the start come before the job's own entries in the report.
    summary.items = leftOut + summary.items;
    if (result.error)
        summary.error = result.error->message();
    else if (!refusal.isEmpty())
        summary.error = refusal;
    addKeptSources(summary, kept);
    platform::writeStandardOutput(runReportText(summary).toUtf8());
    appendRunLog(summary);
    // The program ends here: the record is written first, unless the disk
    // holds it up for long.
    waitForRunLog(5000);
    return allDone ? ExitStatus::Done : ExitStatus::NotAllDone;
}
