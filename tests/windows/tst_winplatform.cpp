// The Windows side of the platform layer against the real file system:
// what the program relies on where Windows differs from POSIX.
#include "platform/FanOutCopy.h"
#include "platform/FileCopy.h"
#include "platform/FileRemoval.h"
#include "platform/FileSystem.h"
#include "platform/FolderListing.h"
#include "platform/Folder.h"
#include "platform/ShellLinks.h"
#include "platform/SpecialFolders.h"
#include "platform/WinSupport_p.h"
#include "support/Strings.h"
#include "support/TestDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <windows.h>

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

namespace {

// The pointer leads into the string's own buffer, so it holds only while `s` lives unchanged. The
// cast works because wchar_t is 16 bits wide on Windows.
const wchar_t *wide(const QString &s)
{
    return reinterpret_cast<const wchar_t *>(s.utf16());
}

// Hidden and system entries are included, so a leftover temporary file shows up in the comparisons
// whatever its attributes.
QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Bytes run 0, 131, 11 (262 % 251) and so on, repeating after 251 bytes. As 251 is odd and prime,
// the cycle does not line up with power-of-two blocks: a swapped, repeated or shifted block
// changes the content and fails the comparison.
QByteArray pattern(qint64 size)
{
    QByteArray data(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        data[i] = char((i * 131) % 251);
    return data;
}

} // namespace

// The class has no fields: each slot sets up what it needs, so the slots do not depend on each
// other's order. A slot ending in _data supplies the rows for the test of the same name.
class TestWinPlatform : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void copyReportsProgress();
    void copyCancelledLeavesNothing();
    void failIfExists();
    void replaceKeepsTheOldTargetUntilComplete();
    void refusedTargets_data();
    void refusedTargets();
    void sameFile();
    void namedStreamsTravel();
    void attributesRefusedByTheTarget_data();
    void attributesRefusedByTheTarget();
    void copiesKnownByIdentity();
    void missingTargetFolder();
    void listingWithJapaneseNames();
    void removal();
    void shellLinkRoundTrip();
    void specialFolders();
};

// Copies one file while recording every progress call, then checks the recorded numbers, the
// content, the time stamp and that the target folder holds nothing but the copy.
void TestWinPlatform::copyReportsProgress()
{
    TestDir dir;
    // The 17 extra bytes keep the size off a power-of-two border, so the end of the file falls
    // inside a chunk.
    const QByteArray data = pattern(3 * 1024 * 1024 + 17);
    const QString source = dir.file(QStringLiteral("元/大きな.bin"), data);
    const QString target = dir(QStringLiteral("先\\大きな.bin"));
    dir.folder(QStringLiteral("先"));
    QList<qint64> reports;
    QList<qint64> totals;

    const platform::CopyOutcome outcome =
        platform::copyFile(source, target, true, [&](qint64 total, qint64 done) {
            totals.append(total);
            reports.append(done);
            return true;
        });

    QVERIFY2(outcome.done(), qPrintable(outcome.error.errorText));
    QCOMPARE(contentOf(target), data);
    QVERIFY(reports.size() >= 4); // before the first byte, then per chunk
    // The expected list repeats the file's size once per report: the total has to be right from
    // the first call on and may not change.
    QCOMPARE(totals, QList<qint64>(reports.size(), data.size()));
    QCOMPARE(reports.first(), 0);
    QCOMPARE(reports.last(), qint64(data.size()));
    // A copy carries its source's modification time rather than the time of copying.
    QCOMPARE(QFileInfo(target).lastModified(), QFileInfo(source).lastModified());
    QCOMPARE(entriesOf(dir(QStringLiteral("先"))), strings({"大きな.bin"}));
}

void TestWinPlatform::copyCancelledLeavesNothing()
{
    TestDir dir;
    const QString source = dir.file(QStringLiteral("a.bin"), pattern(3 * 1024 * 1024));
    const QString out = dir.folder(QStringLiteral("out"));
    int reports = 0;

    // The callback returns true for the first report and false for the second, as ++reports is
    // then 2. The first comes before any byte is copied, so cancelling at the second leaves
    // partial data that has to be cleaned away.
    const platform::CopyOutcome outcome =
        platform::copyFile(source, out + QStringLiteral("\\a.bin"), false,
                           [&](qint64, qint64) { return ++reports < 2; });

    QCOMPARE(outcome.status, platform::CopyStatus::Cancelled);
    QVERIFY(entriesOf(out).isEmpty());
}

