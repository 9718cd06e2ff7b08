/*
 * Checks how numbered names are formed and how a copy picks one. The candidate test calls
 * numberedCandidate() directly with a name and a number, while the choice test runs
 * CopyJob::CopyOneFile() in Numbered mode against a real folder, with a scripted host in place of
 * a window. The resulting folder listing then shows which name was taken.
 */
#include "ScriptedCopyHost.h"
#include "copy/CopyJob.h"
#include "copy/NumberedName.h"
#include "support/Strings.h"
#include "support/TestDir.h"

#include <QDir>
#include <QTest>

class TestNumberedName : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void candidate_data();
    void candidate();
    void choice_data();
    void choice();
};

void TestNumberedName::candidate_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<quint64>("n");
    QTest::addColumn<QString>("expected");
    const auto row = [](const char *name, const char *target, quint64 n, const char *expected) {
        QTest::newRow(name) << str(target) << n << str(expected);
    };
    // Number 0 stands for the unchanged name; numbers from 1 on are put in parentheses before the
    // last dot.
    row("the name itself", "report.txt", 0, "report.txt");
    row("extension", "report.txt", 1, "report(1).txt");
    row("second", "report.txt", 2, "report(2).txt");
    row("two dots: the last splits", "archive.tar.gz", 1, "archive.tar(1).gz");
    row("no extension", "README", 1, "README(1)");
    // The last dot is also the first character, so nothing stands before it and the number comes
    // first.
    row("leading dot only", ".profile", 1, "(1).profile");
    row("inner dots", "a.b.c", 1, "a.b(1).c");
    row("many", "README", 12, "README(12)");
    row("japanese", "旅行.jpeg", 3, "旅行(3).jpeg");
}

void TestNumberedName::candidate()
{
    QFETCH(QString, target);
    QFETCH(quint64, n);
    QFETCH(QString, expected);
    QCOMPARE(numberedCandidate(platform::NativeName::fromText(target), n).text(), expected);
}

void TestNumberedName::choice_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QString>("expected");
    QTest::newRow("free name") << QStringList() << QStringList() << str("memo.txt");
    QTest::newRow("taken") << strings({"memo.txt"}) << QStringList() << str("memo(1).txt");
    // memo.txt and memo(1).txt exist, so 2 is the first free number; the file with 3 plays no
    // part.
    QTest::newRow("first gap") << strings({"memo.txt", "memo(1).txt", "memo(3).txt"})
                               << QStringList() << str("memo(2).txt");
    // A folder does not take a name: the copy onto it fails.
    QTest::newRow("a folder is no file")
        << strings({"memo.txt"}) << strings({"memo(1).txt"}) << QString();
    QTest::newRow("a folder of the name itself")
        << QStringList() << strings({"memo.txt"}) << QString();
}

void TestNumberedName::choice()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, folders);
    QFETCH(QString, expected);
    TestDir dir;
    // Made explicitly, so that the destination exists even in rows without files or folders.
    dir.folder(QStringLiteral("dst"));
    for (const QString &f : files)
        dir.file(QStringLiteral("dst/") + f, "x");
    for (const QString &f : folders)
        dir.folder(QStringLiteral("dst/") + f);
    const QString source = dir.file(QStringLiteral("src/memo.txt"), "new");
    CopyPlan plan;
    plan.mode = OverwriteMode::Numbered;
    ScriptedCopyHost host;
    const bool copied =
        CopyJob(plan, host).CopyOneFile(source, dir(QStringLiteral("dst/memo.txt")));
    QCOMPARE(copied, !expected.isEmpty());
    // A failed copy reports exactly one message, a successful one none.
    QCOMPARE(host.messages.size(), expected.isEmpty() ? 1 : 0);
    // Whatever was there before has to remain, plus the new name if one is expected. Sorting
    // matches the order of the listing.
    QStringList after = files + folders;
    if (!expected.isEmpty())
        after << expected;
    after.sort();
    QCOMPARE(QDir(dir(QStringLiteral("dst")))
                 .entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name),
             after);
}

QTEST_GUILESS_MAIN(TestNumberedName)
#include "tst_numberedname.moc"
