// The shortcut files of the Send To folder: where it lies, what an entry
// holds, and how a shortcut is found again by its target.
#include "SendToHome.h"
#include "platform/ShellLinks.h"
#include "support/Privileges.h"
#include "support/Strings.h"
#include "support/TestDir.h"
#include "support/TestHome.h"

#include <QDirIterator>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#ifndef Q_OS_WIN
#include "platform/DesktopEntry_p.h"

#include <sys/stat.h>
#endif

using namespace platform;

class TestShortcuts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sendToFolder_data();
    void sendToFolder();
    void execLine();
    void hostilePaths_data();
    void hostilePaths();
    void findShortcut_data();
    void findShortcut();
    void sendIntoMissingFolderIsReported();
    void findSkipsWhatIsNoShortcut();
    void unreadableShortcutMatchesNothing();
    void deleteTakesTheFirstListed();
};

namespace {

#ifndef Q_OS_WIN
void writeAll(const QString &path, const QByteArray &content)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}
#endif

// The shortcut file named `name`, with the system's ending.
QString shortcut(const char *name)
{
    return str(name) + shortcutExtension();
}

} // namespace

// The Send To folder, shortcut files as desktop entries and their launch
// are Linux's; on Windows the system's Send To folder and shell links are
// tested by tst_winplatform and tst_sendto.
#define LINUX_SHORTCUTS_ONLY()                                                                     \
    QSKIP("the desktop entries of the Linux desktop; shell links: tst_winplatform")

void TestShortcuts::sendToFolder_data()
{
    QTest::addColumn<QString>("dataHome"); // "-": unset; "file": under a file
    QTest::addColumn<QString>("expected"); // relative to HOME; empty: none
    QTest::newRow("XDG_DATA_HOME") << str("data") << str("data/Thunar/sendto");
    QTest::newRow("unset") << str("-") << str(".local/share/Thunar/sendto");
    QTest::newRow("relative, ignored") << str("rel") << str(".local/share/Thunar/sendto");
    QTest::newRow("under a file") << str("file") << QString();
}

void TestShortcuts::sendToFolder()
{
#ifdef Q_OS_WIN
    LINUX_SHORTCUTS_ONLY();
#else
    QFETCH(QString, dataHome);
    QFETCH(QString, expected);
    TestHome home;
    SendToHome restore; // puts XDG_DATA_HOME back afterwards
    if (dataHome == QLatin1String("-"))
        qunsetenv("XDG_DATA_HOME");
    else if (dataHome == QLatin1String("rel"))
        qputenv("XDG_DATA_HOME", "relative/data");
    else if (dataHome == QLatin1String("file")) {
        writeAll(home.path() + QStringLiteral("/file"), "x");
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + QStringLiteral("/file")));
    } else
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + QLatin1Char('/') + dataHome));

    SystemResult error;
    const QString folder = platform::sendToFolder(&error);

    if (expected.isEmpty()) {
        QVERIFY(folder.isEmpty());
        QCOMPARE(error.kind, ErrorKind::NotFolder);
        return;
    }
    QCOMPARE(folder, home.path() + QLatin1Char('/') + expected);
    QVERIFY(error.ok());
    QVERIFY(QFileInfo(folder).isDir()); // made with its parents
#endif
}

// The folder goes into the command in double quotes with the characters the
// quoting reserves escaped, then through the string escapes; "%" doubled.
void TestShortcuts::execLine()
{
#ifdef Q_OS_WIN
    LINUX_SHORTCUTS_ONLY();
#else
    SendToHome home;
    const QString folder = platform::sendToFolder();
    const QString target = str("/a b/\"$x\"/100%/c\\d");
    QVERIFY(CreateShortcut(target, folder, str("x")));
    const QByteArray expected = "[Desktop Entry]\n"
                                "Type=Application\n"
                                "Version=1.0\n"
                                "Name=x\n"
                                "Icon=folder\n"
                                "Exec=cp -R --preserve=mode,timestamps --backup=numbered -t "
                                "\"/a b/\\\\\"\\\\$x\\\\\"/100%%/c\\\\\\\\d\" -- %F\n"
                                "Path=/a b/\"$x\"/100%/c\\\\d/\n";
    QCOMPARE(contentOf(home(shortcut("x"))), expected);
#endif
}

// Folder names that must neither change the command nor add keys: the entry
// is valid, names its folder exactly, and sends files there when launched.
void TestShortcuts::hostilePaths_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("spaces and quotes") << str("a b \"c\" 'd'");
    QTest::newRow("dollar, backtick, semicolon") << str("$HOME $(touch made) `touch made`; x");
    QTest::newRow("percent and field codes") << str("100% %F %%f");
    QTest::newRow("backslashes") << str("back\\slash\\\\ \\\" \\n");
    QTest::newRow("line break with a key") << str("line\nExec=touch made\n[Desktop Entry]");
    QTest::newRow("blanks at the ends") << str("  padded \t ");
    QTest::newRow("Japanese, ideographic space at the end") << str("控え　");
}