// With `true` as the third argument an existing target stops the copy. The two files differ in
// content, so a target that was overwritten anyway would be noticed, and the listing shows that no
// temporary file stayed behind.
void TestWinPlatform::failIfExists()
{
    TestDir dir;
    const QString source = dir.file(QStringLiteral("a.txt"), "new");
    const QString target = dir.file(QStringLiteral("out\\a.txt"), "old");

    const platform::CopyOutcome outcome = platform::copyFile(source, target, true);

    QCOMPARE(outcome.status, platform::CopyStatus::TargetExists);
    QCOMPARE(contentOf(target), QByteArray("old"));
    QCOMPARE(entriesOf(dir(QStringLiteral("out"))), strings({"a.txt"}));
}

// Reads the target from inside the progress callback, while the copy is under way. The old content
// has to be readable at every report, which a copy writing straight into the target could not
// offer.
void TestWinPlatform::replaceKeepsTheOldTargetUntilComplete()
{
    TestDir dir;
    const QByteArray data = pattern(2 * 1024 * 1024 + 5);
    const QString source = dir.file(QStringLiteral("a.bin"), data);
    const QString target = dir.file(QStringLiteral("out\\a.bin"), "old");
    bool oldSeen = true;

    const platform::CopyOutcome outcome =
        platform::copyFile(source, target, false, [&](qint64, qint64) {
            // Once false, the flag stays false, so a single report that finds other content fails
            // the test even if later ones match.
            oldSeen = oldSeen && contentOf(target) == "old";
            return true;
        });

    QVERIFY2(outcome.done(), qPrintable(outcome.error.errorText));
    QVERIFY(oldSeen);
    QCOMPARE(contentOf(target), data);
    QCOMPARE(entriesOf(dir(QStringLiteral("out"))), strings({"a.bin"}));
}

void TestWinPlatform::refusedTargets_data()
{
    QTest::addColumn<int>("attribute");
    QTest::addColumn<platform::ErrorKind>("kind");
    QTest::newRow("read-only") << int(FILE_ATTRIBUTE_READONLY) << platform::ErrorKind::AccessDenied;
    QTest::newRow("hidden") << int(FILE_ATTRIBUTE_HIDDEN) << platform::ErrorKind::AccessDenied;
    // The directory attribute cannot be set on a file; in this row it just tells the test to
    // create a folder in the target's place.
    QTest::newRow("folder") << int(FILE_ATTRIBUTE_DIRECTORY) << platform::ErrorKind::IsFolder;
}

// Replacing is allowed here (`false`), so the refusal comes from what stands at the target: a
// read-only file, a hidden file or a folder. The old entry has to survive unchanged.
void TestWinPlatform::refusedTargets()
{
    QFETCH(int, attribute);
    QFETCH(platform::ErrorKind, kind);
    TestDir dir;
    const QString source = dir.file(QStringLiteral("a.txt"), "new");
    QString target = dir(QStringLiteral("out\\a.txt"));
    if (attribute == FILE_ATTRIBUTE_DIRECTORY) {
        dir.folder(QStringLiteral("out\\a.txt"));
    } else {
        dir.file(QStringLiteral("out\\a.txt"), "old");
        ::SetFileAttributesW(wide(target), DWORD(attribute));
    }

    const platform::CopyOutcome outcome = platform::copyFile(source, target, false);

    QCOMPARE(outcome.status, platform::CopyStatus::Failed);
    QCOMPARE(outcome.error.kind, kind);
    QVERIFY(!outcome.error.errorText.isEmpty());
    // Back to normal attributes after the checks, because Windows does not delete a read-only file
    // and the temporary folder has to be removable.
    if (attribute != FILE_ATTRIBUTE_DIRECTORY) {
        ::SetFileAttributesW(wide(target), FILE_ATTRIBUTE_NORMAL);
        QCOMPARE(contentOf(target), QByteArray("old"));
    }
    QCOMPARE(entriesOf(dir(QStringLiteral("out"))), strings({"a.txt"}));
}

