/*
 * Checks, without a window, how one copy operation is stored in an INI file and how Config.ini
 * keeps the list of such files. The tests put known bytes or values on disk, let OperationFile or
 * OperationList read or change them, and compare the returned values and often the exact bytes
 * left behind. Config.ini is the shared state: several OperationList objects opened on one path
 * stand for two windows or for successive starts. A list must be loaded before it shows entries
 * recorded earlier, while its changes reach the disk at once.
 */
#include "operations/OperationFile.h"
#include "operations/OperationList.h"
#include "platform/IniFile.h"
#include "platform/PlatformError.h"
#include "support/Strings.h"
#include "support/TestDir.h"

#include <QFile>
#include <QLockFile>
#include <QTest>

using platform::IniFile;

// Qt Test calls a slot ending in _data before its namesake to fill the rows, so the two names must
// change together. Tests that touch files make their own TestDir and leave nothing for the next
// one to depend on.
class TestOperationFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void savePath_data();
    void savePath();
    void writeThenRead();
    void savingFewerSourcesKeepsLaterKeys();
    void readList_data();
    void readList();
    void overWriteMode_data();
    void overWriteMode();
    void olderLayout_data();
    void olderLayout();
    void pathsStayAsWritten();

    void operationList_data();
    void operationList();
    void recordingAndRemoving();
    void removingWithFiles();
    void twoWindowsShareTheList();
    void unreachableFolderIsKept();
    void unmarkedUtf8KeptOverTwoStarts();
};

void TestOperationFile::savePath_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("saved");
    // The chosen path also serves as the row's name, so a failure shows which path it was.
    const auto row = [](const char *chosen, const char *saved) {
        QTest::newRow(chosen) << str(chosen) << str(saved);
    };
    // The last extension gives way to ".ini" in lower case: "backup.txt" and "backup.INI" both
    // become "backup.ini", while "my.set.ini" keeps its inner dot.
    row("/d/backup", "/d/backup.ini");
    row("/d/backup.txt", "/d/backup.ini");
    row("/d/backup.INI", "/d/backup.ini");
    row("/d/backup.ini", "/d/backup.ini");
    row("/d/my.set.ini", "/d/my.set.ini");
    // A final dot counts as an empty extension; appending instead would give "backup..ini".
    row("/d/backup.", "/d/backup.ini");
    // A dot in a folder's name starts no extension. Cutting at the last dot of the whole path
    // would turn this into "/d.ini".
    row("/d.x/backup", "/d.x/backup.ini");
    // The backslash ends the folder part as well, so the dot in "a.b" is left alone.
    row("/d/a.b\\backup", "/d/a.b\\backup.ini");
    row("/d/設定", "/d/設定.ini");
}

void TestOperationFile::savePath()
{
    QFETCH(QString, chosen);
    QFETCH(QString, saved);
    QCOMPARE(OperationFile::savePath(chosen), saved);
}

void TestOperationFile::writeThenRead()
{
    TestDir dir;
    // Calling `dir(name)` only forms a path inside the folder; `dir.file()` also makes the file.
    // Here the write itself has to create it.
    const QString path = dir(QStringLiteral("op.ini"));
    Operation written;
    // Two sources against three destinations, so that a count or a section taken for the other
    // would show. The names hold a space and Japanese characters to exercise the encoding.
    written.CopyFiles = strings({"/src/書類", "/src/a b.txt"});
    written.PasteFoldas = strings({"/dst/一", "/dst/二", "/dst/三"});
    written.CopySelectedFiles = true;
    written.OverWriteMode = 2;
    written.PasteSelectedFoldas = false;
    written.ShowExplorer = true;
    IniFile ini(path);

    OperationFile::write(ini, written);

    // Written in the locale's encoding, with the system's line breaks.
    QCOMPARE(QString::fromLocal8Bit(contentOf(path)),
             systemLines(str("[CopyFiles]\nCount=2\n0=/src/書類\n"
                             "1=/src/a b.txt\n"
                             "[PasteFoldas]\nCount=3\n0=/dst/一\n"
                             "1=/dst/二\n2=/dst/三\n"
                             "[CopySelectedFiles]\nValue=1\n"
                             "[OverWrite]\nMode=2\n"
                             "[PasteSelectedFoldas]\nValue=0\n"
                             "[ShowExplorer]\nValue=1\n")));
    // Only the path is handed over, so the values have to come back from the disk and not from
    // `written`.
    const Operation read = OperationFile::read(path);
    QCOMPARE(read.CopyFiles, written.CopyFiles);
    QCOMPARE(read.PasteFoldas, written.PasteFoldas);
    QCOMPARE(read.CopySelectedFiles, true);
    QCOMPARE(read.OverWriteMode, 2);
    QCOMPARE(read.PasteSelectedFoldas, false);
    QCOMPARE(read.ShowExplorer, true);
}