void TestShortcuts::hostilePaths()
{
#ifdef Q_OS_WIN
    LINUX_SHORTCUTS_ONLY();
#else
    QFETCH(QString, name);
    SendToHome home;
    TestDir dir;
    const QString target = dir.folder(name);
    const QString folder = platform::sendToFolder();
    // Named after the folder, as when several folders are added.
    QVERIFY(CreateShortcut(target, folder, name));
    const QString entry = home(name + str(".desktop"));

    QCOMPARE(GetShortcutTarget(entry), target);
    const QByteArray content = contentOf(entry);
    QCOMPARE(content.count('\n'), 7); // one line a key, nothing added
    QCOMPARE(desktop::entryValue(content, str("Name")), name);
    QCOMPARE(desktop::entryValue(content, str("Path")), target + QLatin1Char('/'));

    const QString validator = QStandardPaths::findExecutable(str("desktop-file-validate"));
    if (validator.isEmpty())
        QSKIP("desktop-file-validate is not installed (Debian package desktop-file-utils)");
    QProcess validate;
    validate.start(validator, {entry});
    QVERIFY(validate.waitForFinished());
    QCOMPARE(validate.readAllStandardOutput() + validate.readAllStandardError(), QByteArray());
    QCOMPARE(validate.exitCode(), 0);

    // Launched as the desktop launches it (GLib's reading of the entry):
    // the file arrives in the folder, a file of its name is kept as a backup,
    // and nothing else runs.
    const QString gio = QStandardPaths::findExecutable(str("gio"));
    if (gio.isEmpty())
        QSKIP("gio is not installed");
    TestDir sources;
    const QString sent = sources.file(str("送る.txt"), "new");
    dir.file(name + str("/送る.txt"), "old");
    QProcess launch;
    launch.setWorkingDirectory(sources.path());
    launch.start(gio, {str("launch"), entry, sent});
    QVERIFY(launch.waitForFinished());
    QCOMPARE(launch.exitCode(), 0);
    QTRY_COMPARE(contentOf(target + str("/送る.txt.~1~")), QByteArray("old"));
    QTRY_COMPARE(contentOf(target + str("/送る.txt")), QByteArray("new"));
    QCOMPARE(QDir(target).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 2);
    QVERIFY(!QFile::exists(sources(str("made"))));
#endif
}

void TestShortcuts::findShortcut_data()
{
    QTest::addColumn<QString>("written"); // the shortcut's target; "%" is a folder made here
    QTest::addColumn<QString>("sought");
    QTest::addColumn<bool>("found");
    QTest::newRow("same") << str("/data/Work") << str("/data/Work") << true;
    // Windows takes the letters A to Z and a to z as equal, and a folder by
    // its two names as the same folder.
#ifdef Q_OS_WIN
    const bool caseless = true;
#else
    const bool caseless = false;
#endif
    QTest::newRow("ASCII letter case") << str("/DATA/work") << str("/data/WORK") << caseless;
    QTest::newRow("trailing separator") << str("/data/Work/") << str("/data/Work") << false;
    QTest::newRow("other letter case") << str("/data/Ärger") << str("/data/ärger") << false;
    QTest::newRow("longer") << str("/data/Work2") << str("/data/Work") << false;
    QTest::newRow("two folders, letter case") << str("%/Docs") << str("%/docs") << caseless;
    QTest::newRow("one folder, trailing separator") << str("%/Docs/") << str("%/Docs") << true;
    QTest::newRow("one folder, through a link") << str("%/link") << str("%/Docs") << true;
}

void TestShortcuts::findShortcut()
{
    QFETCH(QString, written);
    QFETCH(QString, sought);
    QFETCH(bool, found);
#ifdef Q_OS_WIN
    if (!written.startsWith(QLatin1Char('%')))
        QSKIP("a POSIX path, no path on Windows");
    if (written.endsWith(QLatin1String("link")))
        QSKIP(FANFILE_NEEDS_SYMLINKS);
#endif
    SendToHome home;
    TestDir dir;
    dir.folder(str("Docs"));
    dir.folder(str("docs"));
    dir.symlink(str("link"), dir(str("Docs")));
    const QString folder = platform::sendToFolder();
    QVERIFY(CreateShortcut(written.replace(QLatin1Char('%'), dir.path()), folder, str("x")));
    QCOMPARE(FindShortcut(sought.replace(QLatin1Char('%'), dir.path()), folder),
             found ? home(shortcut("x")) : QString());
}

