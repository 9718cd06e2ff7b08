/*
 * Runs whole copies and moves through the window's buttons on temporary folders, then compares the
 * resulting trees, the source rows that remain, the messages and the progress bar. A test
 * typically builds a CopyFixture and a TestDir, fills the two lists with AddCopyFiles and
 * AddPasteFoldas, queues scripted answers and clicks. The click returns only after the run has
 * ended. Whatever must happen during a run is therefore hung on a timer or on the messages' onShow
 * hook beforehand, and the run reaches it through its own event processing. Values seen in such a
 * hook are stored in locals and checked after the click.
 */
#include "CopyFixture.h"
#include "copy/CopyTexts.h"
#include "platform/PlatformError.h"
#include "support/Privileges.h"
#include "support/Strings.h"
#include "support/TestDir.h"
#include "support/TestMain.h"

#include <QDesktopServices>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTimer>
#include <QUrl>

#include <cerrno>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

// Copy and move runs driven through the window's buttons, against real
// folders.
class TestCopyRun : public QObject {
    Q_OBJECT

public Q_SLOTS:
    // Has to be a slot because setUrlHandler finds it by its name, given as a string.
    void openUrl(const QUrl &url) { opened.append(url); }

private Q_SLOTS:
    void oneFileThreeDestinations();
    void emptyFoldersOnly();
    void sameFolder_data();
    void sameFolder();
    void selectedDestinationsAndFileManager();
    void cancelInsideLargeFile_data();
    void cancelInsideLargeFile();
    void cancelBetweenRows();
    void cancelInsideTree();
    void cancelAnswerOverwritesTheRest();
    void cancelPressedAtTheEnd();
    void moveKeepsWhatWasDeclined();
    void moveOnlySelectedRows();
    void sourceGoneAfterCounting();
    void permissionDenied();
    void deletionRefused();
    void diskFull();
    void destinationGone_data();
    void destinationGone();

private:
    // Lives as long as the test object, which the test functions share, so a test that reads it
    // clears it first.
    QList<QUrl> opened;
};

namespace {

// The refusal names the source, not the destination, so the same text serves for a file in its own
// folder and for a folder copied onto itself.
QString sameFolderText(const QString &source)
{
    return Messages::quoted(source) + str("を同じフォルダにコピーすることはできません。");
}

// Comes from the removal step at the end of a move when no row was copied completely, so it
// follows whatever message the run itself gave.
const QString NothingSelected = str("登録削除するファイル/フォルダを選択してください。");

#ifndef Q_OS_WIN
// The result of chmod is ignored; a failed change shows up later as a failed check in the calling
// test.
void chmodPath(const QString &path, mode_t mode)
{
    ::chmod(QFile::encodeName(path).constData(), mode);
}
#endif

// What the progress window and the main window show at the first event
// processing of a run.
struct RunStart {
    // The defaults of the flags are the opposite of what a good run shows, so a timer that did not
    // fire cannot pass the checks.
    bool progressShown = false;
    bool mainShown = true;
    QString caption;
    bool cancelEnabled = false;
    // Starts at -1 because 0 is a real maximum, the one for a run without files.
    int maximum = -1;

    // Create it directly before the click. The timer keeps a pointer to this object, so it must
    // stay where it is, uncopied, until the timer has fired.
    explicit RunStart(CopyFixture &f)
    {
        // A zero timer waits for the next event processing. The test does not return to an event
        // loop before the click, so that moment lies inside the run.
        QTimer::singleShot(0, [this, &f] {
            progressShown = f.form.copyingForm()->isVisible();
            mainShown = f.form.isVisible();
            caption = f.progress->LblCopying->text();
            cancelEnabled = f.progress->BtnCancelCopy->isEnabled();
            maximum = f.progress->ProgressBar1->maximum();
        });
    }
};

} // namespace

