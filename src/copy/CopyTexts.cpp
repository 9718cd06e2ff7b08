/*
 * Builds the Japanese sentences that the copy and move runs show or report. The functions are free
 * of state: they turn paths, counts and system error texts into one string and leave showing it to
 * the caller. Paths go through one quoting helper, and an error text from the system gets its own
 * line after the sentence it explains. Counts are filled in with arg() on the last literal alone,
 * because the member call binds tighter than +, so a path that contains "%1" stays intact.
 */
#include "copy/CopyTexts.h"

#include "platform/LocaleText.h"

namespace CopyTexts {

namespace {

// The quotes show where a path ends, since the Japanese text follows it without a space. Quotes
// inside the text are not escaped, so the result is for reading, not for parsing.
QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

QString sameFolder(const QString &source)
{
    return quoted(source) + QStringLiteral("を同じフォルダにコピーすることはできません。");
}

QString destinationInsideSource(const QString &source, const QString &destination)
{
    return quoted(source) + QStringLiteral("を、その中にある") + quoted(destination) +
           QStringLiteral("にコピーすることはできません。");
}

QString failure(const QString &source, const QString &targetFolder)
{
    return quoted(source) + QStringLiteral("を") + QLatin1Char('\n') + quoted(targetFolder) +
           QStringLiteral("にコピーできませんでした。");
}

QString failure(const QString &source, const QString &targetFolder, const QString &systemText)
{
    return failure(source, targetFolder) + QLatin1Char('\n') + systemText;
}

// The last sentence tells the user that Cancel means overwriting everything from now on, so the
// code that handles the answer must treat Cancel that way.
QString overwriteQuestion(const QString &targetFolder, const QString &name)
{
    return quoted(targetFolder) + QStringLiteral("にはすでに") + quoted(name) +
           QStringLiteral("がありますが、上書きしますか?") + QLatin1Char('\n') +
           QStringLiteral("[キャンセル]を選ぶと今後はすべて上書きします。");
}

QString sameNameInRun(const QString &source, const QString &target)
{
    return quoted(source) + QStringLiteral("は、同じ名前の") + quoted(target) +
           QStringLiteral("をこのコピーで作ったばかりのため、コピーしませんでした。");
}

QString notDurable(const QString &destination, const QString &systemText)
{
    return quoted(destination) +
           QStringLiteral(
               "へのコピーをディスクに書き込めなかったため、移動元は削除しませんでした。") +
           QLatin1Char('\n') + systemText;
}

// Expects at least one source: an empty list would leave a sentence without its subject, and
// CopyRunner::move checks for that first. The text names the possible reasons together, not which
// one applies to which source.
QString keptAfterMove(const QStringList &sources)
{
    QStringList items;
    for (const QString &source : sources)
        items.append(quoted(source));
    return items.join(QLatin1Char(',')) +
           QStringLiteral("は、コピーした後に変更されたか、削除できないか、移動先にアクセス権や"
                          "拡張属性を保てないものがあるため、移動元に残しました。");
}

QString destinationStopped(const QString &destination, const QString &systemText, qint64 files)
{
    return quoted(destination) + QStringLiteral("へのコピーを途中でやめました。") +
           QLatin1Char('\n') + systemText + QLatin1Char('\n') +
           QStringLiteral("このコピー先にコピーできなかったファイル: %1 個").arg(files);
}

QString attributesNotSet(const QString &destination, const QString &systemText, qint64 files,
                         bool move)
{
    return quoted(destination) +
           (move ? QStringLiteral("ではファイルの属性(読み取り専用、隠しファイルなど)を設定できない"
                                  "ため、属性なしでコピーし、移動元は削除せずに残しました。")
                 : QStringLiteral("ではファイルの属性(読み取り専用、隠しファイルなど)を設定できない"
                                  "ため、属性なしでコピーしました。")) +
           QLatin1Char('\n') + systemText + QLatin1Char('\n') +
           QStringLiteral("属性なしでコピーしたファイル: %1 個").arg(files);
}

QString folderRefused(const QString &folder, const QString &systemText, qint64 files)
{
    return quoted(folder) +
           QStringLiteral("に書き込めないため、このフォルダの中へのコピーをやめました。") +
           QLatin1Char('\n') + systemText + QLatin1Char('\n') +
           QStringLiteral("このフォルダにコピーできなかったファイル: %1 個").arg(files);
}

// A root has no name of its own, which targetOf needs to form the target below a destination.
QString rootWithoutName(const QString &source)
{
    return quoted(source) +
           QStringLiteral(
               "はルートフォルダで名前がないため、フォルダごとコピーすることはできません。");
}

// One shortfall is given for the whole list, so it has to hold for the destinations jointly.
// Answering No cancels the copy.
QString notEnoughSpace(const QStringList &destinations, qint64 shortfall)
{
    QStringList items;
    for (const QString &destination : destinations)
        items.append(quoted(destination));
    return items.join(QLatin1Char(',')) +
           QStringLiteral("の空き容量が %1 バイト足りません。")
               .arg(platform::groupedNumber(shortfall)) +
           QLatin1Char('\n') +
           QStringLiteral("このままコピーを続けますか? [いいえ]を選ぶとコピーを中止します。");
}

QString waitingForDisk()
{
    return QStringLiteral("ディスクへの書き込みを待っています...");
}

QString verifying()
{
    return QStringLiteral("検証中...");
}

QString notVerified(const QString &destination, qint64 notEqual, qint64 unreadable)
{
    // Each count adds its line only when above zero: 2 unequal and 0 unreadable give three lines,
    // the opening, the unequal count and the closing one.
    QString text = quoted(destination) + QStringLiteral("へのコピーを読み直して確かめました。");
    if (notEqual > 0)
        text +=
            QLatin1Char('\n') +
            QStringLiteral("元のファイルと一致しなかったファイル: %1 個(そのコピーは削除しました)")
                .arg(notEqual);
    if (unreadable > 0)
        text +=
            QLatin1Char('\n') + QStringLiteral("読み直せなかったファイル: %1 個").arg(unreadable);
    return text + QLatin1Char('\n') +
           QStringLiteral("これらのファイルの元のファイルは残してあります。");
}

QString checksumsNotWritten(const QString &destination, const QString &systemText)
{
    return quoted(destination) + QStringLiteral("にチェックサム一覧を書けませんでした。") +
           QLatin1Char('\n') + systemText;
}

} // namespace CopyTexts
