/*
 * Tests the automatic copy switch of the main window: turning it on and off, the limit on watched
 * files, the timing of its passes, and what stops it. WatchWindow supplies temporary files,
 * scripted answers to dialogs and a hand-moved clock, so a thirty second wait takes no real time.
 * A typical test saves an operation, clicks the check box, rewrites a source file, moves the clock
 * and fires the timer by hand, then looks at the disk, the result label and the recorded message
 * boxes. The rewrite has to follow the click, because switching on does not by itself copy files
 * that are already there.
 */
#include "autocopy/AutoCopyWatch.h"
#include "copy/TCopyingForm.h"
#include "operations/OperationFile.h"
#include "platform/IniFile.h"
#include "platform/LocaleText.h"
#include "support/FormFixture.h"
#include "support/Privileges.h"
#include "support/Strings.h"
#include "support/TestDir.h"
#include "support/TestMain.h"
#include "WatchedFiles.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTreeWidget>

namespace {

// The main window with the watch on a clock of the test's own.
struct WatchWindow : FormFixture {
    TestDir dir;
    // Milliseconds on the fake clock. It moves only when a test adds to it, so a timeout fired by
    // the real Timer1 sees the same time as the tick before it.
    quint32 now = 1000000;

    WatchWindow()
    {
        // The lambda reads the member through this on each call, so a later change of now is seen
        // at once without setting the source again.
        form.autoCopy().setTickSource([this] { return now; });
    }

    // Saves the lists as the operation `name` on the execute tab.
    QString saveOperation(const QString &name, const QStringList &sources,
                          const QStringList &destinations)
    {
        form.AddCopyFiles(sources);
        form.AddPasteFoldas(destinations);
        const QString file = dir(name + QStringLiteral(".ini"));
        // The answer is queued before the click, since the save asks for its file name while the
        // click handler is still running.
        messages.fileAnswers.enqueue({file});
        form.BtnSaveConfigClick(ui->BtnSaveConfig);
        return file;
    }
    // Writes an operation file as it is, whatever the lists would take.
    QString writeOperation(const QString &name, const QStringList &sources,
                           const QStringList &destinations)
    {
        // Same path as saveOperation gives for that name, so this can replace a saved operation's
        // file without the form knowing.
        const QString file = dir(name + QStringLiteral(".ini"));
        platform::IniFile ini(file);
        Operation operation;
        operation.CopyFiles = sources;
        operation.PasteFoldas = destinations;
        OperationFile::write(ini, operation);
        return file;
    }
    // One tick of Timer1, `ms` after the last.
    void tick(quint32 ms = 0)
    {
        now += ms;
        // Emits the signal by name instead of waiting for the interval. The form lives in this
        // thread, so the connected handler has finished when the call returns, and callers can
        // check its results directly.
        QMetaObject::invokeMethod(form.findChild<QTimer *>(QStringLiteral("Timer1")), "timeout");
    }
    QCheckBox *box() const { return ui->CheckBoxAutoCopy; }
    QString label() const { return ui->LblAutoCopyResult->text(); }
    // Needs at least one recorded box; constLast is not valid on an empty list.
    ScriptedMessages::Entry lastBox() const { return messages.entries.constLast(); }
};

} // namespace

// Each test row builds its own WatchWindow, so no clock, folder or message list carries over from
// one to the next.
class TestAutoCopyWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void switchOnAndOff();
    void limit_data();
    void limit();
    void noPassDuringRun_data();
    void noPassDuringRun();
    void offAndOnTenSecondsAfterPass();
    void twoChangedFilesLabelNamesSecond();
    void failingDestinationToldOnce();
    void selectionChangeStopsWatch();
    void saveStopsWatch_data();
    void saveStopsWatch();
    void operationFileThatIsNoFile();
};