void TestCopyRun::oneFileThreeDestinations()
{
    CopyFixture f;
    TestDir dir;
    // The name is not plain ASCII and has to arrive unchanged, since treeOf below compares names
    // as well as contents.
    const QString source = dir.file(str("src/メモ.txt"), "data");
    const QStringList foldas = {dir.folder(QStringLiteral("d1")), dir.folder(QStringLiteral("d2")),
                                dir.folder(QStringLiteral("d3"))};
    f.form.AddCopyFiles({source});
    f.form.AddPasteFoldas(foldas);
    RunStart start(f);
    f.ui->BtnCopy->click();

    QVERIFY(start.progressShown);
    QVERIFY(!start.mainShown);
    QCOMPARE(start.caption, str("コピー中..."));
    QVERIFY(start.cancelEnabled);
    // A step is one file for one destination: 1 file times 3 destinations gives 3.
    QCOMPARE(start.maximum, 3);
    QCOMPARE(f.progress->ProgressBar1->value(), 3);
    for (const QString &folda : foldas)
        QCOMPARE(treeOf(folda), strings({"メモ.txt = data"}));
    QVERIFY(f.messages.entries.isEmpty());
    QVERIFY(f.idle());
    QCOMPARE(f.sourceRows(), QStringList{source}); // a copy keeps its rows
}

void TestCopyRun::emptyFoldersOnly()
{
    CopyFixture f;
    TestDir dir;
    dir.folder(QStringLiteral("e/a/b"));
    dir.folder(QStringLiteral("e/c"));
    f.form.AddCopyFiles({dir(QStringLiteral("e"))});
    f.form.AddPasteFoldas({dir.folder(QStringLiteral("dst"))});
    f.ui->BtnCopy->click();
    // The folders are created in the target although no file in them calls for it.
    QCOMPARE(treeOf(dir(QStringLiteral("dst/e"))), strings({"a/", "a/b/", "c/"}));
    // Folders are not steps, so a tree with three folders and no file gives a maximum of 0.
    QCOMPARE(f.progress->ProgressBar1->maximum(), 0);
    QCOMPARE(f.progress->ProgressBar1->value(), 0);
    // The bar stays empty: no busy animation for a maximum of 0.
    const QImage bar = f.progress->ProgressBar1->grab().toImage();
    int filled = 0;
    for (int y = 0; y < bar.height(); ++y)
        for (int x = 0; x < bar.width(); ++x) {
            // A pixel counts as filled when green clearly dominates: (0, 180, 60) adds 1, while a
            // light grey (200, 200, 200) fails the limits for red and blue and adds 0.
            const QColor c = bar.pixelColor(x, y);
            filled += c.green() > 150 && c.red() < 120 && c.blue() < 120;
        }
    QCOMPARE(filled, 0);
}

void TestCopyRun::sameFolder_data()
{
    QTest::addColumn<bool>("folder");
    QTest::newRow("file") << false;
    QTest::newRow("folder") << true;
}

// The pair of a source and its own folder (or itself) is refused; the other
// destination gets its copy, but the row is not copied completely, so a move
// keeps it and ends with the removal's message.
void TestCopyRun::sameFolder()
{
    QFETCH(bool, folder);
    CopyFixture f;
    TestDir dir;
    const QString source =
        folder ? dir.folder(QStringLiteral("A")) : dir.file(QStringLiteral("A/x.txt"), "x");
    if (folder)
        dir.file(QStringLiteral("A/in.txt"), "in");
    // A folder is refused when the destination is the folder itself, a file when the destination
    // is the folder that holds it.
    const QString refused = folder ? source : dir(QStringLiteral("A"));
    const QString other = dir.folder(QStringLiteral("other"));
    f.form.AddCopyFiles({source});
    f.form.AddPasteFoldas({refused, other});
    f.ui->BtnMove->click();

    // The order matters: first the refusal from the run, then the removal's message, because the
    // only row was kept.
    QCOMPARE(f.messages.plainTexts(), QStringList({sameFolderText(source), NothingSelected}));
    QCOMPARE(treeOf(other), folder ? strings({"A/", "A/in.txt = in"}) : strings({"x.txt = x"}));
    QCOMPARE(treeOf(dir(QStringLiteral("A"))),
             folder ? strings({"in.txt = in"}) : strings({"x.txt = x"}));
    QCOMPARE(f.sourceRows(), QStringList{source});
    // One missing destination is enough to mark the row, even though the other received its copy.
    QCOMPARE(f.form.isNoCopyed(), QList<bool>{true});
    // The refused pair makes no step.
    QCOMPARE(f.progress->ProgressBar1->maximum(), 2);
    // Both pairs were counted in advance, one file times two destinations, but only the copy into
    // the other folder moves the bar, so it ends one short.
    QCOMPARE(f.progress->ProgressBar1->value(), 1);
    // The move's check of its copies came last.
    QCOMPARE(f.progress->LblCopying->text(), str("検証中..."));
    QVERIFY(f.idle());
}

