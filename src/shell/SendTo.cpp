#include "shell/SendTo.h"

#include "platform/FileSystem.h"
#include "platform/PlatformError.h"
#include "platform/ShellLinks.h"

namespace {

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// The summary after several folders: all done, or the failed ones named.
void showSummary(const QStringList &failed, const QString &allDone, const QString &failedText,
                 const SendToHost &host)
{
    host.letEventsRun();
    if (failed.isEmpty()) {
        host.showMessage(allDone);
        return;
    }
    QStringList names;
    for (const QString &folda : failed)
        names.append(quoted(platform::fileName(folda)));
    host.showMessage(names.join(QLatin1Char(',')) + failedText);
}

// A shortcut's file name without its extension.
QString shortcutName(const QString &linkFile)
{
    const QString name = platform::fileName(linkFile);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

} // namespace

QString trimRegistrationName(const QString &name)
{
    qsizetype from = 0, to = name.size();
    while (from < to && name.at(from).unicode() <= 0x20)
        ++from;
    while (to > from && name.at(to - 1).unicode() <= 0x20)
        --to;
    return name.mid(from, to - from);
}

void AddToSendTo(const QStringList &foldas, const QString &name, const QString &sendToFolder,
                 const SendToHost &host)
{
    const bool one = foldas.size() == 1;
    QStringList failed;
    for (const QString &folda : foldas) {
        const QString n = one && !name.isEmpty() ? name : platform::fileName(folda);
        const bool written = platform::CreateShortcut(folda, sendToFolder, n);
        if (!written)
            failed.append(folda);
        if (one)
            host.showMessage(quoted(n) +
                             (written ? QStringLiteral("を[送る]に追加しました。")
                                      : QStringLiteral("を[送る]に追加できませんでした。")));
    }
    if (!one)
        showSummary(failed, QStringLiteral("すべて[送る]に追加しました。"),
                    QStringLiteral("を[送る]に追加できませんでした。"), host);
}

void DeleteFromSendTo(const QStringList &foldas, const QString &sendToFolder,
                      const SendToHost &host)
{
    const bool one = foldas.size() == 1;
    QStringList failed;
    for (const QString &folda : foldas) {
        platform::SystemResult listed;
        const QString link = platform::FindShortcut(folda, sendToFolder, &listed);
        // A folder that cannot be listed ends the click with the system's
        // reason, rather than calling every folder unregistered.
        if (!listed.ok())
            throw platform::PlatformError(sendToFolder + QStringLiteral(": ") + listed.errorText);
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
