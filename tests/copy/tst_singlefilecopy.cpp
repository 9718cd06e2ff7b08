/*
 * Runs CopyOneFile on real files in temporary folders and compares its return value, the
 * destination tree, the overwrite mode left behind, the messages shown and the progress labels. Qt
 * Test pairs each slot with the one of the same name ending in _data and runs it once per row of
 * that table, with a new fixture and folder each time. An answer has to be queued before the copy
 * starts, because the question is met inside the call. The Japanese texts are spelled out here, so
 * a change of wording in the program fails these tests.
 */
#include "CopyFixture.h"
#include "support/Privileges.h"
#include "support/Strings.h"
#include "support/TestDir.h"
#include "support/TestMain.h"

using Button = Messages::Button;

// CopyOneFile under the three overwrite modes, its question, its failure
// message and its progress labels.
class TestSingleFileCopy : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void modes_data();
    void modes();
    void failures_data();
    void failures();
    void progressLabel_data();
    void progressLabel();
};

namespace {

// Takes the folder and the bare file name apart, since the message quotes each on its own.
QString question(const QString &folder, const QString &name)
{
    return Messages::quoted(folder) + str("にはすでに") + Messages::quoted(name) +
           str("がありますが、上書きしますか?\n[キャンセル]を選ぶと今後はすべて上書きします。");
}

// Names the source by its full path but the target only by its folder.
QString failure(const QString &source, const QString &folder)
{
    return Messages::quoted(source) + str("を\n") + Messages::quoted(folder) +
           str("にコピーできませんでした。");
}

} // namespace

void TestSingleFileCopy::modes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("present");
    // NoButton means that no question is expected: modes() then queues nothing and requires an
    // empty message list.
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("copied");
    QTest::addColumn<QStringList>("expected"); // the destination afterwards
    QTest::addColumn<int>("modeAfter");
    // A test row checks each value's type against its column at run time, so the button has to be
    // streamed as int.
    const auto row = [](const char *name, int mode, bool present, Button answer, bool copied,
                        QStringList expected, int modeAfter) {
        QTest::newRow(name) << mode << present << int(answer) << copied << expected << modeAfter;
    };
    const Button none = QMessageBox::NoButton;
    const QStringList fresh = strings({"報告.txt = new"});
    row("absent, ask", 0, false, none, true, fresh, 0);
    row("absent, overwrite", 1, false, none, true, fresh, 1);
    row("absent, numbered", 2, false, none, true, fresh, 2);
    row("present, overwrite", 1, true, none, true, fresh, 1);
    // The old file stays and the copy takes the next free name. The lists are compared in order,
    // and "(" sorts before ".", so the numbered name comes first.
    row("present, numbered", 2, true, none, true, strings({"報告(1).txt = new", "報告.txt = old"}),
        2);
    row("present, ask, Yes", 0, true, QMessageBox::Yes, true, fresh, 0);
    row("present, ask, No", 0, true, QMessageBox::No, false, strings({"報告.txt = old"}), 0);
    // For a single file this ends like No: the target stays and the mode is still 0.
    row("present, ask, No to All", 0, true, QMessageBox::NoToAll, false,
        strings({"報告.txt = old"}), 0);
    // Cancel overwrites this file and every later one without asking.
    row("present, ask, Cancel", 0, true, QMessageBox::Cancel, true, fresh, 1);
}

void TestSingleFileCopy::modes()
{
    QFETCH(int, mode);
    QFETCH(bool, present);
    QFETCH(int, answer);
    QFETCH(bool, copied);
    QFETCH(QStringList, expected);
    QFETCH(int, modeAfter);
    CopyFixture f;
    TestDir dir;
    // The contents "new" and "old" tell afterwards which file stands at the target.
    const QString source = dir.file(str("src/報告.txt"), "new");
    const QString folder = dir.folder(QStringLiteral("dst"));
    if (present)
        dir.file(str("dst/報告.txt"), "old");
    f.setMode(mode);
    if (answer != QMessageBox::NoButton)
        f.messages.buttonAnswers.enqueue(Button(answer));

    QCOMPARE(f.form.CopyOneFile(source, folder + str("/報告.txt")), copied);
    QCOMPARE(treeOf(folder), expected);
    QCOMPARE(f.mode(), modeAfter);
    // The label holds the bare name even where the answer was No and nothing was copied.
    QCOMPARE(f.progress->LblFileName->text(), str("報告.txt"));
    if (answer == QMessageBox::NoButton) {
        QVERIFY(f.messages.entries.isEmpty());
        return;
    }
    // Exactly one entry: the question is not repeated, and neither a refusal nor a successful
    // overwrite adds a message.
    QCOMPARE(f.messages.entries.size(), 1);
    const ScriptedMessages::Entry &box = f.messages.entries.first();
    QCOMPARE(box.kind, ScriptedMessages::Kind::SystemBox);
    QCOMPARE(box.text, question(folder, str("報告.txt")));
    QCOMPARE(box.icon, QMessageBox::Question);
    QCOMPARE(box.buttons,
             QMessageBox::Yes | QMessageBox::No | QMessageBox::NoToAll | QMessageBox::Cancel);
    QCOMPARE(box.defaultButton, QMessageBox::Yes);
    // Esc and the close button keep the target.
    QCOMPARE(box.escapeButton, QMessageBox::No);
    QCOMPARE(box.owner, &f.form);
    // The second attempt reports no progress.
    QCOMPARE(f.progress->LblProgress->text(), str("0/0 バイト"));
}