void TestCopyRun::selectedDestinationsAndFileManager()
{
    CopyFixture f;
    TestDir dir;
    // While this handler is registered, file URLs go to openUrl instead of starting the desktop's
    // file manager.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "openUrl");
    opened.clear();
    const QString source = dir.file(QStringLiteral("src/a.txt"), "a");
    QStringList foldas;
    for (const char *name : {"d1", "d2", "d3", "d4"})
        foldas << dir.folder(QLatin1String(name));
    f.form.AddCopyFiles({source});
    f.form.AddPasteFoldas(foldas);
    f.ui->ListBoxPasteFoldas->item(1)->setSelected(true);
    f.ui->ListBoxPasteFoldas->item(3)->setSelected(true);
    // With this option on, only the selected destinations, d2 and d4, take part, which also halves
    // the step count from 4 to 2.
    f.ui->CheckBoxPasteSelectedFoldas->click();
    f.ui->CheckBoxShowExplorer->click();
    f.ui->BtnCopy->click();
    // Done before the first check, because a failing QCOMPARE returns from the function and would
    // leave the handler registered for later tests.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));

    QCOMPARE(treeOf(foldas[0]), QStringList());
    QCOMPARE(treeOf(foldas[1]), strings({"a.txt = a"}));
    QCOMPARE(treeOf(foldas[2]), QStringList());
    QCOMPARE(treeOf(foldas[3]), strings({"a.txt = a"}));
    QCOMPARE(f.progress->ProgressBar1->maximum(), 2);
    // Two folders received a copy, but only the first of them is opened.
    QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(foldas[1])});
}

void TestCopyRun::cancelInsideLargeFile_data()
{
    QTest::addColumn<bool>("oldTarget");
    QTest::newRow("new target") << false;
    QTest::newRow("overwrite") << true;
}

