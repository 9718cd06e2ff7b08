/*
 * Runs real moves on temporary folders by clicking the main window's move button, then compares
 * the disk, the source list and the messages with what the situation should leave. Each test
 * builds its files with TestDir, fills both lists of a CopyFixture and clicks BtnMove. The click
 * returns when the run is over, so whatever has to happen during a run is set up before it, as a
 * DuringFile timer or a turn hook on the form's events. Expected trees, contents and access rules
 * are likewise recorded before the click, because a successful move removes the sources they are
 * read from.
 */
#include "CopyFixture.h"
#include "copy/CopyTexts.h"
#include "support/Privileges.h"
#include "support/Strings.h"
#include "support/TestDir.h"
#include "support/TestMain.h"

#include <QDirIterator>
#include <QRandomGenerator>
#include <QTimer>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include "support/AccessRules.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

// Moves through the window in the situations where a move could lose data:
// afterwards every byte of every source still exists, at the source or as
// a complete copy, and the rows whose source stays are kept.
class TestMoveLoss : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void nothingIsLost_data();
    void nothingIsLost();
    void sameFileRefused_data();
    void sameFileRefused();
    void ordinaryMoveIntoTwoDestinations();
    void cancelWhileWaitingForTheDisk();
    void listChangedAfterTheRun();
    void accessRulesTravel_data();
    void accessRulesTravel();
};

namespace {

// Every file below `root` (raw names, links not followed) with its content.
QMap<QByteArray, QByteArray> filesBelow(const QByteArray &root)
{
    QMap<QByteArray, QByteArray> files;
    // Hidden and System widen the walk to entries a plain listing leaves out, so a file of that
    // sort cannot vanish unnoticed.
    QDirIterator it(QFile::decodeName(root), QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // A file that cannot be opened gets no entry, so the map covers readable files alone. Keys
        // are relative to root and start with a slash, such as "/s/a.txt", which the search for
        // copies relies on.
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            files.insert(QFile::encodeName(path).mid(root.size()), f.readAll());
    }
    return files;
}

void appendTo(const QString &path, const QByteArray &data)
{
    // The QFile closes at the end of the function, so the added bytes are in the file before the
    // interrupted copy goes on.
    QFile f(path);
    if (f.open(QIODevice::Append))
        f.write(data);
}

// Runs `action` once, at the first event turn in which the progress window
// shows bytes of `file`.
struct DuringFile {
    QTimer timer;
    DuringFile(CopyFixture &f, const QString &file, const std::function<void()> &action)
    {
        // Interval 0 makes the timer fire in each turn of the event loop, including the turns the
        // run takes while it copies. The slot captures this, so the object must stay at one
        // address, which the unique_ptr in the test ensures.
        timer.setInterval(0);
        QObject::connect(&timer, &QTimer::timeout, &f.form, [this, &f, file, action] {
            // The file name alone is not enough: an empty byte label or one starting with "0/0" is
            // passed over, so the action waits until the window shows a real byte count for the
            // file.
            const QString bytes = f.progress->LblProgress->text();
            if (f.progress->LblFileName->text() != file || bytes.isEmpty() ||
                bytes.startsWith(QLatin1String("0/0")))
                return;
            // Stopped before the action runs, so the action cannot be started a second time, even
            // if it lets events through.
            timer.stop();
            action();
        });
        timer.start();
    }
};

} // namespace

void TestMoveLoss::nothingIsLost_data()
{
    QTest::addColumn<QString>("case_");
    QTest::addColumn<QString>("message"); // the start of the first message, if any
    // In each text %1 stands for the temporary folder and is filled in when the test compares. An
    // empty text means that no message at all may appear.
    QTest::newRow("destination inside the folder source")
        << "inside" << str("\"%1/s\"を、その中にある");
    QTest::newRow("destination is the file's folder by a link")
        << "linked file" << str("\"%1/s/a.txt\"を同じフォルダ");
    QTest::newRow("destination is the folder's parent by a link")
        << "linked folder" << str("\"%1/s\"を同じフォルダ");
    QTest::newRow("destination is the folder's parent by a bind mount")
        << "bind mount" << str("\"%1/s\"を同じフォルダ");
    // Left out silently, and kept: nothing of the row is removed.
    QTest::newRow("unreadable subfolder")
        << "unreadable" << str("登録削除するファイル/フォルダを選択してください。");
    QTest::newRow("subfolder name that is not UTF-8") << "not utf-8" << QString();
    QTest::newRow("two sources of one name") << "same name" << str("\"%1/Z/report.txt\"は");
    QTest::newRow("file written to after its copy") << "grows" << str("\"%1/s/log.txt\"は");
    QTest::newRow("file created in the folder after its listing") << "created" << str("\"%1/s\"は");
    QTest::newRow("empty folder that cannot be made") << "blocked" << str("\"%1/s/empty\"を\n");
}

