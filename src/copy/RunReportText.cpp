/*
 * Builds the Japanese text of a run's report from its summary. runReportText sorts the items by
 * destination, turns each into columns and escapes every field just before joining them with tabs.
 * The functions keep no state, and runItemColumns gives its texts unescaped, so the pieces can
 * also be used one by one.
 */
#include "copy/RunReportText.h"

#include "platform/LocaleText.h"

#include <algorithm>
#include <limits>

QString runItemKindText(RunItem::Kind kind)
{
    // There is no default label, so a compiler that warns about switches can point out a kind
    // added without a text. A value outside the enum gives an empty string.
    switch (kind) {
    case RunItem::Kind::Failed:
        return QStringLiteral("コピーに失敗しました");
    case RunItem::Kind::Refused:
        return QStringLiteral("コピーできない場所です");
    case RunItem::Kind::AnsweredNo:
        return QStringLiteral("上書きしませんでした（いいえ）");
    case RunItem::Kind::KeptByNoToAll:
        return QStringLiteral("上書きしませんでした（全ていいえ）");
    case RunItem::Kind::SameNameInRun:
        return QStringLiteral("このコピーで作った同名のファイルを残しました");
    case RunItem::Kind::DestinationStopped:
        return QStringLiteral("コピー先へのコピーを中止しました");
    case RunItem::Kind::NotEqual:
        return QStringLiteral("コピーが元と一致しませんでした");
    case RunItem::Kind::NotChecked:
        return QStringLiteral("コピーを確かめられませんでした");
    case RunItem::Kind::Cancelled:
        return QStringLiteral("キャンセルのためコピーしませんでした");
    case RunItem::Kind::NotDeleted:
        return QStringLiteral("移動元を削除しませんでした");
    }
    return {};
}

QStringList runReportHeader()
{
    // The order here has to match runItemColumns and the total line, which fill the same six
    // columns by position.
    return {QStringLiteral("コピー先"),       QStringLiteral("コピー元"),
            QStringLiteral("コピー先のパス"), QStringLiteral("結果"),
            QStringLiteral("理由"),           QStringLiteral("ファイル数")};
}

QString runReportField(const QString &text)
{
    QString field = text;
    // Keeps one item on one line: a name made of a, a line feed and b comes out as the four
    // characters a\nb.
    field.replace(QLatin1Char('\t'), QLatin1String("\\t"));
    field.replace(QLatin1Char('\r'), QLatin1String("\\r"));
    field.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return field;
}

QString runDestinationText(const RunSummary &summary, qsizetype destination)
{
    // Covers both -1 and an index past the list, so at() below is never called out of range.
    if (destination < 0 || destination >= summary.destinationPaths.size())
        return QStringLiteral("その他");
    return summary.destinationPaths.at(destination);
}

QList<RunItem> runItemsByDestination(const RunSummary &summary)
{
    // Destinations in the run's order; what concerns none of them last.
    QList<RunItem> items = summary.items;
    // By plain index -1 would come first; the largest value puts it last, so destinations 1, -1, 0
    // are sorted to 0, 1, -1.
    const auto rank = [](const RunItem &item) {
        return item.destination < 0 ? std::numeric_limits<qsizetype>::max() : item.destination;
    };
    // The sort has to be stable, as items of equal rank keep their order only then.
    std::stable_sort(items.begin(), items.end(),
                     [&](const RunItem &a, const RunItem &b) { return rank(a) < rank(b); });
    return items;
}

QStringList runItemColumns(const RunSummary &summary, const RunItem &item)
{
    return {runDestinationText(summary, item.destination),
            item.source,
            item.target,
            runItemKindText(item.kind),
            item.reason,
            QString::number(item.files)};
}

QString runTotalText(const RunSummary &summary)
{
    // One arg() call with three texts fills the markers in a single pass, so inserted text is
    // never searched for markers.
    QString text =
        QStringLiteral("コピーしたファイル %1 個（%2 バイト）、コピーしなかったファイル %3 個")
            .arg(platform::groupedNumber(summary.filesDone), platform::groupedNumber(summary.bytes),
                 platform::groupedNumber(summary.filesNotDone));
    if (summary.cancelled)
        text += QStringLiteral("、キャンセルしました");
    return text;
}

QString runReportText(const RunSummary &summary)
{
    const auto line = [](const QStringList &columns) -> QString {
        QStringList fields;
        for (const QString &column : columns)
            fields.append(runReportField(column));
        return fields.join(QLatin1Char('\t')) + QLatin1Char('\n');
    };
    QString text = line(runReportHeader());
    for (const RunItem &item : runItemsByDestination(summary))
        text += line(runItemColumns(summary, item));
    // The empty fields keep the words under the result column and the count under the last one.
    text += line({QStringLiteral("合計"), QString(), QString(), runTotalText(summary), QString(),
                  QString::number(summary.filesNotDone)});
    return text;
}