void TestAutoCopyWindow::switchOnAndOff()
{
    WatchWindow w;
    const QString folder = w.dir.folder(QStringLiteral("作業"));
    w.dir.file(QStringLiteral("作業/a.txt"), "a");
    w.dir.file(QStringLiteral("作業/下/b.txt"), "b");
    const QString single = w.dir.file(QStringLiteral("単独.txt"), "c");
    const QString dest = w.dir.folder(QStringLiteral("先"));
    w.saveOperation(QStringLiteral("日報"), {folder, single}, {dest});
    QVERIFY(w.box()->isEnabled());
    QVERIFY(!w.form.findChild<QTimer *>(QStringLiteral("Timer1"))->isActive());
    // Stale text, so that the empty label checked below proves that switching on clears it.
    w.ui->LblAutoCopyResult->setText(QStringLiteral("前の結果"));

    w.box()->click();
    QCOMPARE(w.lastBox().kind, ScriptedMessages::Kind::Dialog);
    QCOMPARE(w.lastBox().caption, str("情報"));
    QCOMPARE(w.lastBox().text,
             str("今後\"日報\"のコピー元ファイルが変更されたら自動的にコピーします"));
    // Two files under the folder, one of them in a subfolder, plus the single file: 2 + 1 = 3.
    QCOMPARE(w.form.autoCopy().autoCopyFilesCount(), 3);
    QCOMPARE(w.form.autoCopy().autoCopyPasteFoldas(), QStringList{dest});
    QVERIFY(w.form.findChild<QTimer *>(QStringLiteral("Timer1"))->isActive());
    QCOMPARE(w.form.findChild<QTimer *>(QStringLiteral("Timer1"))->interval(), 1000);
    QVERIFY(w.label().isEmpty());

    // Switching off is silent, so the number of boxes must stay as it is here.
    const qsizetype boxes = w.messages.entries.size();
    w.box()->click();
    QCOMPARE(w.messages.entries.size(), boxes);
    QCOMPARE(w.form.autoCopy().autoCopyFilesCount(), 0);
    QVERIFY(w.form.autoCopy().autoCopyFiles().isEmpty());
    QVERIFY(!w.form.findChild<QTimer *>(QStringLiteral("Timer1"))->isActive());
}

void TestAutoCopyWindow::limit_data()
{
    // The two rows sit on either side of the limit: 100 files are still watched, 101 are refused.
    QTest::addColumn<int>("files");
    QTest::newRow("100") << 100;
    QTest::newRow("101") << 101;
}

void TestAutoCopyWindow::limit()
{
    QFETCH(int, files);
    WatchWindow w;
    // Spreads the files over four subfolders. With 101 files, folder 0 gets 26 and the others 25
    // each, so the limit is only met if the count runs over the whole tree.
    for (int i = 0; i < files; ++i)
        w.dir.file(QStringLiteral("束/%1/%2.txt").arg(i % 4).arg(i), "x");
    w.saveOperation(QStringLiteral("大量"), {w.dir(QStringLiteral("束"))},
                    {w.dir.folder(QStringLiteral("先"))});

    w.box()->click();
    const bool accepted = files <= 100;
    QCOMPARE(w.lastBox().caption, str("情報"));
    QCOMPARE(w.lastBox().text,
             accepted
                 ? str("今後\"大量\"のコピー元ファイルが変更されたら自動的にコピーします")
                 : str("\"大量\"のコピー元ファイル総数が100個以上のため自動コピーできません。"));
    QCOMPARE(w.form.autoCopy().autoCopyFilesCount(), accepted ? files : 0);
    QCOMPARE(w.box()->isChecked(), accepted);
    // A refusal not only clears the check mark but also disables the box.
    QCOMPARE(w.box()->isEnabled(), accepted);
    QCOMPARE(w.form.findChild<QTimer *>(QStringLiteral("Timer1"))->isActive(), accepted);
}

void TestAutoCopyWindow::noPassDuringRun_data()
{
    QTest::addColumn<bool>("move");
    QTest::newRow("copy") << false;
    QTest::newRow("move") << true;
}

