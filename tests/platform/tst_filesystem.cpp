/*
 * Checks the path and folder functions of the platform layer: existence of files and folders,
 * creation of folder chains, splitting of paths and the time of the last write. The tests that
 * touch the disk build their entries in a TestDir and compare the answers with a table, while the
 * path tests work on text alone. Expectations differ between Windows and other systems where
 * roots, separators or links do.
 */
#include "platform/FileSystem.h"
#include "support/TestDir.h"

#include <QDateTime>
#include <QTest>

class TestFileSystem : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void existence_data();
    void existence();
    void forceDirectories_data();
    void forceDirectories();
    void rootPaths();
    void entryNames_data();
    void entryNames();
    void lastWriteTimeInLocalTime_data();
    void lastWriteTimeInLocalTime();
};

void TestFileSystem::existence_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("isFile");
    QTest::addColumn<bool>("isFolder");
    QTest::newRow("file") << "報告.txt" << true << false;
    QTest::newRow("folder") << "フォルダ" << false << true;
    // Both functions follow a link, so it counts as what it points to.
    QTest::newRow("link to file") << "link-file" << true << false;
    QTest::newRow("link to folder") << "link-folder" << false << true;
    // Neither a file nor a folder: there is no target that could give it a type.
    QTest::newRow("dangling link") << "dangling" << false << false;
    QTest::newRow("missing") << "missing" << false << false;
    QTest::newRow("empty path") << "" << false << false;
}

void TestFileSystem::existence()
{
    QFETCH(QString, entry);
    QFETCH(bool, isFile);
    QFETCH(bool, isFolder);
#ifdef Q_OS_WIN
    if (entry.startsWith(QLatin1String("link")) || entry == QLatin1String("dangling"))
        QSKIP("links of the kind made here are shell links on Windows");
#endif
    TestDir dir;
    dir.file(QStringLiteral("報告.txt"), "x");
    dir.folder(QStringLiteral("フォルダ"));
    dir.symlink(QStringLiteral("link-file"), dir(QStringLiteral("報告.txt")));
    dir.symlink(QStringLiteral("link-folder"), dir(QStringLiteral("フォルダ")));
    dir.symlink(QStringLiteral("dangling"), dir(QStringLiteral("nowhere")));
    // The empty row must reach the functions as an empty path, so it is not joined to the test
    // folder.
    const QString path = entry.isEmpty() ? QString() : dir(entry);
    QCOMPARE(platform::fileExists(path), isFile);
    QCOMPARE(platform::directoryExists(path), isFolder);
}

void TestFileSystem::forceDirectories_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<platform::ErrorKind>("kind");
    using platform::ErrorKind;
    QTest::newRow("new folder with parents") << "a/データ/c" << ErrorKind::None;
    // Success also when nothing had to be created, so callers need not test for the folder first.
    QTest::newRow("folder already there") << "既存/中" << ErrorKind::None;
    QTest::newRow("trailing separator") << "a/b/" << ErrorKind::None;
    // A file where a parent is needed gives NotFolder; a file in the place of the last part, as in
    // the next row, gives Exists.
    QTest::newRow("file on the way") << "plain/sub" << ErrorKind::NotFolder;
    QTest::newRow("file of that name") << "plain" << ErrorKind::Exists;
    QTest::newRow("empty path") << "" << ErrorKind::NotFound;
}

void TestFileSystem::forceDirectories()
{
    QFETCH(QString, entry);
    QFETCH(platform::ErrorKind, kind);
    TestDir dir;
    dir.file(QStringLiteral("plain"), "x");
    dir.folder(QStringLiteral("既存/中"));
    const QString path = entry.isEmpty() ? QString() : dir(entry);

    const platform::SystemResult result = platform::forceDirectories(path);

    QCOMPARE(result.kind, kind);
    QCOMPARE(result.ok(), kind == platform::ErrorKind::None);
    QCOMPARE(result.errorText.isEmpty(), result.ok());
    // After Exists or NotFolder the path must still not be a folder, and after success it must be
    // one, whether it was created or already there.
    QCOMPARE(platform::directoryExists(path), result.ok());
}

void TestFileSystem::rootPaths()
{
#ifdef Q_OS_WIN
    QVERIFY(platform::isRootPath(QStringLiteral("C:\\")));
    QVERIFY(!platform::isRootPath(QStringLiteral("C:\\home")));
    QCOMPARE(platform::parentFolder(QStringLiteral("C:\\home")), QStringLiteral("C:\\"));
#else
    QVERIFY(platform::isRootPath(QStringLiteral("/")));
    QVERIFY(!platform::isRootPath(QStringLiteral("/home")));
#endif
}