// Writing sets Count and the keys below it but removes no higher keys. After five sources and then
// three, keys 3 and 4 still hold "/d" and "/e", and Count=3 is what keeps a reader from taking
// them for sources.
void TestOperationFile::savingFewerSourcesKeepsLaterKeys()
{
    TestDir dir;
    const QString path = dir(QStringLiteral("op.ini"));
    Operation five;
    five.CopyFiles = strings({"/a", "/b", "/c", "/d", "/e"});
    five.PasteFoldas = strings({"/x"});
    {
        // The inner block ends the first IniFile before another is opened on the same path.
        IniFile ini(path);
        OperationFile::write(ini, five);
    }
    Operation three = five;
    three.CopyFiles = strings({"/1", "/2", "/3"});

    IniFile ini(path);
    OperationFile::write(ini, three);

    // A fresh IniFile looks at the saved file rather than at anything `ini` may hold in memory.
    IniFile after(path);
    QCOMPARE(after.readInteger(OperationFile::CopyFiles, OperationFile::Count, 0), 3);
    QCOMPARE(after.readString(OperationFile::CopyFiles, QStringLiteral("3")), str("/d"));
    QCOMPARE(after.readString(OperationFile::CopyFiles, QStringLiteral("4")), str("/e"));
    QCOMPARE(OperationFile::read(path).CopyFiles, three.CopyFiles);
}

void TestOperationFile::readList_data()
{
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QStringList>("items");
    // Count decides the length, and a key that is not there gives an empty string, so later
    // entries keep their positions.
    QTest::newRow("missing second entry") << QByteArray("Count=2\n0=/a\n") << strings({"/a", ""});
    QTest::newRow("zero") << QByteArray("Count=0\n0=/a\n") << QStringList();
    // A negative count and one that is no number both behave like 0, even though key 0 exists.
    QTest::newRow("negative") << QByteArray("Count=-5\n0=/a\n") << QStringList();
    QTest::newRow("text") << QByteArray("Count=many\n0=/a\n") << QStringList();
    // "0x2" is read as 2, so "/c" under key 2 lies beyond the count and is left out.
    QTest::newRow("hexadecimal") << QByteArray("Count=0x2\n0=/a\n1=/b\n2=/c\n")
                                 << strings({"/a", "/b"});
    // Trusting this count would ask for more than two billion strings. The expected list has
    // three: the two entries there and one empty string after them.
    QTest::newRow("huge count, bounded by the keys")
        << QByteArray("Count=2147483647\n0=/a\n1=/b\n") << strings({"/a", "/b", ""});
    // The bound is not the number of keys: a single key, 2, still gives three entries with "/c" in
    // the third place.
    QTest::newRow("only the last entry there")
        << QByteArray("Count=3\n2=/c\n") << strings({"", "", "/c"});
    // Key 5 is outside positions 0 to 3, and "02" is not the key "2", so position 2 stays empty.
    QTest::newRow("keys beyond the count or spelt otherwise")
        << QByteArray("Count=4\n0=/a\n5=/f\n02=/b\n") << strings({"/a", "", "", ""});
    QTest::newRow("no section") << QByteArray() << QStringList();
}

void TestOperationFile::readList()
{
    QFETCH(QByteArray, section);
    QFETCH(QStringList, items);
    TestDir dir;
    // The row without a section writes no [CopyFiles] header either, so the section itself is
    // missing and not merely empty.
    const QString path = dir.file(QStringLiteral("op.ini"),
                                  section.isEmpty() ? QByteArray() : "[CopyFiles]\n" + section);
    IniFile ini(path);
    QCOMPARE(OperationFile::readList(ini, OperationFile::CopyFiles), items);
}

