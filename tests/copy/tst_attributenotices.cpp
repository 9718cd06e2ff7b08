// The destinations that refused the attributes of the copies: one message
// for each, in the plan's order, with the first reason it gave and the
// number of files copied without their attributes.
#include "copy/AttributeNotices.h"
#include "copy/CopyTexts.h"
#include "support/Strings.h"

#include <QTest>

class TestAttributeNotices : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void messages_data();
    void messages();
    void texts();
};

void TestAttributeNotices::messages_data()
{
    // Notes as "destination reason"; messages as "destination reason files".
    QTest::addColumn<QStringList>("notes");
    QTest::addColumn<bool>("move");
    QTest::addColumn<QStringList>("expected");
    using List = std::initializer_list<const char *>;
    const auto row = [](const char *name, List notes, bool move, List expected) {
        QTest::newRow(name) << strings(notes) << move << strings(expected);
    };
    row("none", {}, false, {});
    row("once for many files", {"1 refused", "1 refused", "1 refused"}, false, {"1 refused 3"});
    row("the first reason kept", {"0 refused", "0 other"}, false, {"0 refused 2"});
    row("in the plan's order, not the order noted", {"2 b", "0 a", "2 b"}, false,
        {"0 a 1", "2 b 2"});
    row("a move", {"1 refused", "1 refused"}, true, {"1 refused 2"});
    row("a destination outside the plan is not told", {"5 refused", "-1 refused"}, false, {});
}

void TestAttributeNotices::messages()
{
    QFETCH(QStringList, notes);
    QFETCH(bool, move);
    QFETCH(QStringList, expected);
    const QStringList destinations = strings({"E:\\d0", "F:\\d1", "G:\\d2"});
    AttributeNotices notices;
    for (const QString &note : std::as_const(notes)) {
        const QStringList f = note.split(QLatin1Char(' '));
        platform::SystemResult why;
        why.code = 31;
        why.kind = platform::ErrorKind::Other;
        why.errorText = f.at(1);
        notices.note(f.at(0).toInt(), why);
    }
    QCOMPARE(notices.empty(), notes.isEmpty());
    QStringList texts;
    for (const QString &spec : std::as_const(expected)) {
        const QStringList f = spec.split(QLatin1Char(' '));
        texts << CopyTexts::attributesNotSet(destinations.at(f.at(0).toInt()), f.at(1),
                                             f.at(2).toLongLong(), move);
    }
    QCOMPARE(notices.messages(destinations, move), texts);
}

// The words themselves: the copy goes on without the attributes; a move
// says that its sources stay.
void TestAttributeNotices::texts()
{
    QCOMPARE(CopyTexts::attributesNotSet(str("E:\\写真"), str("理由"), 4, false),
             str("\"E:\\写真\"ではファイルの属性(読み取り専用、隠しファイルなど)を設定できない"
                 "ため、属性なしでコピーしました。\n理由\n属性なしでコピーしたファイル: 4 個"));
    QCOMPARE(CopyTexts::attributesNotSet(str("E:\\写真"), str("理由"), 1, true),
             str("\"E:\\写真\"ではファイルの属性(読み取り専用、隠しファイルなど)を設定できない"
                 "ため、属性なしでコピーし、移動元は削除せずに残しました。\n理由\n"
                 "属性なしでコピーしたファイル: 1 個"));
}

QTEST_GUILESS_MAIN(TestAttributeNotices)
#include "tst_attributenotices.moc"