// A send into a folder that is gone fails before it starts, and the
// launcher (GLib, as the file manager uses it) reports it.
void TestShortcuts::sendIntoMissingFolderIsReported()
{
#ifdef Q_OS_WIN
    LINUX_SHORTCUTS_ONLY();
#else
    const QString gio = QStandardPaths::findExecutable(str("gio"));
    if (gio.isEmpty())
        QSKIP("gio is not installed");
    SendToHome home;
    TestDir dir;
    const QString target = dir.folder(str("外付け/控え"));
    QVERIFY(CreateShortcut(target, platform::sendToFolder(), QString()));
    QVERIFY(QDir(target).removeRecursively());
    const QString sent = dir.file(str("送る.txt"), "x");

    QProcess launch;
    launch.start(gio, {str("launch"), home(str("控えへのショートカット.desktop")), sent});
    QVERIFY(launch.waitForFinished());

    QVERIFY(launch.exitCode() != 0);
    QVERIFY(QString::fromUtf8(launch.readAllStandardError()).contains(target));
    QVERIFY(!QFileInfo::exists(target));
#endif
}

// Only files ending ".desktop" in the folder itself count; one that cannot
// be read as an entry matches nothing, and the search goes on.
void TestShortcuts::findSkipsWhatIsNoShortcut()
{
#ifdef Q_OS_WIN
    LINUX_SHORTCUTS_ONLY();
#else
    SendToHome home;
    const QString folder = platform::sendToFolder();
    const QString target = str("/data/Work");
    QVERIFY(CreateShortcut(target, folder, str("other ending")));
    QVERIFY(QFile::rename(home(str("other ending.desktop")), home(str("other ending.lnk"))));
    QDir(folder).mkpath(str("sub"));
    QVERIFY(CreateShortcut(target, home(str("sub")), str("in a subfolder")));
    QDir(folder).mkpath(str("folder.desktop"));
    writeAll(home(str("garbage.desktop")), QByteArray("\0\xff\xfe binary", 10));
    writeAll(home(str("broken quoting.desktop")),
             "[Desktop Entry]\nType=Application\nName=b\nExec=cp -t \"/data/Work -- %F\n");
    writeAll(home(str("other group.desktop")),
             "[Desktop Action x]\nExec=cp -t /data/Work -- %F\n[Desktop Entry]\nName=o\n");
    // Neither waited for nor read without end.
    QVERIFY(::mkfifo(QFile::encodeName(home(str("fifo.desktop"))).constData(), 0600) == 0);
    QVERIFY(QFile::link(str("/dev/zero"), home(str("zero.desktop"))));
    QCOMPARE(FindShortcut(target, folder), QString());

    // An entry made by hand is found by the folder its command names.
    writeAll(home(str("by hand.desktop")),
             "[Desktop Entry]\nType=Application\nName=h\nExec=cp -r %F /data/Work\n");
    QCOMPARE(FindShortcut(target, folder), home(str("by hand.desktop")));
#endif
}

void TestShortcuts::unreadableShortcutMatchesNothing()
{
#ifdef Q_OS_WIN
    QSKIP(FANFILE_NEEDS_MODES);
#endif
    if (permissionsIgnored())
        QSKIP("root ignores permissions");
    SendToHome home;
    const QString folder = platform::sendToFolder();
    QVERIFY(CreateShortcut(str("/data/Work"), folder, str("x")));
    QFile::setPermissions(home(shortcut("x")), QFile::WriteOwner);
    QCOMPARE(FindShortcut(str("/data/Work"), folder), QString());
    QVERIFY(!DeleteShortcut(str("/data/Work"), folder));
    QVERIFY(QFile::exists(home(shortcut("x"))));

    // A folder that cannot be listed says why.
    QFile::setPermissions(folder, QFile::WriteOwner | QFile::ExeOwner);
    SystemResult error;
    QCOMPARE(FindShortcut(str("/data/Work"), folder, &error), QString());
    QCOMPARE(error.kind, ErrorKind::AccessDenied);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Two shortcuts to one folder: each deletion takes the first the folder lists.
void TestShortcuts::deleteTakesTheFirstListed()
{
    SendToHome home;
#ifdef Q_OS_WIN
    TestDir dir;
    const QString work = dir.folder(str("Work"));
#else
    const QString work = str("/data/Work");
#endif
    const QString folder = platform::sendToFolder();
    QVERIFY(CreateShortcut(work, folder, str("一")));
    QVERIFY(CreateShortcut(work, folder, str("二")));
    const QStringList listed = home.listed();
    QCOMPARE(listed.size(), 2);

    QVERIFY(DeleteShortcut(work, folder));
    QCOMPARE(home.names(), QStringList{listed.at(1)});
    QVERIFY(DeleteShortcut(work, folder));
    QVERIFY(home.names().isEmpty());
    QVERIFY(!DeleteShortcut(work, folder));
}

QTEST_GUILESS_MAIN(TestShortcuts)
#include "tst_shortcuts.moc"