// Both files hold the same "x", so only their identity can tell them apart. Copying a file onto
// itself has to be recognised before anything is written, or its content would be lost.
void TestWinPlatform::sameFile()
{
    TestDir dir;
    const QString file = dir.file(QStringLiteral("同じ.txt"), "x");
    const QString other = dir.file(QStringLiteral("別.txt"), "x");

    QVERIFY(platform::fileIdOf(file) == platform::fileIdOf(file));
    QVERIFY(!(platform::fileIdOf(file) == platform::fileIdOf(other)));
    // An identity looked up by path has to equal the one taken from an opened folder, since the
    // two are compared with each other.
    QVERIFY(platform::fileIdOf(dir.path()) == platform::Folder::open(dir.path()).id());
    QCOMPARE(platform::copyFile(file, file, false).status, platform::CopyStatus::SameFile);
    QCOMPARE(contentOf(file), QByteArray("x"));
}

// A committed copy is known by the identity its temporary file had before
// the rename; a replace tells what it replaced; an entry the caller keeps is
// never replaced, found by its 8.3 short name too.
void TestWinPlatform::copiesKnownByIdentity()
{
    TestDir dir;
    // The stem is 19 characters long, beyond the 8 of a short name, so the file's 8.3 alias
    // differs from its long name.
    const QString longName = str("Documents-long-name.txt");
    dir.file(str("A\\") + longName, "first");
    dir.file(str("B\\") + longName, "second");
    dir.folder(str("out"));
    const platform::Folder a = platform::Folder::open(dir(str("A")));
    const platform::Folder b = platform::Folder::open(dir(str("B")));
    const platform::Folder out = platform::Folder::open(dir(str("out")));
    const auto name = [](const QString &text) { return platform::NativeName::fromText(text); };
    // Copies the long-named file of `from` into `out` under the name `target`. The rule is Replace
    // throughout, so in this test `keep` is what can hold a replacement back.
    const auto copy = [&](const platform::Folder &from, const QString &target,
                          const platform::CopyProgress &progress, const platform::KeepEntry &keep) {
        return platform::copyEntry(from, name(longName), platform::EntryKind::File, false, out,
                                   name(target), platform::TargetRule::Replace, {}, progress, keep);
    };
    // The temporary file, seen while the data is copied.
    platform::FileId temporary;
    const platform::CopyProgress look = [&](qint64, qint64) {
        // The folder is listed at each report because the temporary file's name is not known
        // beforehand, just its ".tmp" ending. Its identity has to be taken now: after the rename
        // the name is gone.
        for (const QString &entry : entriesOf(dir(str("out"))))
            if (entry.endsWith(str(".tmp")))
                temporary = platform::fileIdOf(dir(str("out\\") + entry));
        return true;
    };

    const platform::CopyOutcome first = copy(a, longName, look, {});
    QVERIFY2(first.done(), qPrintable(first.error.errorText));
    QVERIFY(first.target.valid);
    QVERIFY(first.target == temporary);
    QVERIFY(first.target == platform::fileIdOf(dir(str("out\\") + longName)));
    // The folder was empty, so the first copy has nothing to report as replaced.
    QVERIFY(!first.replaced.valid);

    // Kept under its long name and under its short one.
    const platform::KeepEntry keepFirst = [&](const platform::FileId &id) {
        return id == first.target;
    };
    wchar_t buffer[MAX_PATH];
    const QString path = QDir::toNativeSeparators(dir(str("out\\") + longName));
    const DWORD n = ::GetShortPathNameW(platform::win::wide(path), buffer, MAX_PATH);
    // GetShortPathNameW returns 0 on failure, and the size it needs when the buffer is too small;
    // a value between the two is the length of a complete path.
    QVERIFY(n > 0 && n < MAX_PATH);
    // Keeps what follows the last backslash: "C:\T\DOCUME~1.TXT" gives "DOCUME~1.TXT".
    const QString alias = QString::fromWCharArray(buffer, int(n)).section(QLatin1Char('\\'), -1);
    // Where identities would not tell, the place does.
    const platform::NameRules rules = out.nameRules();
    QCOMPARE(out.placeOf(rules, name(alias)), out.placeOf(rules, name(longName)));
    for (const QString &target : {longName, alias}) {
        // The source is now B, whose content is "second", so a replacement under either name would
        // show in the next check.
        QCOMPARE(copy(b, target, {}, keepFirst).status, platform::CopyStatus::Kept);
        QCOMPARE(contentOf(dir(str("out\\") + longName)), QByteArray("first"));
    }
    QCOMPARE(entriesOf(dir(str("out"))), QStringList{longName});

    // The same copy without a keep function goes through, which shows that the refusals above came
    // from that function. The short name has to lead to the existing file, whose identity comes
    // back as `replaced`.
    const platform::CopyOutcome second = copy(b, alias, {}, {});
    QVERIFY2(second.done(), qPrintable(second.error.errorText));
    QVERIFY(second.replaced == first.target);
    QVERIFY(second.target.valid && !(second.target == first.target));
    // Windows names the file as the rename asked, Wine keeps the long name.
    QCOMPARE(contentOf(dir(str("out\\") + alias)), QByteArray("second"));
}