// Cancel during the first of two rows of a move: the partial file is gone,
// an old target survives, nothing is deleted; the next run starts afresh.
void TestCopyRun::cancelInsideLargeFile()
{
    QFETCH(bool, oldTarget);
    CopyFixture f;
    TestDir dir;
    // The file must be big enough for events to be processed while its bytes are still being
    // copied; with a small one the watch could miss the moment to cancel.
    const QByteArray big = randomData(40 * 1024 * 1024);
    const QString large = dir.file(QStringLiteral("src/big.bin"), big);
    const QString small = dir.file(QStringLiteral("src/small.txt"), "small");
    const QString dst = dir.folder(QStringLiteral("dst"));
    if (oldTarget)
        dir.file(QStringLiteral("dst/big.bin"), "old");
    // Mode 1 overwrites without asking, so the old target in the second data row brings up no
    // question.
    f.setMode(1);
    f.form.AddCopyFiles({large, small});
    f.form.AddPasteFoldas({dst});

    QString captionAfterCancel;
    bool cancelEnabledAfter = true;
    QTimer watch;
    // Fires at each event processing of the run, which lets the lambda poll the progress labels.
    watch.setInterval(0);
    connect(&watch, &QTimer::timeout, &f.form, [&] {
        const QString bytes = f.progress->LblProgress->text();
        // Waits until the first file is really under way: Cancel can be pressed, the label names
        // big.bin, and the byte text is filled and no longer at its 0/0 start.
        if (!f.progress->BtnCancelCopy->isEnabled() ||
            f.progress->LblFileName->text() != QLatin1String("big.bin") || bytes.isEmpty() ||
            bytes.startsWith(QLatin1String("0/0")))
            return;
        f.progress->BtnCancelCopy->click();
        // The click has run Cancel's handler by now, while the copy is still waiting in its event
        // processing, so these two reads show the state between the press and the end of the run.
        captionAfterCancel = f.progress->LblCopying->text();
        cancelEnabledAfter = f.progress->BtnCancelCopy->isEnabled();
        watch.stop();
    });
    watch.start();
    f.ui->BtnMove->click();
    // The watch stops only after it has pressed Cancel. If it is still active, the run ended
    // without being cancelled and the checks below would mean nothing.
    QVERIFY(!watch.isActive());

    QCOMPARE(captionAfterCancel, str("キャンセル処理中..."));
    QVERIFY(!cancelEnabledAfter);
    QCOMPARE(treeOf(dst), oldTarget ? strings({"big.bin = old"}) : QStringList());
    // The second row was not begun, yet it counts as not copied, which is what protects its source
    // from the move's deletion.
    QCOMPARE(f.form.isNoCopyed(), QList<bool>({true, true}));
    QVERIFY(QFile::exists(large));
    QVERIFY(QFile::exists(small));
    QCOMPARE(f.sourceRows(), QStringList({large, small}));
    QCOMPARE(f.messages.plainTexts(), QStringList{NothingSelected});
    QVERIFY(f.idle());

    // The second run uses the same window, so the caption and the Cancel button must have been
    // reset from their cancelled state.
    RunStart start(f);
    f.ui->BtnCopy->click();
    QCOMPARE(start.caption, str("コピー中..."));
    QVERIFY(start.cancelEnabled);
    // Mode 1 still holds, so the old target is now replaced without a question.
    QCOMPARE(contentOf(dst + QStringLiteral("/big.bin")), big);
    QCOMPARE(treeOf(dst).size(), 2);
}

// Cancel while the second of five rows is in hand: that row and the later
// ones count as not copied, so the move deletes and removes only the first.
void TestCopyRun::cancelBetweenRows()
{
    CopyFixture f;
    TestDir dir;
    const QStringList sources = numberedSources(dir, 5);
    const QString dst = dir.folder(QStringLiteral("dst"));
    // Only 2.txt exists already, so the one question of the run appears exactly when the second
    // row is in hand.
    dir.file(QStringLiteral("dst/2.txt"), "old");
    f.form.AddCopyFiles(sources);
    f.form.AddPasteFoldas({dst});
    // Starts as true so that a hook that was not called fails the check after the run.
    bool closedDuringRun = true;
    f.messages.onShow = [&](const ScriptedMessages::Entry &) {
        f.progress->BtnCancelCopy->click();
        // The progress window refuses to close while the run goes on.
        f.form.copyingForm()->close();
        closedDuringRun = !f.form.copyingForm()->isVisible();
    };
    // The answer still counts although Cancel was pressed while the question was shown: 2.txt is
    // overwritten before the run stops.
    f.messages.buttonAnswers.enqueue(QMessageBox::Yes);
    f.ui->BtnMove->click();

    QVERIFY(!closedDuringRun);
    QCOMPARE(f.messages.entries.size(), 1); // the question only
    QCOMPARE(treeOf(dst), strings({"1.txt = 1", "2.txt = 2"}));
    // Row 2 is marked although its file was written, so its source and its row stay. A cancelled
    // row is kept rather than deleted.
    QCOMPARE(f.form.isNoCopyed(), QList<bool>({false, true, true, true, true}));
    QVERIFY(!QFile::exists(sources[0]));
    for (int i = 1; i < 5; ++i)
        QVERIFY(QFile::exists(sources[i]));
    QCOMPARE(f.sourceRows(), sources.mid(1));
    QVERIFY(f.idle());
}