// Every case starts from the same tree and the same guesses, then changes the rows, the
// destination, the rows expected to stay, or what happens during the run. The move and the checks
// after it are shared by all cases.
void TestMoveLoss::nothingIsLost()
{
    QFETCH(QString, case_);
    QFETCH(QString, message);
#ifdef Q_OS_WIN
    if (case_ == QLatin1String("bind mount"))
        QSKIP("bind mounts are Linux only");
    if (case_ == QLatin1String("unreadable"))
        QSKIP(FANFILE_NEEDS_MODES);
    if (case_ == QLatin1String("not utf-8"))
        QSKIP(FANFILE_NEEDS_POSIX_FILES);
    if (case_.startsWith(QLatin1String("linked")))
        QSKIP(FANFILE_NEEDS_SYMLINKS);
#endif
    // Mode bits do not hold root back, so the folder closed with mode 0 would be read and the
    // situation would not arise.
    if (case_ == QLatin1String("unreadable") && permissionsIgnored())
        QSKIP("root reads every folder");
    CopyFixture f;
    TestDir dir;
    const QString s = dir.folder(QStringLiteral("s"));
    dir.file(QStringLiteral("s/a.txt"), "a");
    dir.file(QStringLiteral("s/sub/b.txt"), "b");
    QString dst = dir.folder(QStringLiteral("dst"));
    QStringList rows = {s};
    // The starting guess is that the source row stays; cases in which other rows stay, or none,
    // replace this list.
    QStringList keptRows = {s};
    std::unique_ptr<DuringFile> during;
    std::function<void()> cleanup = [] {};
    // 24 MiB keeps the copy of big.bin going for a while, which gives DuringFile turns in which
    // the window shows its bytes.
    const QByteArray big = randomData(24 * 1024 * 1024);
    // Mode 1 overwrites without asking, so no question holds up the run and the sources are not
    // protected by a user's answer.
    f.setMode(1);

    if (case_ == QLatin1String("inside")) {
        dst = dir(QStringLiteral("s/sub"));
    } else if (case_ == QLatin1String("linked file")) {
        rows = keptRows = {dir(QStringLiteral("s/a.txt"))};
        // The alias leads to s, so the target alias/a.txt is the source s/a.txt itself.
        dst = dir.symlink(QStringLiteral("alias"), s);
    } else if (case_ == QLatin1String("linked folder")) {
        // Here the alias leads to the parent, so the target alias/s is the source folder itself.
        dst = dir.symlink(QStringLiteral("alias"), dir.path());
    }
#ifndef Q_OS_WIN
    else if (case_ == QLatin1String("bind mount")) {
        // The mount makes dst show the whole temporary folder, so dst/s is s again, this time with
        // no symbolic link in the path that could be resolved to find out.
        const QByteArray at = QFile::encodeName(dst);
        if (::mount(QFile::encodeName(dir.path()).constData(), at.constData(), nullptr, MS_BIND,
                    nullptr) != 0)
            QSKIP("cannot bind-mount here");
        // MNT_DETACH takes the mount out of the tree at once, even if something below it is still
        // open.
        cleanup = [at] { ::umount2(at.constData(), MNT_DETACH); };
    } else if (case_ == QLatin1String("unreadable")) {
        dir.file(QStringLiteral("s/closed/secret.txt"), "secret");
        ::chmod(QFile::encodeName(dir(QStringLiteral("s/closed"))).constData(), 0);
        cleanup = [&] {
            ::chmod(QFile::encodeName(dir(QStringLiteral("s/closed"))).constData(), 0755);
        };
    } else if (case_ == QLatin1String("not utf-8")) {
        // A lone 0xE9 byte is not valid UTF-8 and would not survive a trip through QString, so
        // these names are put together as bytes and handed straight to the system calls.
        const QByteArray folder = QFile::encodeName(s) + "/caf\xe9";
        QCOMPARE(::mkdir(folder.constData(), 0755), 0);
        const int fd =
            ::open(QByteArray(folder + "/d\xe9j\xe0.txt").constData(), O_WRONLY | O_CREAT, 0644);
        QCOMPARE(::write(fd, "old archive", 11), ssize_t(11));
        ::close(fd);
        // Unlike the default, the move is expected to succeed as a whole, so no row stays.
        keptRows = {};
        // Source and copy are both tried, wherever the move left them; calls on a missing name
        // just fail. The file goes before its folder because rmdir takes only an empty one.
        cleanup = [folder, dst] {
            const QByteArray copy = QFile::encodeName(dst) + "/s/caf\xe9";
            for (const QByteArray &f : {folder, copy}) {
                ::unlink(QByteArray(f + "/d\xe9j\xe0.txt").constData());
                ::rmdir(f.constData());
            }
        };
    }
#endif
    else if (case_ == QLatin1String("same name")) {
        // Both rows aim at dst/report.txt. The first gets it; the second must not overwrite that
        // copy, even in mode 1, so Z/report.txt stays.
        rows = {dir.file(QStringLiteral("X/report.txt"), "X"),
                dir.file(QStringLiteral("Z/report.txt"), "Z")};
        keptRows = {rows[1]};
    } else if (case_ == QLatin1String("grows")) {
        // The order matters: log.txt comes first, so it has already been copied when the window
        // shows bytes of big.bin and the action appends to it.
        rows = {dir.file(QStringLiteral("s/log.txt"), "log"),
                dir.file(QStringLiteral("s/big.bin"), big)};
        keptRows = {rows[0]};
        during = std::make_unique<DuringFile>(f, QStringLiteral("big.bin"),
                                              [&] { appendTo(rows[0], " more"); });
    } else if (case_ == QLatin1String("created")) {
        // The new file appears while big.bin is being copied, too late for the listing of s.
        // Removing s with everything in it would destroy it, so the row has to stay.
        dir.file(QStringLiteral("s/big.bin"), big);
        during = std::make_unique<DuringFile>(
            f, QStringLiteral("big.bin"), [&] { dir.file(QStringLiteral("s/new.txt"), "new"); });
    } else if (case_ == QLatin1String("blocked")) {
        // A file already sits where the folder s/empty should be made, so that folder cannot
        // arrive and s has to stay.
        dir.folder(QStringLiteral("s/empty"));
        dir.file(QStringLiteral("dst/s/empty"), "a file in the folder's place");
    }

    const QByteArray root = QFile::encodeName(dir.path());
    // Taken after the case has been set up, so mounts, closed folders and blocking files are
    // already in place and count as the state to preserve.
    const QMap<QByteArray, QByteArray> before = filesBelow(root);
    f.form.AddCopyFiles(rows);
    f.form.AddPasteFoldas({dst});
    f.ui->BtnMove->click();
    const QMap<QByteArray, QByteArray> after = filesBelow(root);
    // Runs before the first check because a failing QVERIFY or QCOMPARE returns at once and would
    // leave the mount or the closed folder behind. The second map is read earlier, while the
    // situation still holds.
    cleanup();

    // Every file of before is still there, or a complete copy of it is.
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (after.value(it.key()) == it.value())
            continue;
        // A copy counts if it has the same file name and content and was not there before. In
        // "grows", /s/log.txt changes from "log" to "log more", so the new /dst/log.txt holding
        // "log" has to be found. A file that already existed proves nothing about this move.
        bool copied = false;
        for (auto a = after.cbegin(); a != after.cend() && !copied; ++a)
            copied = a.key().endsWith(it.key().mid(it.key().lastIndexOf('/'))) &&
                     a.value() == it.value() && !before.contains(a.key());
        QVERIFY2(copied, it.key().constData());
    }
    QCOMPARE(f.sourceRows(), keptRows);
    const QStringList texts = f.messages.plainTexts();
    if (message.isEmpty()) {
        QVERIFY2(texts.isEmpty(), qPrintable(texts.join(u'|')));
    } else {
        QVERIFY(!texts.isEmpty());
        // The folder is filled in first and the separators converted after, so the paths match on
        // Windows too. Comparing just the start leaves the rest of the wording free.
        QVERIFY2(texts.first().startsWith(QDir::toNativeSeparators(message.arg(dir.path()))),
                 qPrintable(texts.first()));
    }
    QVERIFY(f.idle());
}