void TestWinPlatform::attributesRefusedByTheTarget_data()
{
    QTest::addColumn<DWORD>("attributes");
    QTest::addColumn<qint64>("size");
    // The number of targets includes the FAT folder, which comes first; the remaining ones are
    // ordinary folders.
    QTest::addColumn<int>("targets");
    const DWORD none = FILE_ATTRIBUTE_NORMAL;
    const DWORD readOnly = FILE_ATTRIBUTE_READONLY;
    const DWORD hidden = FILE_ATTRIBUTE_HIDDEN;
    const qint64 large = 6 * 1024 * 1024; // more than one chunk of the fanned-out copy
    QTest::newRow("none, one target") << none << qint64(5000) << 1;
    QTest::newRow("read-only, one target") << readOnly << qint64(5000) << 1;
    QTest::newRow("hidden, one target") << hidden << qint64(5000) << 1;
    QTest::newRow("none, three targets") << none << qint64(5000) << 3;
    QTest::newRow("read-only, three targets") << readOnly << qint64(5000) << 3;
    QTest::newRow("read-only, three targets, large") << readOnly << large << 3;
    QTest::newRow("hidden, three targets, large") << hidden << large << 3;
}

// A target that refuses to set attributes (a FAT drive under Wine; a share
// on Windows) gets the copy without them, told with the system's reason;
// a source with none to lose copies as anywhere; the other targets of the
// same copy get every attribute; nothing temporary is left. (fusefat takes
// ASCII names only.)
void TestWinPlatform::attributesRefusedByTheTarget()
{
    QFETCH(DWORD, attributes);
    QFETCH(qint64, size);
    QFETCH(int, targets);
    const FatFolder onFat("FANFILE_FAT");
    if (!onFat.valid())
        QSKIP("no FAT drive (scripts/test-windows.sh mounts one)");
    TestDir dir;
    const QByteArray data = pattern(size);
    const QString source = QDir::toNativeSeparators(dir.file(str("元/attributes.txt"), data));
    QVERIFY(::SetFileAttributesW(wide(source), attributes));
    // Index 0 is the folder on the FAT drive. The checks after the copy rely on this order.
    QStringList paths{onFat.path()};
    for (int i = 1; i < targets; ++i)
        paths << QDir::toNativeSeparators(dir.folder(QStringLiteral("to%1").arg(i)));
    // All folders are opened before the next loop takes their addresses. Adding to this vector
    // later could move its elements and leave the pointers in `to` dangling.
    std::vector<platform::Folder> folders;
    for (const QString &path : std::as_const(paths))
        folders.push_back(platform::Folder::open(path));
    std::vector<platform::CopyTarget> to;
    for (const platform::Folder &folder : folders) {
        QVERIFY(folder.valid());
        to.push_back({&folder,
                      platform::NativeName::fromText(str("attributes.txt")),
                      platform::TargetRule::FailIfExists,
                      {},
                      {}});
    }
    const platform::Folder from = platform::Folder::open(dir(str("元")));

    const std::vector<platform::CopyOutcome> outcomes =
        platform::copyEntryToTargets(from, platform::NativeName::fromText(str("attributes.txt")),
                                     platform::EntryKind::File, false, to);

    // Limits the comparison to three attributes. Others, such as the archive bit, may be set by
    // the file system itself and would disturb an exact match.
    const DWORD seen = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    for (int i = 0; i < targets; ++i) {
        const platform::CopyOutcome &outcome = outcomes[size_t(i)];
        QVERIFY2(outcome.done(), qPrintable(outcome.error.errorText));
        const QString copy = paths[i] + str("\\attributes.txt");
        QVERIFY(contentOf(copy) == data);
        QCOMPARE(entriesOf(paths[i]), QStringList{str("attributes.txt")});
        const DWORD got = ::GetFileAttributesW(wide(copy)) & seen;
        // Ordinary folders keep everything, and with FILE_ATTRIBUTE_NORMAL even the FAT target
        // loses nothing: that value has none of the three bits, so both sides are 0. The other
        // branch is the FAT target of a read-only or hidden source.
        if (i > 0 || attributes == FILE_ATTRIBUTE_NORMAL) {
            QCOMPARE(got, attributes & seen);
            QVERIFY(!outcome.attributesLost);
            QVERIFY(outcome.attributesError.ok());
        } else {
            QCOMPARE(got, DWORD(0));
            // The copy still counts as done; the loss is told separately, with a text of the
            // system's reason.
            QVERIFY(outcome.attributesLost);
            QVERIFY(!outcome.attributesError.ok());
            QVERIFY(!outcome.attributesError.errorText.isEmpty());
        }
        ::SetFileAttributesW(wide(copy), FILE_ATTRIBUTE_NORMAL);
    }
    ::SetFileAttributesW(wide(source), FILE_ATTRIBUTE_NORMAL);
}