void TestFileSystem::entryNames_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("trimmed"); // withoutTrailingSeparators
    QTest::addColumn<QString>("name");    // entryName
    // Paths are written with / here and turned into the system's separators, so the same row
    // serves on each platform. The name holds no separator and needs no such change.
    const auto row = [](const char *label, const char *path, const char *trimmed,
                        const char *name) {
        QTest::newRow(label) << QDir::toNativeSeparators(QString::fromUtf8(path))
                             << QDir::toNativeSeparators(QString::fromUtf8(trimmed))
                             << QString::fromUtf8(name);
    };
    row("folder", "/S/sub", "/S/sub", "sub");
    row("separator at the end", "/S/sub/", "/S/sub", "sub");
    row("two separators at the end", "/S/フォルダ//", "/S/フォルダ", "フォルダ");
#ifdef Q_OS_WIN
    // The separator after a drive belongs to the root and stays. Without it "C:" would mean the
    // current folder on that drive.
    row("drive root", "C:/", "C:/", "");
    row("drive without a separator", "C:", "C:", "");
    row("folder on a drive, separator at the end", "D:/data/", "D:/data", "data");
    row("network share, separator at the end", "//server/share/", "//server/share", "share");
    // Added without the helper, which would turn the / into a backslash and lose the mix of
    // separators this row is about.
    QTest::newRow("other separator at the end")
        << QStringLiteral("D:\\data/") << QStringLiteral("D:\\data") << QStringLiteral("data");
#else
    row("root", "/", "/", "");
    // One separator has to remain, or the root would become an empty path; only the second is
    // dropped. The root has no name of its own.
    row("root with two separators", "//", "/", "");
#endif
}

void TestFileSystem::entryNames()
{
    QFETCH(QString, path);
    QFETCH(QString, trimmed);
    QFETCH(QString, name);
    QCOMPARE(platform::withoutTrailingSeparators(path), trimmed);
    QCOMPARE(platform::entryName(path), name);
}

void TestFileSystem::lastWriteTimeInLocalTime_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QDateTime>("utc");
    QTest::addColumn<QString>("local");
    // One time on each side of the summer time change. Berlin is two hours ahead of UTC in July,
    // 12:00:05 to 14:00:05, and one hour in January, 23:30 to 00:30 of the next day.
    const QDateTime summer(QDate(2024, 7, 1), QTime(12, 0, 5), Qt::UTC);
    const QDateTime winter(QDate(2024, 1, 15), QTime(23, 30), Qt::UTC);
    QTest::newRow("UTC") << QByteArray("UTC") << summer << QStringLiteral("2024-07-01 12:00:05");
    // Nine hours ahead of UTC, so 23:30 on the 15th is 08:30 on the 16th: the date has to move
    // along with the hour.
    QTest::newRow("Tokyo") << QByteArray("Asia/Tokyo") << winter
                           << QStringLiteral("2024-01-16 08:30:00");
    QTest::newRow("Berlin, summer")
        << QByteArray("Europe/Berlin") << summer << QStringLiteral("2024-07-01 14:00:05");
    QTest::newRow("Berlin, winter")
        << QByteArray("Europe/Berlin") << winter << QStringLiteral("2024-01-16 00:30:00");
}

void TestFileSystem::lastWriteTimeInLocalTime()
{
    // The time of the zone the program runs in, also after it changed.
    QFETCH(QByteArray, zone);
    QFETCH(QDateTime, utc);
    QFETCH(QString, local);
#ifdef Q_OS_WIN
    QSKIP("a Windows process takes its zone from the system's setting, not from TZ");
#endif
    TestDir dir;
    const QString path = dir.file(QStringLiteral("f.txt"), "x", utc);
    const QByteArray before = qgetenv("TZ");
    qputenv("TZ", zone);
    const QDateTime time = platform::lastWriteTime(path);
    // TZ is put back before the checks, because a failing QCOMPARE leaves the function at once and
    // later rows would run in the wrong zone. A null value means TZ was not set, which is not the
    // same as set but empty.
    if (before.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", before);
    QCOMPARE(time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), local);
    // The local text may differ from UTC, but the moment must be the one the file was given.
    QCOMPARE(time.toMSecsSinceEpoch(), utc.toMSecsSinceEpoch());
}

QTEST_GUILESS_MAIN(TestFileSystem)
#include "tst_filesystem.moc"