// Cancel while a file of a tree is in hand: no later file and no further
// target folder.
void TestCopyRun::cancelInsideTree()
{
    CopyFixture f;
    TestDir dir;
    dir.file(QStringLiteral("t/a.txt"), "new");
    dir.file(QStringLiteral("t/sub/b.txt"), "b");
    dir.file(QStringLiteral("t/sub2/c.txt"), "c");
    // The only conflict in the tree, so the question, and with it the press of Cancel, comes at
    // a.txt, before either subfolder is reached.
    dir.file(QStringLiteral("dst/t/a.txt"), "old");
    f.form.AddCopyFiles({dir(QStringLiteral("t"))});
    f.form.AddPasteFoldas({dir(QStringLiteral("dst"))});
    f.messages.onShow = [&](const ScriptedMessages::Entry &) {
        f.progress->BtnCancelCopy->click();
    };
    f.messages.buttonAnswers.enqueue(QMessageBox::No);
    f.ui->BtnMove->click();

    // The answer No keeps the old content, and neither sub nor sub2 was created.
    QCOMPARE(treeOf(dir(QStringLiteral("dst/t"))), strings({"a.txt = old"}));
    QCOMPARE(f.form.isNoCopyed(), QList<bool>{true});
    // A declined file is still a finished step, so the bar stands at 1 of 3.
    QCOMPARE(f.progress->ProgressBar1->value(), 1);
    // The source is whole: a.txt, sub/, sub/b.txt, sub2/ and sub2/c.txt make 5 entries.
    QCOMPARE(treeOf(dir(QStringLiteral("t"))).size(), 5);
    QVERIFY(f.idle());
}

// Cancel in the overwrite question overwrites this file and every later one
// of the run without asking, and the option stays switched.
void TestCopyRun::cancelAnswerOverwritesTheRest()
{
    CopyFixture f;
    TestDir dir;
    for (const char *name : {"t/1.txt", "t/2.txt", "t/sub/3.txt"}) {
        dir.file(QLatin1String(name), "new");
        dir.file(QStringLiteral("dst/") + QLatin1String(name), "old");
    }
    f.form.AddCopyFiles({dir(QStringLiteral("t"))});
    f.form.AddPasteFoldas({dir(QStringLiteral("dst"))});
    // One answer is queued for three conflicts; the other two files must be overwritten without a
    // question.
    f.messages.buttonAnswers.enqueue(QMessageBox::Cancel);
    f.ui->BtnCopy->click();

    QCOMPARE(f.messages.entries.size(), 1);
    QCOMPARE(treeOf(dir(QStringLiteral("dst/t"))),
             strings({"1.txt = new", "2.txt = new", "sub/", "sub/3.txt = new"}));
    // The answer changes the window's overwrite option itself, not just this run, so later runs do
    // not ask either.
    QCOMPARE(f.mode(), 1);
    QVERIFY(f.ui->RadioGroupOverWrite_1->isChecked());
}

// A press of Cancel still queued when the run ends stops nothing later.
void TestCopyRun::cancelPressedAtTheEnd()
{
    CopyFixture f;
    TestDir dir;
    const QString a = dir.file(QStringLiteral("src/a"), "a");
    dir.file(QStringLiteral("dst/a"), "old");
    f.form.AddCopyFiles({a});
    f.form.AddPasteFoldas({dir(QStringLiteral("dst"))});
    f.messages.onShow = [&](const ScriptedMessages::Entry &) {
        // A queued click is delivered at a later event processing, not inside the question, so the
        // answer Yes is taken first.
        QMetaObject::invokeMethod(f.progress->BtnCancelCopy, "click", Qt::QueuedConnection);
    };
    f.messages.buttonAnswers.enqueue(QMessageBox::Yes);
    f.ui->BtnCopy->click();
    QVERIFY(f.idle());

    // Without its hook the second run gets no press of its own; only one left over from the first
    // run could stop it.
    f.messages.onShow = nullptr;
    dir.file(QStringLiteral("src/a"), "again");
    // The target exists from the first run, and mode 1 replaces it without a question that would
    // need an answer.
    f.setMode(1);
    f.ui->BtnCopy->click();
    QCOMPARE(contentOf(dir(QStringLiteral("dst/a"))), QByteArray("again"));
}