void TestMoveLoss::sameFileRefused_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("hardLink");
    // Three modes with two kinds of link give six rows.
    for (int mode = 0; mode < 3; ++mode) {
        QTest::addRow("folder by a link, mode %d", mode) << mode << false;
        QTest::addRow("the file by a hard link, mode %d", mode) << mode << true;
    }
}

// The source itself under another path is never a target, whatever the mode.
void TestMoveLoss::sameFileRefused()
{
    QFETCH(int, mode);
    QFETCH(bool, hardLink);
    CopyFixture f;
    TestDir dir;
    const QString source = dir.file(QStringLiteral("s/a.txt"), "only copy");
    QString dst;
    // With a hard link, dst/a.txt and s/a.txt are two names of one file, so overwriting the target
    // would destroy the only content there is. The paths alone do not show this.
    if (hardLink) {
        dst = dir.folder(QStringLiteral("dst"));
#ifdef Q_OS_WIN
        const QString second = dst + QStringLiteral("\\a.txt");
        QVERIFY(::CreateHardLinkW(reinterpret_cast<const wchar_t *>(second.utf16()),
                                  reinterpret_cast<const wchar_t *>(source.utf16()), nullptr));
#else
        QCOMPARE(::link(QFile::encodeName(source).constData(),
                        QFile::encodeName(dst + QStringLiteral("/a.txt")).constData()),
                 0);
#endif
    } else {
#ifdef Q_OS_WIN
        QSKIP(FANFILE_NEEDS_SYMLINKS);
#endif
        dst = dir.symlink(QStringLiteral("alias"), dir(QStringLiteral("s")));
    }
    f.setMode(mode);
    f.form.AddCopyFiles({source});
    f.form.AddPasteFoldas({dst});
    f.ui->BtnMove->click();

    // value(0) gives an empty entry when there was no message, so the comparison fails instead of
    // reading past the end.
    QCOMPARE(f.messages.entries.value(0).text, CopyTexts::sameFolder(source));
    QCOMPARE(contentOf(source), QByteArray("only copy"));
    // Just a.txt: the refusal must not leave another file beside it, whichever mode is set.
    QCOMPARE(QDir(dst).entryList(QDir::Files), QStringList{QStringLiteral("a.txt")});
    QCOMPARE(f.sourceRows(), QStringList{source});
    QCOMPARE(f.mode(), mode);
}