void TestAutoCopyWindow::noPassDuringRun()
{
    // No pass while a run shows the progress window, nor between a move's
    // copies and the deletion of their sources; the first pass after the
    // run copies the change made before it.
    QFETCH(bool, move);
    WatchWindow w;
    const QString watched = w.dir.file(QStringLiteral("見張り.txt"), "v1", Seen);
    const QString watchDest = w.dir.folder(QStringLiteral("見張り先"));
    w.saveOperation(QStringLiteral("見張り"), {watched}, {watchDest});
    w.box()->click();
    rewrite(watched, "v2", Seen.addSecs(1));

    // Loads a second operation for the run while the first one stays watched, so the files of the
    // run and of the watch are distinct.
    w.form.LoadConfig(w.writeOperation(QStringLiteral("実行"),
                                       {w.dir.file(QStringLiteral("運ぶ.txt"), "r")},
                                       {w.dir.folder(QStringLiteral("運び先"))}));
    // Makes a pass due without firing the timer; from here a tick of 0 ms is enough to start one
    // if nothing holds it back.
    w.now += 30001;
    int ticks = 0;
    w.form.events().setTurnHook([&] {
        // A copy is only ticked while the progress window is up. A move is ticked at every turn,
        // which also covers the time when that window is gone but the sources are not yet deleted.
        if (move || w.windows.copyingForm->isVisible()) {
            ++ticks;
            w.tick();
        }
    });
    if (move)
        w.form.BtnMoveClick(w.ui->BtnMove);
    else
        w.form.BtnCopyClick(w.ui->BtnCopy);
    // The hook refers to the local ticks, which is destroyed before w, and it must not fire
    // further ticks from inside the pass below.
    w.form.events().setTurnHook({});

    // Without a tick during the run, the checks that nothing was copied would prove nothing.
    QVERIFY(ticks > 0);
    QVERIFY(QFile::exists(w.dir(QStringLiteral("運び先/運ぶ.txt"))));
    QCOMPARE(QFile::exists(w.dir(QStringLiteral("運ぶ.txt"))), !move);
    QVERIFY(!QFile::exists(watchDest + QStringLiteral("/見張り.txt")));
    QVERIFY(w.label().isEmpty());

    // No time is added: the ticks held back during the run must not have used up the pass that was
    // due.
    w.tick();
    QVERIFY(QFile::exists(watchDest + QStringLiteral("/見張り.txt")));
    QVERIFY(w.label().startsWith(watched + str("をコピーしました。(")));
}

// Switching off and on does not restart the wait. The pass runs at 1030001 and the switch happens
// at 1040001. At 1060001 exactly 30000 ms have gone by and nothing is copied; at 1060002 the copy
// is made. Counting from the switch would delay it to 1070002.
void TestAutoCopyWindow::offAndOnTenSecondsAfterPass()
{
    WatchWindow w;
    const QString file = w.dir.file(QStringLiteral("表.csv"), "1", Seen);
    const QString dest = w.dir.folder(QStringLiteral("先"));
    const QString target = dest + QStringLiteral("/表.csv");
    w.saveOperation(QStringLiteral("表"), {file}, {dest});
    w.box()->click();
    w.tick(30001); // the first pass, with nothing changed
    QCOMPARE(w.form.autoCopy().autoCopyCheckTime(), w.now);

    w.now += 10000;
    w.box()->click();
    w.box()->click();
    QVERIFY(w.box()->isChecked());
    rewrite(file, "2", Seen.addSecs(1));
    w.tick(1000);
    w.tick(19000); // 30 s after the pass
    QVERIFY(!QFile::exists(target));
    w.tick(1);
    QVERIFY(QFile::exists(target));
}

void TestAutoCopyWindow::twoChangedFilesLabelNamesSecond()
{
    WatchWindow w;
    const QString folder = w.dir.folder(QStringLiteral("原稿"));
    const QString first = w.dir.file(QStringLiteral("原稿/1章.txt"), "1", Seen);
    const QString second = w.dir.file(QStringLiteral("原稿/2章.txt"), "2", Seen);
    const QString dest = w.dir.folder(QStringLiteral("先"));
    w.saveOperation(QStringLiteral("原稿"), {folder}, {dest});
    w.box()->click();
    rewrite(first, "1'", Seen.addSecs(1));
    rewrite(second, "2'", Seen.addSecs(1));

    // The label's time is taken somewhere inside the pass, so the text for the moment before it
    // and the one after it are both accepted.
    const QDateTime before = QDateTime::currentDateTime();
    w.tick(30001);
    const QDateTime after = QDateTime::currentDateTime();

    // The first file was copied as well, although the label names only the last one.
    QVERIFY(QFile::exists(dest + QStringLiteral("/原稿/1章.txt")));
    const QString start = second + str("をコピーしました。(");
    QVERIFY2(w.label() == start + platform::dateTimeText(before) + QLatin1Char(')') ||
                 w.label() == start + platform::dateTimeText(after) + QLatin1Char(')'),
             qPrintable(w.label()));
}

