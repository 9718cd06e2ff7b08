// Names, paths, attributes and links that only Windows has, through the copy
// job as a run drives it and the platform calls the lists use. Fixtures and
// checks go to the system by long paths ("\\?\"), so that they see the
// names exactly as the file system holds them.
#include "copy/CopyJob.h"
#include "copy/CopyTexts.h"
#include "copy/MovePass.h"
#include "platform/FileSystem.h"
#include "platform/Folder.h"
#include "platform/FolderListing.h"
#include "platform/FolderSize.h"
#include "platform/PlatformError.h"
#include "support/Strings.h"
#include "support/TestDir.h"
#include "../copy/ScriptedCopyHost.h"

#include <QDir>
#include <QScopeGuard>
#include <QTest>

#include <windows.h>
#include <winioctl.h>

#include <cstring>
#include <vector>

namespace {

// The pointer goes into the string's own buffer and holds only while `s` lives unchanged. A
// temporary such as longOf(path) lasts to the end of the full expression, which covers the system
// call it is passed to. The cast fits because wchar_t has 16 bits on Windows.
const wchar_t *wide(const QString &s)
{
    return reinterpret_cast<const wchar_t *>(s.utf16());
}

// `path` must be full and use backslashes: behind this prefix the system resolves no "." or "..",
// converts no "/" and drops no trailing dots or spaces. The prefix also lifts the MAX_PATH limit
// of 260 characters.
QString longOf(const QString &path)
{
    return QStringLiteral("\\\\?\\") + path;
}

QString systemText(DWORD code)
{
    return platform::SystemResult::fromNative(int(code)).errorText;
}

// A missing entry gives INVALID_FILE_ATTRIBUTES, which has every bit set. Masked with Seen that is
// 7, a value none of the tests expects, so a missing entry cannot pass an attribute check.
DWORD attributesOf(const QString &path)
{
    return ::GetFileAttributesW(wide(longOf(path)));
}

// The bits are 1, 2 and 4, so hidden and read-only together show as 3. Archive and other bits stay
// out of the comparisons.
constexpr DWORD Seen = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

// True for files, folders and links alike; a link is judged by its own entry, not by its target.
bool exists(const QString &path)
{
    return attributesOf(path) != INVALID_FILE_ATTRIBUTES;
}

// Makes one level only, so the parent must exist, and a folder already there counts as a failure.
// A failing QVERIFY2 leaves just this helper; the calling test goes on with the failure recorded.
void makeFolder(const QString &path)
{
    QVERIFY2(::CreateDirectoryW(wide(longOf(path)), nullptr), qPrintable(path));
}

// CREATE_NEW refuses a name that is taken. If "報告." were reduced to "報告", making the second of the
// two files would fail here instead of overwriting the first.
void makeFile(const QString &path, const QByteArray &content)
{
    const HANDLE h = ::CreateFileW(wide(longOf(path)), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
    QVERIFY2(h != INVALID_HANDLE_VALUE, qPrintable(path));
    DWORD written = 0;
    const bool ok = ::WriteFile(h, content.constData(), DWORD(content.size()), &written, nullptr);
    ::CloseHandle(h);
    // Checked only after the handle is closed, because a failing QVERIFY returns at once.
    QVERIFY(ok && written == DWORD(content.size()));
}

// Gives the entry at `path` `attributes`; false when the system does not
// keep them. Read-only is set last: Wine loses the hidden and system
// attributes of a file given them together with read-only.
bool setAttributes(const QString &path, DWORD attributes)
{
    // For hidden and read-only (3) this sets 2 first and the call below sets 3. For read-only
    // alone nothing remains, and FILE_ATTRIBUTE_NORMAL stands for "none".
    if (attributes & FILE_ATTRIBUTE_READONLY)
        ::SetFileAttributesW(wide(longOf(path)), (attributes & ~FILE_ATTRIBUTE_READONLY)
                                                     ? attributes & ~FILE_ATTRIBUTE_READONLY
                                                     : FILE_ATTRIBUTE_NORMAL);
    // Success of the call is not enough, so the attributes are read back. Only the Seen bits are
    // compared; an archive bit may differ.
    return ::SetFileAttributesW(wide(longOf(path)), attributes) &&
           (attributesOf(path) & Seen) == (attributes & Seen);
}

QByteArray local(const QString &text)
{
    return text.toUtf8();
}

// Meant for the small fixture files: one read of at most 4096 bytes. A file that cannot be opened
// gives "(missing)", which makes a comparison fail with a readable text.
QByteArray contentOfLong(const QString &path)
{
    const HANDLE h = ::CreateFileW(wide(longOf(path)), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                   OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return "(missing)";
    QByteArray data(4096, Qt::Uninitialized);
    DWORD read = 0;
    ::ReadFile(h, data.data(), DWORD(data.size()), &read, nullptr);
    ::CloseHandle(h);
    // `read` is still 0 if nothing was read, so the uninitialized buffer never shows up in the
    // result.
    data.truncate(read);
    return data;
}

// Calls `visit` with the bare name and attributes of each direct child, in whatever order the file
// system gives. A folder that cannot be searched is treated like an empty one.
template <typename Visit> void eachEntry(const QString &folder, Visit visit)
{
    WIN32_FIND_DATAW data;
    const HANDLE find = ::FindFirstFileW(wide(longOf(folder) + QStringLiteral("\\*")), &data);
    if (find == INVALID_HANDLE_VALUE)
        return;
    // FindFirstFileW has already filled `data` with the first entry, so the body must run before
    // the next one is asked for.
    do {
        const QString name = QString::fromWCharArray(data.cFileName);
        if (name != QLatin1String(".") && name != QLatin1String(".."))
            visit(name, data.dwFileAttributes);
    } while (::FindNextFileW(find, &data));
    ::FindClose(find);
}

// Every entry below `root` as "a/b/" (folder), "a/b = content" (file) or
// "a/b -> link", with the attributes the user sees when any, sorted.
QStringList treeBelow(const QString &root, const QString &prefix = {})
{
    QStringList tree;
    eachEntry(root, [&](const QString &name, DWORD attributes) {
        const QString path = root + QLatin1Char('\\') + name;
        QString line = prefix + name;
        // Tested before the directory bit, because a junction or folder symbolic link carries
        // both.
        if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
            line += QStringLiteral(" -> link");
        else if (attributes & FILE_ATTRIBUTE_DIRECTORY)
            line += QLatin1Char('/');
        else
            line += QStringLiteral(" = ") + QString::fromUtf8(contentOfLong(path));
        if (attributes & Seen)
            line += QStringLiteral(" [%1]").arg(attributes & Seen);
        tree.append(line);
        // Links are not entered, so the listing shows only what lies in the tree itself and cannot
        // run in circles.
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
            tree += treeBelow(path, line.section(QLatin1Char(' '), 0, 0));
    });
    // The search order is the file system's own, so two equal trees compare equal only after
    // sorting.
    tree.sort();
    return tree;
}

// Depth first, since RemoveDirectoryW takes only empty folders. Results are not checked; what
// cannot be removed is left behind.
void removeTree(const QString &path)
{
    // Read once, before the reset to normal below, which is needed because a read-only entry
    // refuses deletion. The saved bits still tell folder from file and link afterwards.
    const DWORD attributes = attributesOf(path);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return;
    ::SetFileAttributesW(wide(longOf(path)), FILE_ATTRIBUTE_NORMAL);
    // Entering a link would delete the contents of the folder it points to, which may lie outside
    // `path`.
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        eachEntry(path,
                  [&](const QString &name, DWORD) { removeTree(path + QLatin1Char('\\') + name); });
    // A junction or folder symbolic link has the directory bit too; RemoveDirectoryW then removes
    // the link and leaves its target alone.
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        ::RemoveDirectoryW(wide(longOf(path)));
    else
        ::DeleteFileW(wide(longOf(path)));
}

// A temporary folder that removes what the tests make in it whatever the
// names and attributes.
class Scratch : public TestDir {
public:
    // Runs before the base class destroys its QTemporaryDir, which then finds an empty folder. It
    // also runs when a check or a skip leaves a test early.
    ~Scratch()
    {
        eachEntry(path(), [&](const QString &name, DWORD) {
            removeTree(path() + QLatin1Char('\\') + name);
        });
    }
};

// One copy or move of a single row, set up as a plan and run without any user interface. The host
// and the result stay readable after run(), so a test can check messages, step counts and the
// flags of a failed run.
struct Run {
    CopyPlan plan;
    ScriptedCopyHost host;
    CopyResult result;

    // `rows` and `takesPart` go together by index, so one row needs exactly one flag. The results
    // likewise hold one flag for the row, however many destinations there are.
    Run(const QString &row, const QStringList &destinations, bool move = false)
    {
        plan.rows = {row};
        plan.takesPart = {true};
        plan.destinations = destinations;
        plan.mode = overwriteModeOf(1);
        plan.move = move;
    }
    // Copies, and for a move deletes what was copied; false when anything
    // was not copied or kept.
    bool run()
    {
        result = CopyJob(plan, host).run();
        // The list must be exactly one false. An empty list, as well as a true, counts as a
        // failure, and the sources are then not touched.
        if (result.error || result.IsNoCopyed != QList<bool>{false})
            return false;
        // Copying leaves the sources in place even for a move; this second pass deletes them,
        // guided by the flags the copy returned.
        return !plan.move ||
               deleteMovedSources(plan, result.IsNoCopyed, result.moved).kept == QList<bool>{false};
    }
};

// A junction at `path` to the folder `target` (both full paths), as the
// system's own tools make one; the system's reason when it cannot.
QString makeJunction(const QString &path, const QString &target)
{
    const QString substitute = QStringLiteral("\\??\\") + target;
    const QByteArray names =
        QByteArray(reinterpret_cast<const char *>(substitute.utf16()),
                   (substitute.size() + 1) * 2) +
        QByteArray(reinterpret_cast<const char *>(target.utf16()), (target.size() + 1) * 2);
    // Offset and byte length of the substitute name, then of the display name, without their
    // terminating zeros. For the target "C:\t" the substitute has 8 characters, so the values are
    // 0, 16, 18 and 8: the display name starts after 16 bytes and a 2-byte zero.
    const WORD lengths[4] = {0, WORD(substitute.size() * 2), WORD((substitute.size() + 1) * 2),
                             WORD(target.size() * 2)};
    // The header is a 4-byte tag, a 2-byte data length and 2 reserved bytes. Writing the length as
    // a little-endian DWORD fills the last two and leaves the reserved part zero. For "C:\t" it is
    // 8 + 18 + 10 = 36.
    const DWORD head[2] = {IO_REPARSE_TAG_MOUNT_POINT, DWORD(sizeof lengths + names.size())};
    std::vector<char> buffer(sizeof head + sizeof lengths + size_t(names.size()));
    std::memcpy(buffer.data(), head, sizeof head);
    std::memcpy(buffer.data() + sizeof head, lengths, sizeof lengths);
    std::memcpy(buffer.data() + sizeof head + sizeof lengths, names.constData(),
                size_t(names.size()));
    // A junction starts as an ordinary empty folder, to which the reparse data is then attached.
    if (!::CreateDirectoryW(wide(longOf(path)), nullptr))
        return systemText(::GetLastError());
    // Backup semantics are required to open a folder at all; the reparse flag opens the entry
    // itself instead of following it.
    const HANDLE h =
        ::CreateFileW(wide(longOf(path)), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    DWORD unused = 0;
    const bool made = h != INVALID_HANDLE_VALUE &&
                      ::DeviceIoControl(h, FSCTL_SET_REPARSE_POINT, buffer.data(),
                                        DWORD(buffer.size()), nullptr, 0, &unused, nullptr);
    // Taken before CloseHandle and RemoveDirectoryW, either of which may replace the last error.
    const DWORD error = ::GetLastError();
    if (h != INVALID_HANDLE_VALUE)
        ::CloseHandle(h);
    // An empty string means success. The attribute is checked as well, since the request can be
    // accepted without the folder becoming a link; the plain folder is then removed again.
    if (made && (attributesOf(path) & FILE_ATTRIBUTE_REPARSE_POINT))
        return {};
    ::RemoveDirectoryW(wide(longOf(path)));
    return made ? QStringLiteral("the folder was made, but is no reparse point")
                : systemText(error);
}

// The reparse data of the link at `path`; empty, with the system's code in
// `error`, when it cannot be read.
QByteArray reparseDataOf(const QString &path, DWORD *error = nullptr)
{
    // Asking only for attributes and sharing reads and writes keeps this from clashing with other
    // users of the link. Without the reparse flag the target would be opened instead.
    const HANDLE h = ::CreateFileW(
        wide(longOf(path)), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return {};
    QByteArray data(MAXIMUM_REPARSE_DATA_BUFFER_SIZE, Qt::Uninitialized);
    DWORD got = 0;
    const bool ok = ::DeviceIoControl(h, FSCTL_GET_REPARSE_POINT, nullptr, 0, data.data(),
                                      DWORD(data.size()), &got, nullptr);
    if (error)
        *error = ok ? 0 : ::GetLastError();
    ::CloseHandle(h);
    // Cut to the bytes received, so that two links can be compared byte for byte without the
    // uninitialized rest of the buffer.
    return ok ? data.left(got) : QByteArray();
}

} // namespace

// Each test builds its tree in a Scratch of its own, runs the job through Run and compares what is
// then on disk. Where a test both copies and moves, the move comes last because it deletes the
// source.
class TestWinNames : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void oddNamesCopiedAndMoved_data();
    void oddNamesCopiedAndMoved();
    void longPathCopiedMovedAndSummed();
    void relativePathsTakenFromTheCurrentFolder();
    void newFolderTakesTheSourceAttributes_data();
    void newFolderTakesTheSourceAttributes();
    void readOnlyFilesInAMovedFolder();
    void linksInATree_data();
    void linksInATree();
};

// Ordinary path parsing drops trailing dots and spaces, so "x. ." ends up as "x". The reserved
// names stand for devices when parsed, so they have no neighbour to make and `parsed` stays empty.
void TestWinNames::oddNamesCopiedAndMoved_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parsed"); // what a parsed path makes of it, made as well
    QTest::newRow("trailing dot") << str("報告.") << str("報告");
    QTest::newRow("trailing space") << str("bar ") << str("bar");
    QTest::newRow("dot and space") << str("x. .") << str("x");
    QTest::newRow("reserved name") << str("CON") << QString();
    QTest::newRow("reserved name with extension") << str("aux.txt") << QString();
}

void TestWinNames::oddNamesCopiedAndMoved()
{
    QFETCH(QString, name);
    QFETCH(QString, parsed);
    Scratch dir;
    const QString tree = dir(QStringLiteral("src\\tree"));
    makeFolder(dir(QStringLiteral("src")));
    makeFolder(tree);
    makeFile(tree + QLatin1Char('\\') + name, "odd");
    // The neighbour has 5 bytes and the odd file 3, so a call that loses the dot or space finds
    // the wrong file and gives itself away by size or content.
    if (!parsed.isEmpty())
        makeFile(tree + QLatin1Char('\\') + parsed, "plain");
    makeFolder(tree + QStringLiteral("\\deep"));
    makeFolder(tree + QStringLiteral("\\deep\\") + name);
    makeFile(tree + QStringLiteral("\\deep\\") + name + QStringLiteral("\\in.txt"), "deeper");
    const QStringList expected = treeBelow(tree);
    // The odd file, "deep", the odd folder in it and its "in.txt" make 4 lines; the neighbour adds
    // a fifth. This catches a fixture that was not made as meant.
    QCOMPARE(expected.size(), parsed.isEmpty() ? 4 : 5);
    const QString out = dir.folder(QStringLiteral("out"));
    const QString moved = dir.folder(QStringLiteral("moved"));

    // The platform calls the lists use.
    QVERIFY(platform::fileExists(tree + QLatin1Char('\\') + name));
    QCOMPARE(platform::fileSize(tree + QLatin1Char('\\') + name), 3);
    QVERIFY(platform::directoryExists(tree + QStringLiteral("\\deep\\") + name));
    QCOMPARE(platform::countFiles(tree), parsed.isEmpty() ? 2 : 3);
    // "odd" and "deeper" have 3 + 6 = 9 bytes; "plain" adds 5 for 14.
    QCOMPARE(platform::folderSize(tree).bytes, parsed.isEmpty() ? 9 : 14);

    Run copy(tree, {out});
    QCOMPARE(countRunFiles(copy.plan), parsed.isEmpty() ? 2 : 3);
    QVERIFY(copy.run());
    QCOMPARE(copy.host.messages, QStringList());
    QCOMPARE(treeBelow(out + QStringLiteral("\\tree")), expected);

    Run move(tree, {moved}, true);
    QVERIFY(move.run());
    QCOMPARE(move.host.messages, QStringList());
    QCOMPARE(treeBelow(moved + QStringLiteral("\\tree")), expected);
    QVERIFY(!exists(tree));
}

void TestWinNames::longPathCopiedMovedAndSummed()
{
    Scratch dir;
    const QString tree = dir(QStringLiteral("src\\tree"));
    makeFolder(dir(QStringLiteral("src")));
    makeFolder(tree);
    makeFile(tree + QStringLiteral("\\top.txt"), "top");
    QString deep = tree;
    QString relative = str("tree");
    // Each level adds a backslash, a digit, a dash and 44 characters, 47 in all, until the folder
    // path reaches 300. Each name stays well below the limit of 255 for one component; only the
    // whole path is too long for MAX_PATH.
    for (int level = 0; deep.size() < 300; ++level) {
        const QString name = QStringLiteral("%1-").arg(level) + QString(44, QChar(u'深'));
        deep += QLatin1Char('\\') + name;
        relative += QLatin1Char('\\') + name;
        makeFolder(deep);
    }
    const QString file = deep + str("\\最後.txt");
    makeFile(file, "bottom");
    QVERIFY(file.size() > 300);
    const QString out = dir.folder(QStringLiteral("out"));
    const QString moved = dir.folder(QStringLiteral("moved"));

    QCOMPARE(platform::countFiles(tree), 2);
    // "top" and "bottom" have 3 + 6 bytes; a walk that stopped at the long part would give 3.
    QCOMPARE(platform::folderSize(tree).bytes, 9);
    QCOMPARE(platform::fileSize(file), 6);

    Run copy(tree, {out});
    QCOMPARE(countRunFiles(copy.plan), 2);
    QVERIFY(copy.run());
    QCOMPARE(copy.host.messages, QStringList());
    // One step for each of the two files, so the file at the long path was reported as well.
    QCOMPARE(copy.host.steps, 2);
    const QString copied = out + QLatin1Char('\\') + relative + str("\\最後.txt");
    QCOMPARE(contentOfLong(copied), QByteArray("bottom"));
    QCOMPARE(platform::folderSize(out).bytes, 9);

    Run move(tree, {moved}, true);
    QVERIFY(move.run());
    QCOMPARE(move.host.messages, QStringList());
    QCOMPARE(contentOfLong(moved + QLatin1Char('\\') + relative + str("\\最後.txt")),
             QByteArray("bottom"));
    // The copy in "out" was made from the same source and serves as the reference, since the
    // source is gone by now.
    QCOMPARE(treeBelow(moved + QStringLiteral("\\tree")),
             treeBelow(out + QStringLiteral("\\tree")));
    QVERIFY(!exists(tree));
}

void TestWinNames::relativePathsTakenFromTheCurrentFolder()
{
    Scratch dir;
    makeFolder(dir(QStringLiteral("here")));
    makeFile(dir(QStringLiteral("here\\末尾.")), "dot");
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    // Declared after `dir`, so it runs first: Windows does not remove a folder that is the
    // process's current one, and Scratch could not clean up.
    const auto back = qScopeGuard([&] { QDir::setCurrent(before); });

    // "." and ".." are steps of the path, never names sent to the system;
    // the name's own trailing dot stays.
    QVERIFY(platform::directoryExists(QStringLiteral(".")));
    QVERIFY(platform::fileExists(str("here\\..\\here\\.\\末尾.")));
    QCOMPARE(platform::fileSize(str("here/末尾.")), 3);
    // Only the name with the dot exists, so finding this one would mean that the dot had been
    // stripped.
    QVERIFY(!platform::fileExists(str("here\\末尾")));
    QCOMPARE(platform::countFiles(QStringLiteral("here")), 1);
    const platform::Folder folder = platform::Folder::open(QStringLiteral("here\\..\\here"));
    QVERIFY(folder.valid());
    // Compared by file identity, not by path: the parent of "here" must be the scratch folder
    // itself, although it was reached by a relative path containing "..".
    QVERIFY(folder.openChild(platform::NativeName::fromText(QStringLiteral("..")), true).id() ==
            platform::fileIdOf(dir.path()));
}

void TestWinNames::newFolderTakesTheSourceAttributes_data()
{
    QTest::addColumn<int>("attributes");
    QTest::newRow("hidden") << int(FILE_ATTRIBUTE_HIDDEN);
    QTest::newRow("system") << int(FILE_ATTRIBUTE_SYSTEM);
    QTest::newRow("hidden and system") << int(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    QTest::newRow("read-only") << int(FILE_ATTRIBUTE_READONLY);
}

void TestWinNames::newFolderTakesTheSourceAttributes()
{
    QFETCH(int, attributes);
    Scratch dir;
    const QString source = dir.folder(QStringLiteral("src\\設定"));
    dir.file(QStringLiteral("src\\設定\\中.txt"), "in");
    dir.folder(QStringLiteral("src\\設定\\下"));
    // Set last, after the contents are made. Both the folder and its subfolder must keep the
    // attribute, or the comparisons below would say nothing about the copy.
    if (!setAttributes(source, DWORD(attributes)) ||
        !setAttributes(source + str("\\下"), DWORD(attributes)))
        QSKIP("the system does not keep this attribute on a folder");
    const QString fresh = dir.folder(QStringLiteral("fresh"));
    const QString existing = dir.folder(QStringLiteral("existing"));
    dir.folder(QStringLiteral("existing\\設定"));
    const QString moved = dir.folder(QStringLiteral("moved"));

    // One run with two destinations: in "fresh" both folders have to be made, in "existing" only
    // the inner one.
    Run copy(source, {fresh, existing});
    QVERIFY(copy.run());
    QCOMPARE(copy.host.messages, QStringList());
    QCOMPARE(attributesOf(fresh + str("\\設定")) & Seen, DWORD(attributes));
    QCOMPARE(attributesOf(fresh + str("\\設定\\下")) & Seen, DWORD(attributes));
    QCOMPARE(contentOfLong(fresh + str("\\設定\\中.txt")), QByteArray("in"));
    // A folder that was there keeps its own; one made inside it takes the source's.
    QCOMPARE(attributesOf(existing + str("\\設定")) & Seen, DWORD(0));
    QCOMPARE(attributesOf(existing + str("\\設定\\下")) & Seen, DWORD(attributes));
    QCOMPARE(contentOfLong(existing + str("\\設定\\中.txt")), QByteArray("in"));

    // In the read-only row this also needs read-only folders to be deleted, which RemoveDirectoryW
    // refuses until the attribute is cleared.
    Run move(source, {moved}, true);
    QVERIFY(move.run());
    QCOMPARE(attributesOf(moved + str("\\設定")) & Seen, DWORD(attributes));
    QVERIFY(!exists(source));
}

void TestWinNames::readOnlyFilesInAMovedFolder()
{
    Scratch dir;
    const QString tree = dir.folder(QStringLiteral("src\\tree"));
    const QString readOnly = dir.file(QStringLiteral("src\\tree\\読み取り専用.txt"), "ro");
    const QString deeper = dir.file(QStringLiteral("src\\tree\\sub\\also.txt"), "ro2");
    const QString hidden = dir.file(QStringLiteral("src\\tree\\hidden.txt"), "h");
    dir.file(QStringLiteral("src\\tree\\plain.txt"), "p");
    QVERIFY(setAttributes(readOnly, FILE_ATTRIBUTE_READONLY));
    // The archive bit lies outside Seen, so this file is expected as [1] below, while hidden.txt,
    // with 2 + 1, is expected as [3].
    QVERIFY(setAttributes(deeper, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE));
    QVERIFY(setAttributes(hidden, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY));
    const QString moved = dir.folder(QStringLiteral("moved"));

    // Three of the four sources are read-only, one of them in a subfolder, and a read-only file
    // cannot be deleted as it is. run() is true only if the deleting pass kept nothing.
    Run move(tree, {moved}, true);
    QVERIFY(move.run());
    QCOMPARE(move.host.messages, QStringList());
    // The copies are read-only as their sources were, and hidden only where
    // the source was.
    QCOMPARE(treeBelow(moved + QStringLiteral("\\tree")),
             strings({"hidden.txt = h [3]", "plain.txt = p", "sub/", "sub/also.txt = ro2 [1]",
                      "読み取り専用.txt = ro [1]"}));
    QVERIFY(!exists(tree));
}

void TestWinNames::linksInATree_data()
{
    QTest::addColumn<bool>("junction");
    QTest::newRow("junction") << true;
    QTest::newRow("folder symbolic link") << false;
}

void TestWinNames::linksInATree()
{
    QFETCH(bool, junction);
    Scratch dir;
    // The target lies beside the tree, not in it, so whatever happens to x.txt can only have come
    // through the link.
    const QString outside = dir.folder(QStringLiteral("src\\外"));
    dir.file(QStringLiteral("src\\外\\x.txt"), "outside");
    const QString tree = dir.folder(QStringLiteral("src\\tree"));
    dir.file(QStringLiteral("src\\tree\\a.txt"), "a");
    const QString link = tree + str("\\リンク");
    if (junction) {
        // Failing to make the link is a property of the system the test runs on, so it skips with
        // the reason instead of failing.
        const QString why = makeJunction(link, outside);
        if (!why.isEmpty())
            QSKIP(local(QStringLiteral("no junction can be made here: ") + why).constData());
    } else if (!::CreateSymbolicLinkW(wide(longOf(link)), wide(outside),
                                      SYMBOLIC_LINK_FLAG_DIRECTORY |
                                          SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE)) {
        QSKIP(local(QStringLiteral("no folder symbolic link can be made here: ") +
                    systemText(::GetLastError()))
                  .constData());
    } else if (!exists(link) || !(attributesOf(link) & FILE_ATTRIBUTE_REPARSE_POINT)) {
        // Wine answers success and makes nothing.
        QSKIP("the system reports a folder symbolic link made, but none is there");
    }
    DWORD unreadable = 0;
    // Taken before any run, because the move removes the source link; both copies are compared
    // with these bytes.
    const QByteArray data = reparseDataOf(link, &unreadable);
    const QString out = dir.folder(QStringLiteral("out"));
    const QString moved = dir.folder(QStringLiteral("moved"));

    if (data.isEmpty()) {
        // A link the system makes but cannot read back (Wine's symbolic
        // links) cannot be copied: that entry fails with its message, the
        // rest of the tree is copied, and a move keeps everything.
        qInfo("the link cannot be read here (%s): its copy must fail",
              local(systemText(unreadable)).constData());
        // Set up as a move, although run() stops before the deleting pass because the row's flag
        // is true. That is why both entries are still expected in the source below.
        Run copy(tree, {out}, true);
        copy.run();
        QCOMPARE(copy.result.IsNoCopyed, QList<bool>{true});
        QCOMPARE(copy.host.messages, QStringList{CopyTexts::failure(link, out + str("\\tree"))});
        QCOMPARE(treeBelow(out + QStringLiteral("\\tree")), strings({"a.txt = a"}));
        QCOMPARE(treeBelow(tree), strings({"a.txt = a", "リンク -> link"}));
        QCOMPARE(contentOfLong(outside + QStringLiteral("\\x.txt")), QByteArray("outside"));
        return;
    }

    // Copied as the link itself, pointing where the source's points, never
    // followed.
    Run copy(tree, {out});
    // Counting x.txt in place of the link would give 2 as well; the listing and the reparse data
    // below tell the two cases apart.
    QCOMPARE(countRunFiles(copy.plan), 2);
    QVERIFY(copy.run());
    QCOMPARE(copy.host.messages, QStringList());
    QCOMPARE(treeBelow(out + QStringLiteral("\\tree")), strings({"a.txt = a", "リンク -> link"}));
    // Equal bytes mean the same kind of link with the same target, which the listing alone,
    // showing just "-> link", does not prove.
    QCOMPARE(reparseDataOf(out + str("\\tree\\リンク")), data);

    Run move(tree, {moved}, true);
    QVERIFY(move.run());
    QCOMPARE(reparseDataOf(moved + str("\\tree\\リンク")), data);
    QVERIFY(!exists(tree));
    // Deleting the moved source must remove the link and not reach through it to the files of its
    // target.
    QCOMPARE(contentOfLong(outside + QStringLiteral("\\x.txt")), QByteArray("outside"));
}

// No test needs a window, so a plain QCoreApplication is enough. The moc include must follow
// because a class with Q_OBJECT is defined in a source file.
QTEST_GUILESS_MAIN(TestWinNames)
#include "tst_winnames.moc"
