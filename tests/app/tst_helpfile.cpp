// Help finds ReadMe.txt beside the program file, and in an installed
// program's data folder when none lies beside it.
#include "app/HelpFile.h"
#include "support/Strings.h"
#include "support/TestDir.h"

#include <QDir>
#include <QTest>

class TestHelpFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void helpFile_data();
    void helpFile();
};

void TestHelpFile::helpFile_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("opened");
    QTest::newRow("build folder") << QStringList{str("bin/ReadMe.txt")} << str("bin/ReadMe.txt");
    // Windows installs ReadMe.txt beside the program only.
#ifdef Q_OS_WIN
    QTest::newRow("installed") << QStringList{str("share/fanfile/ReadMe.txt")}
                               << str("bin/ReadMe.txt");
#else
    QTest::newRow("installed") << QStringList{str("share/fanfile/ReadMe.txt")}
                               << str("share/fanfile/ReadMe.txt");
#endif
    QTest::newRow("beside wins") << QStringList{str("bin/ReadMe.txt"),
                                                str("share/fanfile/ReadMe.txt")}
                                 << str("bin/ReadMe.txt");
    // Neither: the path beside the program, whose absence the desktop reports.
    QTest::newRow("none") << QStringList{} << str("bin/ReadMe.txt");
}

void TestHelpFile::helpFile()
{
    QFETCH(QStringList, files);
    QFETCH(QString, opened);
    TestDir dir;
    dir.folder(str("bin"));
    for (const QString &file : files)
        dir.file(file, "help");
    // Either separator names the file on Windows.
    QCOMPARE(QDir::fromNativeSeparators(helpFilePath(dir(str("bin")))),
             QDir::fromNativeSeparators(dir(opened)));
}

QTEST_GUILESS_MAIN(TestHelpFile)
#include "tst_helpfile.moc"