void TestMoveLoss::ordinaryMoveIntoTwoDestinations()
{
    CopyFixture f;
    TestDir dir;
    // 3 MiB plus 5 bytes is 3,145,733, not a multiple of any usual block size, so the copy has to
    // handle a short last block.
    const QByteArray big = randomData(3 * 1024 * 1024 + 5);
    const QString file = dir.file(str("src/報告.txt"), "report");
    const QString tree = dir.folder(str("src/木"));
    dir.file(str("src/木/big.bin"), big);
    dir.file(str("src/木/下/深い/c.txt"), "c");
    dir.folder(str("src/木/空"));
    const QString d1 = dir.folder(QStringLiteral("d1"));
    const QString d2 = dir.folder(QStringLiteral("d2"));
    const QStringList expected = treeOf(dir(QStringLiteral("src")));
    f.form.AddCopyFiles({file, tree});
    f.form.AddPasteFoldas({d1, d2});
    f.ui->BtnMove->click();

    QVERIFY(f.messages.entries.isEmpty());
    QCOMPARE(treeOf(d1), expected);
    QCOMPARE(treeOf(d2), expected);
    QCOMPARE(contentOf(d2 + str("/木/big.bin")), big);
    QCOMPARE(treeOf(dir(QStringLiteral("src"))), QStringList());
    QCOMPARE(f.sourceRows(), QStringList());
    // Three files (報告.txt, big.bin and c.txt) for two destinations make 6; the folders, the empty
    // one included, do not add to it.
    QCOMPARE(f.progress->ProgressBar1->value(), 6);
    QVERIFY(f.idle());
}