void TestOperationFile::overWriteMode_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("mode");
    // The mode is held within -1 to 2: 5 comes down to 2 and -3 goes up to -1, while -1 itself is
    // a valid value.
    QTest::newRow("5") << QByteArray("[OverWrite]\nMode=5\n") << 2;
    QTest::newRow("-3") << QByteArray("[OverWrite]\nMode=-3\n") << -1;
    QTest::newRow("-1") << QByteArray("[OverWrite]\nMode=-1\n") << -1;
    // Section and key names are found whatever their case.
    QTest::newRow("1") << QByteArray("[overwrite]\nmode=1\n") << 1;
    // Without the key the mode is 0, not -1.
    QTest::newRow("missing") << QByteArray() << 0;
}

void TestOperationFile::overWriteMode()
{
    QFETCH(QByteArray, content);
    QFETCH(int, mode);
    TestDir dir;
    IniFile ini(dir.file(QStringLiteral("op.ini"), content));
    QCOMPARE(OperationFile::readOverWriteMode(ini), mode);
}

void TestOperationFile::olderLayout_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("mode");
    QTest::newRow("value=1") << QByteArray("value=1") << 1;
    QTest::newRow("value=0") << QByteArray("value=0") << 0;
    // The older "value" key works as a switch: 2 becomes mode 1, where a plain copy of the number
    // would have given mode 2.
    QTest::newRow("VALUE=2") << QByteArray("VALUE=2") << 1;
}

void TestOperationFile::olderLayout()
{
    QFETCH(QByteArray, value);
    QFETCH(int, mode);
    TestDir dir;
    const QString path = dir.file(QStringLiteral("old.ini"),
                                  "[OverWrite]\n" + value + "\n[ShowExplorer]\nValue=1\n");
    QCOMPARE(OperationFile::read(path).OverWriteMode, mode); // reading alone changes nothing
    IniFile ini(path);

    // The result tells whether the file was changed: true for the first call, false once Mode has
    // replaced the old key, so calling it again does no harm.
    QVERIFY(OperationFile::convertOlderOverWrite(ini));

    // Compared without systemLines(): the file came with bare line feeds and keeps them, as does
    // the section that follows.
    QCOMPARE(contentOf(path),
             "[OverWrite]\nMode=" + QByteArray::number(mode) + "\n[ShowExplorer]\nValue=1\n");
    QVERIFY(!OperationFile::convertOlderOverWrite(ini));
}

// Reading neither trims a final slash nor joins two spellings of one folder, so both entries come
// back in order.
void TestOperationFile::pathsStayAsWritten()
{
    TestDir dir;
    const QString path =
        dir.file(QStringLiteral("op.ini"), "[PasteFoldas]\nCount=2\n0=/x/a/\n1=/x/a\n");
    QCOMPARE(OperationFile::read(path).PasteFoldas, strings({"/x/a/", "/x/a"}));
}