// Every named stream of a file travels with its copy, data and all, as the
// system's copy carries them. Wine's file systems hold none: there the
// stream functions are checked to answer for the source and the copy alike,
// and the copying of a stream is left to Windows itself.
void TestWinPlatform::namedStreamsTravel()
{
    TestDir dir;
    const QString source = dir.file(str("ダウンロード.txt"), "data");
    const QByteArray zone = "[ZoneTransfer]\r\nZoneId=3\r\n";
    const QString streams[] = {str(":Zone.Identifier:$DATA"), str(":作者:$DATA")};
    // Turns false as soon as one stream cannot be created or written, and then decides which of
    // the later checks apply.
    bool held = true;
    for (const QString &stream : streams) {
        const QString path = QDir::toNativeSeparators(source) + stream;
        platform::win::Handle h(::CreateFileW(platform::win::wide(path), GENERIC_WRITE, 0, nullptr,
                                              CREATE_NEW, 0, nullptr));
        DWORD written = 0;
        held = held && h.valid() &&
               ::WriteFile(h.get(), zone.constData(), DWORD(zone.size()), &written, nullptr);
    }
    // Wine takes "name:stream" for a file name of its own.
    QStringList listed;
    QCOMPARE(platform::win::namedStreams(QDir::toNativeSeparators(source), listed), DWORD(0));
    // Creating the streams is not proof enough: where "name:stream" becomes a separate file, both
    // writes succeed but the listing stays empty. Both streams have to be listed for `held` to
    // stay true.
    held = held && listed.size() == 2;
    {
        platform::win::Handle h(::CreateFileW(platform::win::wide(QDir::toNativeSeparators(source)),
                                              GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                              0, nullptr));
        QVERIFY(h.valid());
        // The check on an open handle has to agree with the listing, whether streams are held or
        // not.
        QCOMPARE(platform::win::holdsNamedStreams(h.get()), held);
    }
    const QString target = dir(str("out\\ダウンロード.txt"));
    QDir().mkpath(dir(str("out")));

    const platform::CopyOutcome outcome = platform::copyFile(source, target, true);

    QVERIFY2(outcome.done(), qPrintable(outcome.error.errorText));
    QVERIFY(!outcome.attributesLost);
    QCOMPARE(contentOf(target), QByteArray("data"));
    QStringList ofSource, ofCopy;
    QCOMPARE(platform::win::namedStreams(QDir::toNativeSeparators(source), ofSource), DWORD(0));
    QCOMPARE(platform::win::namedStreams(QDir::toNativeSeparators(target), ofCopy), DWORD(0));
    // Holds on either kind of file system: two equal lists of two streams, or two empty lists.
    QCOMPARE(ofCopy, ofSource);
    if (!held)
        QSKIP("this file system holds no named streams (Wine): their copying runs on Windows");
    for (const QString &stream : streams) {
        platform::win::Handle h(
            ::CreateFileW(platform::win::wide(QDir::toNativeSeparators(target) + stream),
                          GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
        QVERIFY(h.valid());
        // The stream holds 26 bytes, so the buffer has room to spare, and a copy with extra bytes
        // appended would come back longer and fail the comparison.
        char buffer[256];
        DWORD read = 0;
        QVERIFY(::ReadFile(h.get(), buffer, sizeof buffer, &read, nullptr));
        QCOMPARE(QByteArray(buffer, int(read)), zone);
    }
}

// A target folder that is not there fails the copy as not found before the
// source is opened (a folder as the source would fail otherwise), and
// nothing is written anywhere else, such as the root of the drive.
void TestWinPlatform::missingTargetFolder()
{
    TestDir dir;
    const QString name = QStringLiteral("fanfile-行き先なし.txt");
    dir.file(QStringLiteral("here\\") + name, "data");
    dir.folder(QStringLiteral("here\\sub"));
    const platform::Folder here = platform::Folder::open(dir(QStringLiteral("here")));
    const platform::Folder gone = platform::Folder::open(dir(QStringLiteral("gone")));
    QVERIFY(here.valid());
    // Opening a missing folder gives an object that is not valid. It is passed on as the target
    // all the same, to see how the copy deals with it.
    QVERIFY(!gone.valid());

    const platform::CopyOutcome entry = platform::copyEntry(
        here, platform::NativeName::fromText(name), platform::EntryKind::Unknown, false, gone,
        platform::NativeName::fromText(name), platform::TargetRule::Replace);
    QCOMPARE(entry.status, platform::CopyStatus::Failed);
    QCOMPARE(entry.error.kind, platform::ErrorKind::NotFound);
    // A path starting with a single backslash means the root of the current drive, where a bare
    // file name joined to an empty folder path would end up.
    QVERIFY(!QFileInfo::exists(QStringLiteral("\\") + name));

    const platform::CopyOutcome folder = platform::copyFile(
        dir(QStringLiteral("here\\sub")), dir(QStringLiteral("gone\\sub")), false);
    QCOMPARE(folder.status, platform::CopyStatus::Failed);
    QCOMPARE(folder.error.kind, platform::ErrorKind::NotFound);
    // The source folder is unchanged as well: the file and the subfolder, with nothing added.
    QCOMPARE(entriesOf(dir(QStringLiteral("here"))), QStringList({name, QStringLiteral("sub")}));
}

void TestWinPlatform::listingWithJapaneseNames()
{
    TestDir dir;
    dir.file(QStringLiteral("報告書.txt"), "a");
    dir.file(QStringLiteral("ｶﾀｶﾅ と 空白.txt"), "b");
    dir.folder(QStringLiteral("データ"));
    dir.file(QStringLiteral("データ\\中.txt"), "c");
    const platform::Folder folder = platform::Folder::open(dir.path());
    QVERIFY(folder.valid());

    QStringList listed;
    for (const platform::FolderEntry &entry : folder.list()) {
        // The added "/" puts the kind into the compared text, so a folder reported as a file fails
        // the comparison.
        listed.append(entry.name.text() + (entry.kind == platform::EntryKind::Folder
                                               ? QStringLiteral("/")
                                               : QString()));
    }
    // Both lists are sorted the same way, so the test does not depend on the order in which list()
    // returns the entries.
    listed.sort();
    QStringList expected = strings({"報告書.txt", "ｶﾀｶﾅ と 空白.txt", "データ/"});
    expected.sort();

    QCOMPARE(listed, expected);
    const platform::Folder sub =
        folder.openChild(platform::NativeName::fromText(str("データ")), false);
    QVERIFY(sub.valid());
    // The file holds the single byte "c". Its name is resolved within the opened subfolder, not by
    // a full path.
    QCOMPARE(sub.fileSizeOf(platform::NativeName::fromText(str("中.txt"))), 1);
    // Two files at the top and one in the subfolder: the count goes down into folders but leaves
    // the folders themselves out.
    QCOMPARE(platform::countFiles(dir.path()), 3);
}

// Each kind of refusal has to be told apart. The order matters: `plain` is deleted first, so that
// the second attempt on the same path meets a missing file.
void TestWinPlatform::removal()
{
    TestDir dir;
    const QString plain = dir.file(QStringLiteral("消す.txt"), "x");
    const QString readOnly = dir.file(QStringLiteral("読み取り専用.txt"), "x");
    ::SetFileAttributesW(wide(readOnly), FILE_ATTRIBUTE_READONLY);

    QVERIFY(platform::deleteFile(plain).ok());
    const platform::SystemResult refused = platform::deleteFile(readOnly);
    const platform::SystemResult missing = platform::deleteFile(plain);
    const platform::SystemResult folder = platform::deleteFile(dir.path());

    QVERIFY(!QFile::exists(plain));
    QCOMPARE(refused.kind, platform::ErrorKind::AccessDenied);
    QVERIFY(QFile::exists(readOnly));
    QCOMPARE(missing.kind, platform::ErrorKind::NotFound);
    QVERIFY(!missing.errorText.isEmpty());
    // A folder is refused as such and stays; the lines after this one still use it.
    QCOMPARE(folder.kind, platform::ErrorKind::IsFolder);
    ::SetFileAttributesW(wide(readOnly), FILE_ATTRIBUTE_NORMAL);
}

void TestWinPlatform::shellLinkRoundTrip()
{
    TestDir dir;
    const QString target = dir.folder(QStringLiteral("送り先 フォルダ"));
    const QString links = dir.folder(QStringLiteral("SendTo"));

    QVERIFY(platform::CreateShortcut(target, links, str("登録名")));
    const QString link = links + str("\\登録名.lnk");
    QVERIFY(QFile::exists(link));
    QCOMPARE(platform::GetShortcutTarget(link), target);
    // The lookup goes by target and ignores case: the upper-case path still leads to the shortcut.
    QCOMPARE(platform::FindShortcut(target.toUpper(), links), link);

    // The working folder is the target's parent with a separator.
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // Reads the shortcut back through the shell's own COM objects, because the platform functions
    // used above return its target but not its working folder.
    IShellLinkW *shellLink = nullptr;
    IPersistFile *file = nullptr;
    QVERIFY(SUCCEEDED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                         IID_IShellLinkW, reinterpret_cast<void **>(&shellLink))));
    QVERIFY(
        SUCCEEDED(shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void **>(&file))));
    QVERIFY(SUCCEEDED(file->Load(wide(link), STGM_READ)));
    wchar_t folder[MAX_PATH] = {};
    QVERIFY(SUCCEEDED(shellLink->GetWorkingDirectory(folder, MAX_PATH)));
    // Both interfaces are released before COM is shut down, as their code may be unloaded with it.
    file->Release();
    shellLink->Release();
    ::CoUninitialize();
    QCOMPARE(QString::fromWCharArray(folder), dir.path() + QLatin1Char('\\'));

    // Deletion is given the target and the folder, not the shortcut's name, so it has to find the
    // file by where it leads.
    QVERIFY(platform::DeleteShortcut(target, links));
    QVERIFY(!QFile::exists(link));

    // A shortcut whose extension is in capitals is found all the same.
    QVERIFY(platform::CreateShortcut(target, links, str("仮")));
    const QString upper = links + str("\\大文字.LNK");
    // A new shortcut is renamed rather than created with this name, since CreateShortcut adds the
    // ".lnk" in small letters itself.
    QVERIFY(QFile::rename(links + str("\\仮.lnk"), upper));
    QCOMPARE(platform::FindShortcut(target, links), upper);
    QVERIFY(platform::DeleteShortcut(target, links));
    QVERIFY(!QFile::exists(upper));
}

// Asks for the real folders of the user running the test and creates nothing in them. The name is
// compared without regard to case.
void TestWinPlatform::specialFolders()
{
    platform::SystemResult error;
    const QString sendTo = platform::sendToFolder(&error);
    QVERIFY2(error.ok(), qPrintable(error.errorText));
    QVERIFY(platform::directoryExists(sendTo));
    QVERIFY(sendTo.endsWith(QLatin1String("SendTo"), Qt::CaseInsensitive));
    QVERIFY(platform::directoryExists(platform::documentsFolder()));
}

// Runs the slots under a QCoreApplication, so the test needs no GUI.
QTEST_GUILESS_MAIN(TestWinPlatform)
#include "tst_winplatform.moc"