void TestCopyRun::moveKeepsWhatWasDeclined()
{
    CopyFixture f;
    TestDir dir;
    const QString a = dir.file(QStringLiteral("src/a.txt"), "a");
    const QString b = dir.file(QStringLiteral("src/b.txt"), "b");
    const QString dst = dir.folder(QStringLiteral("dst"));
    dir.file(QStringLiteral("dst/a.txt"), "old");
    f.form.AddCopyFiles({a, b});
    f.form.AddPasteFoldas({dst});
    f.messages.buttonAnswers.enqueue(QMessageBox::No);
    f.ui->BtnMove->click();

    QCOMPARE(treeOf(dst), strings({"a.txt = old", "b.txt = b"}));
    QVERIFY(QFile::exists(a));
    QVERIFY(!QFile::exists(b));
    // The declined file was not copied, so its row and its source stay, while b.txt is moved
    // normally.
    QCOMPARE(f.sourceRows(), QStringList{a});
    QVERIFY(!f.ui->ListViewCopyFiles->topLevelItem(0)->isSelected());
    // No applies to one file and leaves the option alone, unlike Cancel, which switches it to 1.
    QCOMPARE(f.mode(), 0);
}

void TestCopyRun::moveOnlySelectedRows()
{
    CopyFixture f;
    TestDir dir;
    const QStringList sources = {dir.file(QStringLiteral("src/a"), "a"),
                                 dir.file(QStringLiteral("src/b"), "b"),
                                 dir.folder(QStringLiteral("src/c"))};
    dir.file(QStringLiteral("src/c/in"), "in");
    const QString dst = dir.folder(QStringLiteral("dst"));
    f.form.AddCopyFiles(sources);
    f.form.AddPasteFoldas({dst});
    // With this option on, only selected rows take part; the first row is neither copied, deleted
    // nor removed.
    f.ui->CheckBoxCopySelectedFiles->click();
    f.ui->ListViewCopyFiles->topLevelItem(1)->setSelected(true);
    f.ui->ListViewCopyFiles->topLevelItem(2)->setSelected(true);
    f.ui->BtnMove->click();

    QCOMPARE(treeOf(dst), strings({"b = b", "c/", "c/in = in"}));
    QVERIFY(QFile::exists(sources[0]));
    QVERIFY(!QFile::exists(sources[1]));
    QVERIFY(!QFile::exists(sources[2]));
    QCOMPARE(f.sourceRows(), QStringList{sources[0]});
    // The steps are b and c/in. The unselected file is not counted.
    QCOMPARE(f.progress->ProgressBar1->maximum(), 2);
}

// A source deleted after the count is skipped silently and counts as
// copied: a move removes its row.
void TestCopyRun::sourceGoneAfterCounting()
{
    CopyFixture f;
    TestDir dir;
    const QString a = dir.file(QStringLiteral("src/a"), "a");
    const QString b = dir.file(QStringLiteral("src/b"), "b");
    const QString dst = dir.folder(QStringLiteral("dst"));
    f.form.AddCopyFiles({a, b});
    f.form.AddPasteFoldas({dst});
    // Fires at the run's first event processing, when both files are already counted but b has not
    // been reached.
    QTimer::singleShot(0, [&] { QFile::remove(b); });
    f.ui->BtnMove->click();

    QCOMPARE(treeOf(dst), strings({"a = a"}));
    QCOMPARE(f.progress->ProgressBar1->maximum(), 2);
    // The vanished file makes no step, so the bar ends at 1 of 2.
    QCOMPARE(f.progress->ProgressBar1->value(), 1);
    QVERIFY(f.messages.entries.isEmpty());
    QCOMPARE(f.sourceRows(), QStringList());
}

