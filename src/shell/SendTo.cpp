#include "shell/SendTo.h"

#include "platform/FileSystem.h"
#include "platform/PlatformError.h"
#include "platform/ShellLinks.h"

namespace {

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// The summary after several folders: all done, or the failed ones named;
// then the lines in `notes`.
void showSummary(const QStringList &failed, const QString &allDone, const QString &failedText,
                 const SendToHost &host, const QStringList &notes = {})
{
    host.letEventsRun();
    // One failure is enough to replace the all-done text: failed folders a and b give "a","b"
    // followed by failedText. The notes are appended in either case.
    QString text = allDone;
    if (!failed.isEmpty()) {
        QStringList names;
        for (const QString &folda : failed)
            names.append(quoted(platform::fileName(folda)));
        text = names.join(QLatin1Char(',')) + failedText;
    }
    for (const QString &note : notes)
        text += QLatin1Char('\n') + note;
    host.showMessage(text);
}

// Ends in a comma because the callers append the name really used.
QString takenNamePrefix(const QString &wanted)
{
    return quoted(wanted) + QStringLiteral("は別のフォルダの登録名のため、");
}

// A shortcut's file name without its extension.
QString shortcutName(const QString &linkFile)
{
    const QString name = platform::fileName(linkFile);
    // Only the last dot counts, so "a.b.lnk" gives "a.b".
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

} // namespace

QString trimRegistrationName(const QString &name)
{
    // The range is half open. In a name of blanks only, `from` meets `to` and the result is empty,
    // which AddToSendTo takes as no name typed. A full-width space (U+3000) lies above the limit
    // and stays.
    qsizetype from = 0, to = name.size();
    while (from < to && name.at(from).unicode() <= 0x20)
        ++from;
    while (to > from && name.at(to - 1).unicode() <= 0x20)
        --to;
    return name.mid(from, to - from);
}

void AddToSendTo(const QStringList &foldas, const QString &given, const QString &sendToFolder,
                 const SendToHost &host)
{
    const bool one = foldas.size() == 1;
    const QString name = trimRegistrationName(given);
    // The name becomes one file in the Send To folder, never a path.
    if (one && !name.isEmpty() && !platform::isShortcutName(name)) {
        host.showMessage(quoted(name) +
                         QStringLiteral("は登録名に使えません。区切り文字を含まず、「.」「..」で"
                                        "ない名前を入力してください。"));
        return;
    }
    QStringList failed;
    QStringList renamed;
    for (const QString &folda : foldas) {
        const QString wanted = one && !name.isEmpty() ? name : platform::fileName(folda);
        // Another folder's shortcut of that name stays: this one gets a
        // name of its own, and the message says which.
        const QString n = platform::freeShortcutName(folda, sendToFolder, wanted);
        const bool written = platform::CreateShortcut(folda, sendToFolder, n);
        if (!written)
            failed.append(folda);
        else if (n != wanted && !one)
            renamed.append(takenNamePrefix(wanted) + quoted(n) +
                           QStringLiteral("として追加しました。"));
        if (one)
            host.showMessage((written && n != wanted ? takenNamePrefix(wanted) : QString()) +
                             quoted(n) +
                             (written ? QStringLiteral("を[送る]に追加しました。")
                                      : QStringLiteral("を[送る]に追加できませんでした。")));
    }
    if (!one)
        showSummary(failed, QStringLiteral("すべて[送る]に追加しました。"),
                    QStringLiteral("を[送る]に追加できませんでした。"), host, renamed);
}

void DeleteFromSendTo(const QStringList &foldas, const QString &sendToFolder,
                      const SendToHost &host)
{
    const bool one = foldas.size() == 1;
    QStringList failed;
    for (const QString &folda : foldas) {
        platform::SystemResult listed;
        // Looked up before deleting, to tell an unregistered folder from a failed deletion and to
        // keep the registered name for the message. When the throw below comes, shortcuts deleted
        // earlier in the loop stay deleted and no summary follows.
        const QString link = platform::FindShortcut(folda, sendToFolder, &listed);
        // A folder that cannot be listed ends the click with the system's
        // reason, rather than calling every folder unregistered.
        if (!listed.ok())
            throw platform::PlatformError(listed, sendToFolder);
        if (link.isEmpty()) {
            host.showMessage(quoted(platform::fileName(folda)) +
                             QStringLiteral("は[送る]に登録されていませんでした。"));
            continue;
        }
        const bool deleted = platform::DeleteShortcut(folda, sendToFolder);
        if (!deleted)
            failed.append(folda);
        if (one)
            host.showMessage(quoted(shortcutName(link)) +
                             (deleted ? QStringLiteral("を[送る]から登録削除しました。")
                                      : QStringLiteral("を[送る]から登録削除できませんでした。")));
    }
    if (!one)
        showSummary(failed, QStringLiteral("すべて[送る]から登録削除しました。"),
                    QStringLiteral("を[送る]から登録削除できませんでした。"), host);
}
