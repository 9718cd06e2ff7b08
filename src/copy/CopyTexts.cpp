#include "copy/CopyTexts.h"

namespace CopyTexts {

namespace {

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

QString keptAfterMove(const QStringList &sources)
{
    QStringList items;
    for (const QString &source : sources)
        items.append(quoted(source));
    return items.join(QLatin1Char(',')) +
           QStringLiteral("は、コピーした後に変更されたか、削除できないか、移動先にアクセス権や"
                          "拡張属性を保てないものがあるため、移動元に残しました。");
}

QString waitingForDisk()
{
    return QStringLiteral("ディスクへの書き込みを待っています...");
}

} // namespace CopyTexts