// Config.ini as found at start, the files that exist, and what is left.
void TestOperationFile::operationList_data()
{
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<QStringList>("existing"); // operation files made
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QByteArray>("after"); // with %1 for the folder

    // Dropping entries renumbers the rest: c.ini moves from FileName2 to FileName1, and the keys
    // from 2 on are removed along with the lower count.
    QTest::newRow("second and fourth gone")
        << QByteArray("[DoCopy]\nCount=4\nFileName0=%1/a.ini\nFileName1=%1/b.ini\n"
                      "FileName2=%1/c.ini\nFileName3=%1/d.ini\n")
        << strings({"a.ini", "c.ini"}) << strings({"a", "c"})
        << QByteArray("[DoCopy]\nCount=2\nFileName0=%1/a.ini\nFileName1=%1/c.ini\n");
    // Both counted entries exist, so there is nothing to rewrite and the extra keys 2 and 5 stay,
    // although their files exist too.
    QTest::newRow("keys beyond the count untouched")
        << QByteArray("[DoCopy]\nCount=2\nFileName0=%1/a.ini\nFileName1=%1/b.ini\n"
                      "FileName2=%1/c.ini\nFileName5=%1/f.ini\n")
        << strings({"a.ini", "b.ini", "c.ini", "f.ini"}) << strings({"a", "b"})
        << QByteArray("[DoCopy]\nCount=2\nFileName0=%1/a.ini\nFileName1=%1/b.ini\n"
                      "FileName2=%1/c.ini\nFileName5=%1/f.ini\n");
    QTest::newRow("name without the last extension")
        << QByteArray("[DoCopy]\nCount=1\nFileName0=%1/my.set.ini\n") << strings({"my.set.ini"})
        << strings({"my.set"}) << QByteArray("[DoCopy]\nCount=1\nFileName0=%1/my.set.ini\n");
    QTest::newRow("all gone, count left as 0")
        << QByteArray("[DoCopy]\nCount=1\nFileName0=%1/a.ini\n") << QStringList() << QStringList()
        << QByteArray("[DoCopy]\nCount=0\n");
    // The one entry is fine, yet the file is rewritten, because the count of 999999999 does not
    // match what was found.
    QTest::newRow("huge count") << QByteArray("[DoCopy]\nCount=999999999\nFileName0=%1/a.ini\n")
                                << strings({"a.ini"}) << strings({"a"})
                                << QByteArray("[DoCopy]\nCount=1\nFileName0=%1/a.ini\n");
    // Positions 0 and 1 have no key. Unlike the path lists in an operation file, this list closes
    // the gap, so c.ini becomes FileName0.
    QTest::newRow("only the third entry there")
        << QByteArray("[DoCopy]\nCount=3\nFileName2=%1/c.ini\n") << strings({"c.ini"})
        << strings({"c"}) << QByteArray("[DoCopy]\nCount=1\nFileName0=%1/c.ini\n");
    // The path exists but is a folder, which does not count as an operation file.
    QTest::newRow("folder recorded")
        << QByteArray("[DoCopy]\nCount=1\nFileName0=%1\n") << QStringList() << QStringList()
        << QByteArray("[DoCopy]\nCount=0\n");
    // The byte after "caf" is no character: that name cannot be found, and
    // rewriting the list would lose the byte.
    QTest::newRow("a name with an undecodable byte")
        << QByteArray("[DoCopy]\nCount=2\nFileName0=%1/gone.ini\nFileName1=%1/caf\x82.ini\n")
        << QStringList() << QStringList()
        << QByteArray("[DoCopy]\nCount=2\nFileName0=%1/gone.ini\nFileName1=%1/caf\x82.ini\n");
    // The length of 11 is given because the bytes hold NULs, at which QByteArray would otherwise
    // stop. Nothing is listed and the file keeps its bytes.
    QTest::newRow("not an INI file") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0", 11) << QStringList()
                                     << QStringList() << QByteArray("\x89PNG\r\n\x1a\n\0\0\0", 11);
}

void TestOperationFile::operationList()
{
    QFETCH(QByteArray, config);
    QFETCH(QStringList, existing);
    QFETCH(QStringList, names);
    QFETCH(QByteArray, after);
    TestDir dir;
    for (const QString &name : existing)
        dir.file(name, "[CopyFiles]\nCount=0\n");
    const QByteArray folder = dir.path().toUtf8();
    // The folder is put in by replacing bytes. QString::arg() would need the row decoded first,
    // which would lose the \x82 byte that one row depends on.
    const QString configPath =
        dir.file(QStringLiteral("Config.ini"), QByteArray(config).replace("%1", folder));
    OperationList list(configPath);

    list.load();

    QStringList listed;
    for (const OperationEntry &entry : list.entries()) {
        listed.append(entry.name);
        // A listed entry also carries the time its file was modified, which must be a valid date.
        QVERIFY(entry.modified.isValid());
    }
    QCOMPARE(listed, names);
    // No save was called: load() alone has to leave the file in this state.
    QCOMPARE(contentOf(configPath), after.replace("%1", folder));
}

void TestOperationFile::recordingAndRemoving()
{
    TestDir dir;
    const QString configPath = dir(QStringLiteral("Config.ini"));
    OperationList list(configPath);
    list.load(); // no file: nothing, and nothing made
    QVERIFY(!QFile::exists(configPath));
    const QString a = dir.file(QStringLiteral("a.ini"));
    const QString b = dir.file(QStringLiteral("b.ini"));
    const QString c = dir.file(QStringLiteral("c.ini"));

    bool added = false;
    // record() returns the entry's position, whether new or already there; `added` is what tells
    // the two apart.
    QCOMPARE(list.record(a, &added), 0);
    QVERIFY(added);
    QCOMPARE(list.record(b), 1);
    QCOMPARE(list.record(c), 2);
    QCOMPARE(list.record(b, &added), 1); // once only
    QVERIFY(!added);
    const QByteArray three = "[DoCopy]\nCount=3\nFileName0=" + a.toUtf8() +
                             "\nFileName1=" + b.toUtf8() + "\nFileName2=" + c.toUtf8() + "\n";
    // The list is on disk after each record(), in the order of recording, and the repeated b left
    // no second key.
    QCOMPARE(contentOf(configPath), systemLines(three));

    // Taking out position 1 moves c down to FileName1 and removes the key FileName2.
    list.removeAt(1);
    QCOMPARE(contentOf(configPath),
             systemLines(QByteArray("[DoCopy]\nCount=2\nFileName0=" + a.toUtf8() +
                                    "\nFileName1=" + c.toUtf8() + "\n")));
    list.clear();
    QCOMPARE(contentOf(configPath), systemLines(QByteArray("[DoCopy]\nCount=0\n")));
    // removeAt() and clear() change the list alone; the operation files stay.
    QVERIFY(QFile::exists(a) && QFile::exists(b) && QFile::exists(c));
}