void TestSingleFileCopy::failures_data()
{
    QTest::addColumn<int>("mode");
    // 0 is NoButton, so failures() queues no answer for it.
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("case_");
    QTest::addColumn<int>("modeAfter");
    QTest::addColumn<bool>("asks");
    // Mode -1 stands for no radio button checked, and the form has to report -1 again afterwards.
    QTest::newRow("no option chosen") << -1 << 0 << "plain" << -1 << false;
    QTest::newRow("missing folder, overwrite") << 1 << 0 << "missing" << 1 << false;
    QTest::newRow("missing folder, numbered") << 2 << 0 << "missing" << 2 << false;
    // Only a target that is there brings the question.
    QTest::newRow("missing folder, ask") << 0 << 0 << "missing" << 0 << false;
    // The switch to mode 1 made by Cancel remains although this copy then fails.
    QTest::newRow("read-only target, ask, Cancel")
        << 0 << int(QMessageBox::Cancel) << "readonly" << 1 << true;
    QTest::newRow("read-only target, overwrite") << 1 << 0 << "readonly" << 1 << false;
}

void TestSingleFileCopy::failures()
{
    QFETCH(int, mode);
    QFETCH(int, answer);
    QFETCH(QString, case_);
    QFETCH(int, modeAfter);
    QFETCH(bool, asks);
    // Where permissions are ignored the overwrite would succeed, and the expected failure would
    // not come.
    if (case_ == QLatin1String("readonly") && permissionsIgnored())
        QSKIP("root ignores permissions");
    CopyFixture f;
    TestDir dir;
    const QString source = dir.file(QStringLiteral("src/a.txt"), "new");
    QString folder = dir.folder(QStringLiteral("dst"));
    // This path is only named, never created, so the copy has no folder to write into.
    if (case_ == QLatin1String("missing"))
        folder = dir(QStringLiteral("gone"));
    if (case_ == QLatin1String("readonly"))
        // Read-only: the mode bits here, the attribute on Windows.
        QFile::setPermissions(dir.file(QStringLiteral("dst/a.txt"), "old"),
                              QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                  QFileDevice::ReadOther);
    if (mode >= 0) {
        f.setMode(mode);
    } else {
        for (QRadioButton *b : f.ui->RadioGroupOverWrite->findChildren<QRadioButton *>()) {
            // A checked radio button that is auto-exclusive cannot be unchecked by itself, so this
            // has to go before setChecked(false).
            b->setAutoExclusive(false);
            b->setChecked(false);
        }
    }
    if (answer)
        f.messages.buttonAnswers.enqueue(Button(answer));

    QVERIFY(!f.form.CopyOneFile(source, folder + QStringLiteral("/a.txt")));
    // Messages are compared in the order shown: the question first, if there is one, then the
    // failure.
    QStringList expected;
    if (asks)
        expected << question(folder, QStringLiteral("a.txt"));
    expected << failure(source, folder);
    QCOMPARE(f.messages.texts(), expected);
    // The question is a system box and is not counted among the plain texts, so the failure stands
    // alone here.
    QCOMPARE(f.messages.plainTexts(), QStringList{failure(source, folder)});
    QCOMPARE(f.mode(), modeAfter);
    // A failed overwrite must leave the old bytes whole, and a copy without a mode must leave no
    // file behind.
    if (case_ == QLatin1String("readonly"))
        QCOMPARE(contentOf(folder + QStringLiteral("/a.txt")), QByteArray("old"));
    else if (case_ == QLatin1String("plain"))
        QCOMPARE(treeOf(folder), QStringList());
}

void TestSingleFileCopy::progressLabel_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("expected");
    // A null QString compares equal to an empty one, so this row expects a label without text.
    QTest::newRow("empty file: no byte count") << qint64(0) << QString();
    QTest::newRow("small") << qint64(999) << str("999 / 999 バイト");
    QTest::newRow("thousands") << qint64(5'242'880) << str("5,242,880 / 5,242,880 バイト");
}

void TestSingleFileCopy::progressLabel()
{
    QFETCH(qint64, size);
    QFETCH(QString, expected);
    CopyFixture f;
    TestDir dir;
    const QString source = dir.file(QStringLiteral("src/data.bin"), QByteArray(size, 'x'));
    const QString folder = dir.folder(QStringLiteral("dst"));
    QVERIFY(f.form.CopyOneFile(source, folder + QStringLiteral("/data.bin")));
    // Read after the copy has returned, so the bytes done equal the total, as in "999 / 999".
    QCOMPARE(f.progress->LblProgress->text(), expected);
    QCOMPARE(QFileInfo(folder + QStringLiteral("/data.bin")).size(), size);
}

FANFILE_TEST_MAIN(TestSingleFileCopy)
#include "tst_singlefilecopy.moc"