// The move waits for its copies to reach the disk with the progress window
// up and saying so; Cancel then keeps every source.
void TestMoveLoss::cancelWhileWaitingForTheDisk()
{
    CopyFixture f;
    TestDir dir;
    dir.file(QStringLiteral("src/t/b"), "b");
    const QString dst = dir.folder(QStringLiteral("dst"));
    f.form.AddCopyFiles({dir.file(QStringLiteral("src/a"), "a"), dir(QStringLiteral("src/t"))});
    f.form.AddPasteFoldas({dst});
    QString label;
    bool windowUp = false;
    // The hook looks for the waiting text and acts once: after the first hit the label is no
    // longer empty. It reads the label and the windows before it clicks Cancel, which may change
    // them.
    f.form.events().setTurnHook([&] {
        if (f.progress->LblFileName->text() != CopyTexts::waitingForDisk() || !label.isEmpty())
            return;
        label = f.progress->LblFileName->text();
        windowUp = f.form.copyingForm()->isVisible() && !f.form.isVisible();
        f.progress->BtnCancelCopy->click();
    });
    f.ui->BtnMove->click();
    // The hook refers to local variables that are destroyed before f, so it is taken off while
    // they still exist.
    f.form.events().setTurnHook({});

    QCOMPARE(label, CopyTexts::waitingForDisk());
    QVERIFY(windowUp);
    // The cancel comes after the copying, so the copies stay complete in dst while the sources are
    // untouched. Both rows are flagged as not copied all the same and remain in the list.
    QCOMPARE(treeOf(dst), strings({"a = a", "t/", "t/b = b"}));
    QCOMPARE(treeOf(dir(QStringLiteral("src"))), strings({"a = a", "t/", "t/b = b"}));
    QCOMPARE(f.form.isNoCopyed(), QList<bool>({true, true}));
    QCOMPARE(f.sourceRows().size(), 2);
    QVERIFY(f.idle());
}

// Rows removed and added in the turn after the run: the move's rows are
// found by their paths, and a new row is left alone.
void TestMoveLoss::listChangedAfterTheRun()
{
    CopyFixture f;
    TestDir dir;
    const QString a = dir.file(QStringLiteral("src/a"), "a");
    const QString b = dir.file(QStringLiteral("src/b"), "b");
    const QString c = dir.file(QStringLiteral("other/c"), "c");
    const QString dst = dir.folder(QStringLiteral("dst"));
    f.form.AddCopyFiles({a, b});
    f.form.AddPasteFoldas({dst});
    bool changed = false;
    f.form.events().setTurnHook([&] {
        // The main window visible and the progress window hidden means the run has ended, though
        // the click on BtnMove has not returned yet.
        if (changed || !f.form.isVisible() || f.form.copyingForm()->isVisible())
            return;
        // Set before the list is touched, so a turn taken inside those calls does not change it a
        // second time.
        changed = true;
        // Removing a and adding c turns the list from a, b into b, c. Clearing the move's rows by
        // their old positions 0 and 1 would take c out as well.
        f.ui->ListViewCopyFiles->topLevelItem(0)->setSelected(true);
        f.ui->BtnClear_CopyFiles->click();
        f.form.AddCopyFiles({c});
    });
    f.ui->BtnMove->click();
    f.form.events().setTurnHook({});

    QVERIFY(changed);
    QCOMPARE(treeOf(dst), strings({"a = a", "b = b"}));
    QVERIFY(!QFile::exists(a));
    QVERIFY(!QFile::exists(b));
    QCOMPARE(f.sourceRows(), QStringList{c});
    QVERIFY(QFile::exists(c));
}

void TestMoveLoss::accessRulesTravel_data()
{
    QTest::addColumn<bool>("plainTarget"); // a file system without ACLs or attributes
    QTest::newRow("into a folder that holds them") << false;
    QTest::newRow("onto a file system without them") << true;
}