// deleteFileOf() has three outcomes: true when the file was deleted, false when it is not an
// operation file and was left alone, and a PlatformError when it is missing.
void TestOperationFile::removingWithFiles()
{
    TestDir dir;
    OperationList list(dir(QStringLiteral("Config.ini")));
    const QString a = dir.file(QStringLiteral("a.ini"), "[OverWrite]\nMode=1\n");
    // A damaged or hand-edited list can name any file.
    const QString document = dir.file(QStringLiteral("報告.docx"), "PK\x03\x04 [not] a=b");
    const QString empty = dir.file(QStringLiteral("empty.ini"));
    list.record(a);
    // A path can be recorded without its file being there.
    list.record(dir(QStringLiteral("gone.ini")));
    list.record(document);
    list.record(empty);

    QVERIFY(list.deleteFileOf(0));
    QVERIFY(!QFile::exists(a));
    // Stays empty if nothing is thrown, which fails the check below.
    QString error;
    try {
        list.deleteFileOf(1);
    } catch (const platform::PlatformError &e) {
        error = e.message();
    }
    QVERIFY2(!error.isEmpty(), "a missing file is reported");
    QVERIFY(!list.deleteFileOf(2));
    // An empty file has none of an operation's sections, so its .ini extension alone does not get
    // it deleted.
    QVERIFY(!list.deleteFileOf(3));
    QCOMPARE(contentOf(document), QByteArray("PK\x03\x04 [not] a=b"));
    QVERIFY(QFile::exists(empty));
    // The entries stay, even the one whose file is gone; taking them off the list is a separate
    // step for the caller.
    QCOMPARE(list.count(), 4);
}

// Two windows, each with its own list in memory, change one Config.ini:
// neither loses what the other recorded or removed.
void TestOperationFile::twoWindowsShareTheList()
{
    TestDir dir;
    const QString configPath = dir(QStringLiteral("Config.ini"));
    const QString a = dir.file(QStringLiteral("a.ini"));
    const QString b = dir.file(QStringLiteral("b.ini"));
    const QString c = dir.file(QStringLiteral("c.ini"));
    // Gives what one list holds in memory, to be compared with recordedPaths(), which shows what
    // is in the file.
    const auto listed = [](const OperationList &list) {
        QStringList paths;
        for (const OperationEntry &entry : list.entries())
            paths.append(entry.path);
        return paths;
    };
    OperationList first(configPath);
    // The second waits a short while for the lock (below).
    OperationList second(configPath, std::chrono::milliseconds(100));
    first.load();
    second.load();

    first.record(a);
    second.record(b); // after a, which it shows from now on
    QCOMPARE(OperationList::recordedPaths(configPath), QStringList({a, b}));
    QCOMPARE(listed(second), QStringList({a, b}));
    second.record(a); // already recorded by the first: not twice
    first.record(c);
    QCOMPARE(OperationList::recordedPaths(configPath), QStringList({a, b, c}));

    // The position is looked up at the moment of use, as changes by the other list can shift it.
    second.removeAt(second.indexOf(b));
    QCOMPARE(OperationList::recordedPaths(configPath), QStringList({a, c}));
    // The first list still holds a, b and c here. Removing a also brings it up to date with the
    // file, so b disappears from it and c remains.
    first.removeAt(first.indexOf(a)); // the first still listed b
    QCOMPARE(OperationList::recordedPaths(configPath), QStringList({c}));
    QCOMPARE(listed(first), QStringList({c}));
    first.record(b);
    QCOMPARE(OperationList::recordedPaths(configPath), QStringList({c, b}));
    // clear() takes out what this list was showing, not whatever the file holds by now.
    second.clear(); // it listed a and c: b, recorded meanwhile, stays and shows
    QVERIFY(!listed(second).contains(c));
    QCOMPARE(OperationList::recordedPaths(configPath), QStringList({b}));
    QCOMPARE(listed(second), QStringList({b}));

    // While another holds the lock, a change waits, then fails as a write.
    const QString d = dir.file(QStringLiteral("d.ini"));
    // The lock is a file beside Config.ini with ".lock" appended; holding it here plays the part
    // of another window in the middle of a change.
    QLockFile other(configPath + QStringLiteral(".lock"));
    QVERIFY(other.tryLock(0));
    QString error;
    try {
        second.record(d);
    } catch (const platform::PlatformError &e) {
        error = e.message();
    }
    QCOMPARE(error, configPath + str(" に書き込めません"));
    // The refused change left the file as it was.
    QCOMPARE(OperationList::recordedPaths(configPath), QStringList({b}));
    other.unlock();
    first.record(d);
    QCOMPARE(OperationList::recordedPaths(configPath), QStringList({b, d}));
    // The lock file goes away with the lock, so none is left in the data folder.
    QVERIFY(!QFile::exists(configPath + QStringLiteral(".lock")));
}