void TestCopyRun::permissionDenied()
{
#ifdef Q_OS_WIN
    QSKIP(FANFILE_NEEDS_POSIX_USERS);
#else
    // Root may write to a folder of mode 0555, so the refusal expected below would not come.
    if (::geteuid() == 0)
        QSKIP("root ignores permissions");
    CopyFixture f;
    TestDir dir;
    const QString file = dir.file(QStringLiteral("src/f.txt"), "f");
    const QString tree = dir.folder(QStringLiteral("src/tree"));
    dir.file(QStringLiteral("src/tree/1.txt"), "1");
    dir.file(QStringLiteral("src/tree/2.txt"), "2");
    const QString locked = dir.folder(QStringLiteral("locked"));
    // Mode 0555 still lets the folder be listed and entered, but creating anything in it fails
    // with EACCES.
    chmodPath(locked, 0555);
    f.form.AddCopyFiles({file, tree});
    f.form.AddPasteFoldas({locked});
    f.ui->BtnMove->click();
    // Restored before the first check, because a failing check returns at once and would leave the
    // folder locked.
    chmodPath(locked, 0755);

    // The destination refuses this user: told once for all three files.
    QCOMPARE(
        f.messages.plainTexts(),
        (QStringList{CopyTexts::destinationStopped(locked, platform::systemErrorText(EACCES), 3),
                     NothingSelected}));
    QCOMPARE(treeOf(locked), QStringList());
    QCOMPARE(f.form.isNoCopyed(), QList<bool>({true, true}));
    QVERIFY(QFile::exists(file));
    QCOMPARE(treeOf(tree).size(), 2);
    // Files given up for a refused destination still count as steps: f.txt plus the two in the
    // tree make 3.
    QCOMPARE(f.progress->ProgressBar1->value(), 3);
    QVERIFY(f.idle());
#endif
}

// A source file the user may not delete ends the move with the system's
// text; nothing after it is deleted and no row is removed.
void TestCopyRun::deletionRefused()
{
    if (permissionsIgnored())
        QSKIP("root ignores permissions");
    CopyFixture f;
    TestDir dir;
    const QString a = dir.file(QStringLiteral("src/a"), "a");
    const QString b = dir.file(QStringLiteral("src/b"), "b");
#ifdef Q_OS_WIN
    // Open elsewhere for reading, without sharing its deletion.
    const HANDLE held = ::CreateFileW(reinterpret_cast<const wchar_t *>(a.utf16()), GENERIC_READ,
                                      FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    QVERIFY(held != INVALID_HANDLE_VALUE);
    // The guard closes the handle on each way out, including a failed check that returns early.
    const auto release = qScopeGuard([held] { ::CloseHandle(held); });
    const QString refused =
        platform::systemErrorText(platform::ErrorScope::Native, ERROR_SHARING_VIOLATION);
#else
    // On POSIX, unlink looks at the permissions of the folder, not of the file, so the refusal
    // expected here comes from the move's own regard for a read-only source.
    chmodPath(a, 0444);
    const QString refused = platform::systemErrorText(EACCES);
#endif
    const QString dst = dir.folder(QStringLiteral("dst"));
    f.form.AddCopyFiles({a, b});
    f.form.AddPasteFoldas({dst});
    // The handler ends by that error, so a handler that started the move ends too.
    QVERIFY(!f.form.handlers().run([&] { f.form.BtnMoveClick(f.ui->BtnMove); }));

    // Deletion starts only after the copying, so both copies are complete although the first
    // deletion fails.
    QCOMPARE(treeOf(dst), strings({"a = a", "b = b"}));
    QCOMPARE(f.messages.entries.size(), 1);
    const ScriptedMessages::Entry &box = f.messages.entries.first();
    QCOMPARE(box.kind, ScriptedMessages::Kind::SystemBox);
    QCOMPARE(box.text, refused);
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.buttons, QMessageBox::Ok);
    QVERIFY(QFile::exists(a));
    // This source could be deleted, but it comes after the refused one and is left alone.
    QVERIFY(QFile::exists(b));
    QCOMPARE(f.sourceRows(), QStringList({a, b}));
}

