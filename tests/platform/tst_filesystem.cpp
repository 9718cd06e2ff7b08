#include "platform/FileSystem.h"
#include "support/TestDir.h"

#include <QTest>

class TestFileSystem : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void existence_data();
    void existence();
    void forceDirectories();
    void forceDirectoriesBlockedByFile();
    void rootPaths();
};

void TestFileSystem::existence_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("isFile");
    QTest::addColumn<bool>("isFolder");
    QTest::newRow("file") << "報告.txt" << true << false;
    QTest::newRow("folder") << "フォルダ" << false << true;
    QTest::newRow("link to file") << "link-file" << true << false;
    QTest::newRow("link to folder") << "link-folder" << false << true;
    QTest::newRow("dangling link") << "dangling" << false << false;
    QTest::newRow("missing") << "missing" << false << false;
    QTest::newRow("empty path") << "" << false << false;
}

void TestFileSystem::existence()
{
    QFETCH(QString, entry);
    QFETCH(bool, isFile);
    QFETCH(bool, isFolder);
    TestDir dir;
    dir.file(QStringLiteral("報告.txt"), "x");
    dir.folder(QStringLiteral("フォルダ"));
    dir.symlink(QStringLiteral("link-file"), dir(QStringLiteral("報告.txt")));
    dir.symlink(QStringLiteral("link-folder"), dir(QStringLiteral("フォルダ")));
    dir.symlink(QStringLiteral("dangling"), dir(QStringLiteral("nowhere")));
    const QString path = entry.isEmpty() ? QString() : dir(entry);
    QCOMPARE(platform::fileExists(path), isFile);
    QCOMPARE(platform::directoryExists(path), isFolder);
}

void TestFileSystem::forceDirectories()
{
    TestDir dir;
    const QString deep = dir(QStringLiteral("a/データ/c"));
    QVERIFY(platform::forceDirectories(deep));
    QVERIFY(platform::directoryExists(deep));
    QVERIFY(platform::forceDirectories(deep)); // already there
    QVERIFY(platform::forceDirectories(dir(QStringLiteral("a/b/"))));
}

void TestFileSystem::forceDirectoriesBlockedByFile()
{
    TestDir dir;
    dir.file(QStringLiteral("plain"), "x");
    QVERIFY(!platform::forceDirectories(dir(QStringLiteral("plain/sub"))));
    QVERIFY(!platform::forceDirectories(QString()));
}

void TestFileSystem::rootPaths()
{
    QVERIFY(platform::isRootPath(QStringLiteral("/")));
    QVERIFY(!platform::isRootPath(QStringLiteral("/home")));
}

QTEST_GUILESS_MAIN(TestFileSystem)
#include "tst_filesystem.moc"