// An operation file on a drive that is not there at start is not listed
// and not forgotten; it is listed again once its folder is back.
void TestOperationFile::unreachableFolderIsKept()
{
    // What separates `away` from `gone` is the folder: the one for a.ini does not exist, so its
    // entry may come back, while c.ini is missing from a folder that is there and is dropped.
    TestDir dir;
    const QString away = dir(QStringLiteral("USB/操作/a.ini"));
    const QString here = dir.file(QStringLiteral("b.ini"));
    const QString gone = dir(QStringLiteral("c.ini"));
    const QString configPath = dir(QStringLiteral("Config.ini"));
    {
        IniFile ini(configPath);
        ini.writeInteger(QStringLiteral("DoCopy"), QStringLiteral("Count"), 3);
        ini.writeString(QStringLiteral("DoCopy"), QStringLiteral("FileName0"), away);
        ini.writeString(QStringLiteral("DoCopy"), QStringLiteral("FileName1"), here);
        ini.writeString(QStringLiteral("DoCopy"), QStringLiteral("FileName2"), gone);
    }

    // The first start rewrites the file without c.ini; the second shows that the hidden entry
    // survives that rewritten file as well.
    for (int start = 0; start < 2; ++start) {
        OperationList list(configPath);
        list.load();
        QCOMPARE(list.count(), 1);
        QCOMPARE(list.entries().at(0).path, here);
        QCOMPARE(OperationList::recordedPaths(configPath), QStringList({away, here}));
    }

    dir.file(QStringLiteral("USB/操作/a.ini"), "[CopyFiles]\nCount=0\n");
    OperationList list(configPath);
    list.load();
    QCOMPARE(list.count(), 2);
    // It takes its old place ahead of b.ini, as the order comes from the file.
    QCOMPARE(list.entries().at(0).path, away);
    // Removing all that is listed leaves no entry behind.
    list.clear();
    QVERIFY(OperationList::recordedPaths(configPath).isEmpty());
}

// A Config.ini in UTF-8 without a mark, with Japanese names: read as
// written at each start, and the entry that is gone the only one dropped.
void TestOperationFile::unmarkedUtf8KeptOverTwoStarts()
{
    TestDir dir;
    const QString kept = dir.file(str("書類/バックアップ.ini"), "[CopyFiles]\nCount=0\n");
    const QString other = dir.file(str("写真ﾃｨ.ini"), "[CopyFiles]\nCount=0\n");
    const QString gone = dir(str("消えた.ini"));
    const QString configPath =
        dir.file(str("Config.ini"),
                 (str("[DoCopy]\r\nCount=3\r\nFileName0=") + kept + str("\r\nFileName1=") + gone +
                  str("\r\nFileName2=") + other + str("\r\n"))
                     .toUtf8());

    // The first start drops `gone` and so rewrites the file. Names written in another encoding
    // than they are read in would show at the second start, when they would no longer match the
    // files.
    for (int start = 0; start < 2; ++start) {
        OperationList list(configPath);
        list.load();
        QCOMPARE(list.count(), 2);
        QCOMPARE(list.entries().at(0).path, kept);
        QCOMPARE(list.entries().at(1).path, other);
        QCOMPARE(OperationList::recordedPaths(configPath), QStringList({kept, other}));
    }
}

// No widget is used here, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN(TestOperationFile)
#include "tst_operationfile.moc"