void TestCopyRun::diskFull()
{
    // Declared before the unmount guard on purpose of order: locals are destroyed in reverse, so
    // the file system is unmounted before the directory around it is cleaned up.
    TestDir dir;
    const QString small = dir.folder(QStringLiteral("small"));
#ifdef Q_OS_WIN
    QSKIP("a small file system is mounted on Linux only");
#else
    // Mounting needs privileges that an ordinary user lacks, so a failure skips the test.
    if (::mount("tmpfs", QFile::encodeName(small).constData(), "tmpfs", 0, "size=1m") != 0)
        QSKIP("cannot mount a tmpfs here");
    // MNT_DETACH takes the mount out of the tree at once, even if something still holds it open.
    const auto unmount =
        qScopeGuard([&] { ::umount2(QFile::encodeName(small).constData(), MNT_DETACH); });
    CopyFixture f;
    // Many files that do not fit: one question before the run, one message
    // after it, and every source stays (so the move has no row to remove).
    for (int i = 0; i < 30; ++i)
        dir.file(QStringLiteral("src/tree/%1.bin").arg(i), randomData(64 * 1024));
    const QString tree = dir(QStringLiteral("src/tree"));
    const QString fits = dir.file(QStringLiteral("src/fits.txt"), "fits");
    f.form.AddCopyFiles({tree, fits});
    f.form.AddPasteFoldas({small});
    f.ui->BtnMove->click();

    // The question about free space, the message about the stopped destination and the removal's
    // message. The question is a system box and is therefore absent from plainTexts below.
    QCOMPARE(f.messages.texts().size(), 3);
    const ScriptedMessages::Entry &question = f.messages.entries.first();
    QCOMPARE(question.kind, ScriptedMessages::Kind::SystemBox);
    QCOMPARE(question.icon, QMessageBox::Warning);
    QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::No);
    QVERIFY(question.text.startsWith(u'"' + small + QStringLiteral("\"の空き容量が ")));
    // How many files fit depends on the file system's own overhead, so they are counted instead of
    // assumed. There are 31 sources, 30 in the tree and fits.txt; with 15 copied the message must
    // say 16.
    const qsizetype copied = QDir(small + QStringLiteral("/tree")).entryList(QDir::Files).size();
    QCOMPARE(f.messages.plainTexts(),
             (QStringList{CopyTexts::destinationStopped(small, platform::systemErrorText(ENOSPC),
                                                        31 - copied),
                          str("登録削除するファイル/フォルダを選択してください。")}));
    QCOMPARE(QDir(tree).entryList(QDir::Files).size(), 30);
    QVERIFY(QFile::exists(fits));
    QCOMPARE(f.sourceRows(), (QStringList{tree, fits}));
#endif
}

void TestCopyRun::destinationGone_data()
{
    QTest::addColumn<bool>("folder");
    QTest::newRow("file") << false;
    QTest::newRow("folder") << true;
}

// A destination that vanished is not made anew: the run ends at once with
// the system's text, as after any error, and a move deletes nothing.
void TestCopyRun::destinationGone()
{
    QFETCH(bool, folder);
    CopyFixture f;
    TestDir dir;
    const QString source =
        folder ? dir.folder(QStringLiteral("src/tree")) : dir.file(QStringLiteral("src/a"), "a");
    if (folder)
        dir.file(QStringLiteral("src/tree/in"), "in");
    const QString gone = dir.folder(QStringLiteral("gone"));
    f.form.AddCopyFiles({source});
    f.form.AddPasteFoldas({gone});
    // Removed after it was put in the list, so the destination is accepted first and found missing
    // only by the run.
    QDir(gone).removeRecursively();
    f.ui->BtnMove->click();

    // A single message: the error ends the move before its removal step, so the text about
    // selecting rows does not follow.
    QCOMPARE(f.messages.entries.size(), 1);
    QCOMPARE(f.messages.entries.first().kind, ScriptedMessages::Kind::ErrorReport);
#ifdef Q_OS_WIN
    const QString missing =
        platform::systemErrorText(platform::ErrorScope::Native, ERROR_FILE_NOT_FOUND);
#else
    const QString missing = platform::systemErrorText(ENOENT);
#endif
    // The text names the destination itself, not a file below it, followed by the system's words
    // for the error.
    QCOMPARE(f.messages.entries.first().text, gone + QStringLiteral(": ") + missing);
    QVERIFY(!QFileInfo::exists(gone));
    QVERIFY(QFileInfo::exists(source));
    QCOMPARE(f.sourceRows(), QStringList{source});
    QVERIFY(f.idle());
}

// The include below it is needed because the Q_OBJECT class is defined in a source file, so its
// moc output has to be compiled in here.
FANFILE_TEST_MAIN(TestCopyRun)
#include "tst_copyrun.moc"
