#include "copy/NumberedName.h"
#include "support/Strings.h"
#include "support/TestDir.h"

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
    row("extension", "/d/report.txt", 1, "/d/report(1).txt");
    row("second", "/d/report.txt", 2, "/d/report(2).txt");
    row("two dots: the last splits", "/d/archive.tar.gz", 1, "/d/archive.tar(1).gz");
    row("no extension", "/d/README", 1, "/d/README(1)");
    row("leading dot only", "/d/.profile", 1, "/d/(1).profile");
    row("inner dots", "/d/a.b.c", 1, "/d/a.b(1).c");
    row("dot in the folder only", "/d.old/README", 12, "/d.old/README(12)");
    row("japanese", "/写真/旅行.jpeg", 3, "/写真/旅行(3).jpeg");
}

void TestNumberedName::candidate()
{
    QFETCH(QString, target);
    QFETCH(quint64, n);
    QFETCH(QString, expected);
    QCOMPARE(numberedCandidate(target, n), expected);
}

void TestNumberedName::choice_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QString>("expected");
    QTest::newRow("free name") << QStringList() << QStringList() << str("memo.txt");
    QTest::newRow("taken") << strings({"memo.txt"}) << QStringList() << str("memo(1).txt");
    QTest::newRow("first gap") << strings({"memo.txt", "memo(1).txt", "memo(3).txt"})
                               << QStringList() << str("memo(2).txt");
    QTest::newRow("a folder is no file")
        << strings({"memo.txt"}) << strings({"memo(1).txt"}) << str("memo(1).txt");
    QTest::newRow("a folder of the name itself")
        << QStringList() << strings({"memo.txt"}) << str("memo.txt");
}

void TestNumberedName::choice()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, folders);
    QFETCH(QString, expected);
    TestDir dir;
    for (const QString &f : files)
        dir.file(f, "x");
    for (const QString &f : folders)
        dir.folder(f);
    QCOMPARE(numberedTargetName(dir(QStringLiteral("memo.txt"))), dir(expected));
}

QTEST_GUILESS_MAIN(TestNumberedName)
#include "tst_numberedname.moc"