// A file shared by an ACL and a folder with a default ACL, moved: they
// arrive with their access rules, or, where the target cannot hold them,
// their copies grant no more than the sources and the sources stay.
void TestMoveLoss::accessRulesTravel()
{
#ifdef Q_OS_WIN
    QSKIP("POSIX access lists and extended attributes; Windows attributes: tst_winplatform");
#else
    using namespace access_rules;
    QFETCH(bool, plainTarget);
    CopyFixture f;
    TestDir dir;
    // Declared after dir, so it is destroyed first and the file system is gone before the
    // temporary folder is.
    std::unique_ptr<NoAttributesFileSystem> plain;
    const QString dst = dir.folder(QStringLiteral("dst"));
    if (plainTarget) {
        plain = std::make_unique<NoAttributesFileSystem>(dst);
        if (plain->path().isEmpty())
            QSKIP("cannot mount a ramfs here (root only)");
    }
    const QString file = dir.file(str("src/共有.txt"), "shared");
    ::chmod(QFile::encodeName(file).constData(), 0600);
    QVERIFY(setAttribute(file, "user.xdg.comment", "memo"));
    if (!setAcl(file, QStringLiteral("u:%1:r").arg(otherUser())))
        QSKIP("no ACLs here (setfacl missing?)");
    const QString folder = dir.folder(str("src/チーム"));
    // Created before the folder gets its default ACL, which applies only to entries made
    // afterwards, so this file inherits nothing from it.
    dir.file(str("src/チーム/中.txt"), "inside");
    ::chmod(QFile::encodeName(folder).constData(), 0700);
    QVERIFY(setAcl(folder, QStringLiteral("u:%1:rx").arg(otherUser())));
    // The last argument selects the default ACL, the rules that new entries in the folder inherit;
    // the call above set the folder's own.
    QVERIFY(setAcl(folder, QStringLiteral("u:%1:rx").arg(otherUser()), true));
    const QByteArray fileAcl = aclOf(file);
    const QByteArray folderAcl = aclOf(folder);
    const QByteArray folderDefaults = aclOf(folder, true);
    // Read after setAcl, because once an ACL names another user the group bits of the mode show
    // its mask and no longer the owning group's rights.
    const int fileMode = modeOf(file);

    f.form.AddCopyFiles({file, folder});
    f.form.AddPasteFoldas({dst});
    f.ui->BtnMove->click();

    const QString copiedFile = dst + str("/共有.txt");
    const QString copiedFolder = dst + str("/チーム");
    QCOMPARE(contentOf(copiedFile), QByteArray("shared"));
    QCOMPARE(contentOf(copiedFolder + str("/中.txt")), QByteArray("inside"));
    if (!plainTarget) {
        QVERIFY2(f.messages.entries.isEmpty(), qPrintable(f.messages.texts().join(u'|')));
        QCOMPARE(aclOf(copiedFile), fileAcl);
        QCOMPARE(modeOf(copiedFile), fileMode);
        QCOMPARE(attributeOf(copiedFile, "user.xdg.comment"), QByteArray("memo"));
        QCOMPARE(aclOf(copiedFolder), folderAcl);
        QCOMPARE(aclOf(copiedFolder, true), folderDefaults);
        QVERIFY(!QFile::exists(file));
        QVERIFY(!QFile::exists(folder));
        QCOMPARE(f.sourceRows(), QStringList());
    } else {
        // The group bits come from the group entry (none), not the mask.
        QCOMPARE(modeOf(copiedFile), 0600);
        // The named user's rx shows up as a group mask, so the folder's mode reads 0750. Copied as
        // it stands to a file system without ACLs, it would let the owning group in, which the
        // source does not.
        QCOMPARE(modeOf(copiedFolder), 0700);
        // Then the selection pass finds no row gone, as after any kept move.
        QCOMPARE(f.messages.plainTexts().value(0), CopyTexts::keptAfterMove({file, folder}));
        QCOMPARE(contentOf(file), QByteArray("shared"));
        QCOMPARE(aclOf(file), fileAcl);
        QCOMPARE(aclOf(folder, true), folderDefaults);
        QCOMPARE(f.sourceRows(), (QStringList{file, folder}));
    }
    QVERIFY(f.idle());
#endif
}

FANFILE_TEST_MAIN(TestMoveLoss)
#include "tst_moveloss.moc"