void TestAutoCopyWindow::failingDestinationToldOnce()
{
    // Root could write into the read-only folder, and the expected failure would not happen.
    if (permissionsIgnored())
        QSKIP("root ignores permissions");
    WatchWindow w;
    const QString file = w.dir.file(QStringLiteral("報告.txt"), "1", Seen);
    const QString dest = w.dir.folder(QStringLiteral("読み取り専用"));
    w.saveOperation(QStringLiteral("報告"), {file}, {dest});
#ifdef Q_OS_WIN
    // A read-only folder takes new files on Windows: a read-only old copy
    // refuses the new one.
    const QString old = w.dir.file(QStringLiteral("読み取り専用/報告.txt"), "0");
    QFile::setPermissions(old, QFile::ReadOwner);
#endif
    // Without write permission on the folder, no new file can be created in it.
    QFile::setPermissions(dest, QFile::ReadOwner | QFile::ExeOwner);
    w.box()->click();
    rewrite(file, "2", Seen.addSecs(1));
    const qsizetype before = w.messages.entries.size();

    w.tick(30001);
    w.tick(30001); // unchanged since: not tried again
    // Permissions come back before the first check, because a failing QCOMPARE leaves the function
    // at once and the folder's contents could not then be deleted.
    QFile::setPermissions(dest, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
#ifdef Q_OS_WIN
    QFile::setPermissions(old, QFile::ReadOwner | QFile::WriteOwner);
#endif

    // Both ticks were due, 30001 ms apart, yet only one box was added.
    QCOMPARE(w.messages.entries.size(), before + 1);
    QCOMPARE(w.lastBox().kind, ScriptedMessages::Kind::Dialog);
    QCOMPARE(w.lastBox().caption, str("エラー"));
    QCOMPARE(w.lastBox().text, str("コピーに失敗しました。"));
    QVERIFY(w.label().startsWith(file + str("のコピーに失敗しました。(")));
#ifdef Q_OS_WIN
    QCOMPARE(contentOf(old), QByteArray("0"));
#else
    QVERIFY(!QFile::exists(dest + QStringLiteral("/報告.txt")));
#endif
}

void TestAutoCopyWindow::selectionChangeStopsWatch()
{
    WatchWindow w;
    const QString file = w.dir.file(QStringLiteral("a.txt"), "1", Seen);
    const QString dest = w.dir.folder(QStringLiteral("先"));
    w.saveOperation(QStringLiteral("一つ目"), {file}, {dest});
    w.saveOperation(QStringLiteral("二つ目"), {}, {});
    w.box()->click();
    QVERIFY(w.form.findChild<QTimer *>(QStringLiteral("Timer1"))->isActive());
    w.ui->LblAutoCopyResult->setText(QStringLiteral("前の結果"));

    // Qt signals a change only if the current item really differs, so the watched operation must
    // not already be the one in the second row.
    w.ui->ListViewDoCopy->setCurrentItem(w.ui->ListViewDoCopy->topLevelItem(1));

    QVERIFY(!w.box()->isChecked());
    // Unlike a refusal for too many files, a stopped watch can be switched on again.
    QVERIFY(w.box()->isEnabled());
    QVERIFY(!w.form.findChild<QTimer *>(QStringLiteral("Timer1"))->isActive());
    QCOMPARE(w.form.autoCopy().autoCopyFilesCount(), 0);
    QVERIFY(w.label().isEmpty());
}

void TestAutoCopyWindow::saveStopsWatch_data()
{
    QTest::addColumn<bool>("insidePass");
    QTest::newRow("between passes") << false;
    QTest::newRow("while the pass shows its error") << true;
}

void TestAutoCopyWindow::saveStopsWatch()
{
    // Saving the watched operation's own file stops the watch; done while a
    // pass has its error box open, it neither hangs nor lets the pass go on.
    QFETCH(bool, insidePass);
    WatchWindow w;
    const QString file = w.dir.file(QStringLiteral("a.txt"), "1", Seen);
    // Only a path; the folder is never created.
    const QString missing = w.dir(QStringLiteral("無い先"));
    const QString dest = w.dir.folder(QStringLiteral("先"));
    const QString operation = w.saveOperation(QStringLiteral("保存"), {file}, {dest});
    // The first destination is gone: the copy into it fails.
    w.writeOperation(QStringLiteral("保存"), {file}, {missing, dest});
    w.box()->click();
    // The watch takes its destinations from the file as it is on disk, not from the lists in the
    // form, which hold only dest.
    QCOMPARE(w.form.autoCopy().autoCopyPasteFoldas(), (QStringList{missing, dest}));
    rewrite(file, "2", Seen.addSecs(1));

    bool saved = false;
    const auto save = [&] {
        // Set before the click, so that a box shown by the save itself cannot start a second save
        // through onShow.
        saved = true;
        w.messages.fileAnswers.enqueue({operation});
        w.form.BtnSaveConfigClick(w.ui->BtnSaveConfig);
    };
    if (insidePass) {
        // Runs while the failure box counts as open, so the save happens in the middle of the
        // pass, before the second destination has had its turn.
        w.messages.onShow = [&](const ScriptedMessages::Entry &entry) {
            if (!saved && entry.text == str("コピーに失敗しました。"))
                save();
        };
        w.tick(30001);
    } else {
        save();
    }

    QVERIFY(saved);
    QVERIFY(!w.box()->isChecked());
    QVERIFY(!w.form.findChild<QTimer *>(QStringLiteral("Timer1"))->isActive());
    QCOMPARE(w.form.autoCopy().autoCopyFilesCount(), 0);
    QVERIFY(w.form.autoCopy().autoCopyFiles().isEmpty());
    QVERIFY(!w.form.autoCopy().isChecking());
    // In the row inside the pass, dest would have been next after the missing folder; its absence
    // shows the pass ended there.
    QVERIFY(!QFile::exists(dest + QStringLiteral("/a.txt")));
    // The interrupted pass must not write its failure into the label after the save has cleared
    // it.
    QVERIFY(w.label().isEmpty());
}

// An operation file replaced by a FIFO is refused at once when the watch
// is switched on, with the message of any refused operation file.
void TestAutoCopyWindow::operationFileThatIsNoFile()
{
#ifdef Q_OS_WIN
    QSKIP("Wine makes no FIFOs");
#else
    WatchWindow w;
    const QString source = w.dir.file(QStringLiteral("a.txt"), "a");
    const QString file =
        w.saveOperation(QStringLiteral("日報"), {source}, {w.dir.folder(QStringLiteral("先"))});
    // The regular file has to go first, so that the FIFO can take its exact name.
    QVERIFY(QFile::remove(file));
    QCOMPARE(w.dir.special(QStringLiteral("日報.ini"), str("fifo")), file);
    // Opening a FIFO for reading normally blocks until a writer appears, so a prompt return shows
    // that the file's type was checked first.
    QElapsedTimer timer;
    timer.start();

    w.box()->click();

    QVERIFY(timer.elapsed() < 1000);
    // A refused file is recorded as an error report, not as the plain dialog used for the watch's
    // own messages.
    QCOMPARE(w.lastBox().kind, ScriptedMessages::Kind::ErrorReport);
    QCOMPARE(w.lastBox().text,
             QLatin1Char('"') + file + str("\"は通常のファイルではないため読み込めません。"));
    QCOMPARE(w.form.autoCopy().autoCopyFilesCount(), 0);
#endif
}

// The class is declared in this source file, so its moc output must be included after it for the
// test to link.
FANFILE_TEST_MAIN(TestAutoCopyWindow)
#include "tst_autocopywindow.moc"
