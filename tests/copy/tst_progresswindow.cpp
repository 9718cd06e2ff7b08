#include "CopyFixture.h"
#include "copy/ProgressTexts.h"
#include "copy/WindowCopyHost.h"
#include "support/Strings.h"
#include "support/TestMain.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QRandomGenerator>

// The progress window as designed, its Cancel button and its refusal to
// close during a run.
class TestProgressWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void layout_data();
    void layout();
    void window();
    void cancelButton();
    void escapeCancelsLikeTheButton();
    void closeOnlyWithMainWindowShown();
    void barFullPastItsCount();
    void longNameShortenedInTheMiddle();
    void runTotalsBesideTheSpecifiedControls();
    void runTotalsAtMostEvery200Ms();
    void boxesCountForNoSpeed();
    void longestTextsFit();
    void checkShownWhileCopiesAreReadBack();
};

void TestProgressWindow::layout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry"); // width -1: sized by its caption
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("px");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QColor>("colour");
    const auto row = [](const char *name, QRect g, const char *text, int px, bool bold, QColor c) {
        QTest::newRow(name) << QString(QLatin1String(name)) << g << str(text) << px << bold << c;
    };
    row("LblCopying", {14, 11, -1, -1}, "コピー中...", 37, true, Qt::red);
    row("LblFileName", {14, 62, 330, 31}, "FileName", 12, false, Qt::white);
    row("LblProgress", {14, 99, 330, 31}, "0/0 バイト", 12, false, Qt::white);
    row("BtnCancelCopy", {265, 140, 85, 32}, "キャンセル", 15, true, QColor(255, 0, 255));
    row("LblRunBytes", {14, 133, 176, 18}, "", 12, false, Qt::white);
    row("LblRunSpeed", {190, 133, 67, 18}, "", 12, false, Qt::white);
    row("LblTimeLeft", {14, 174, 110, 18}, "", 12, false, Qt::white);
    row("LblWritingTo", {124, 174, 220, 18}, "", 12, false, Qt::white);
    row("LblCopyingMsg", {14, 193, 330, 53},
        "キャンセルボタンをクリックしてもコピーが中断するのに時間がかかる場合があります。", 12,
        false, Qt::white);
}

void TestProgressWindow::layout()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    QFETCH(int, px);
    QFETCH(bool, bold);
    QFETCH(QColor, colour);
    CopyFixture f;
    auto *w = f.form.copyingForm()->findChild<QWidget *>(name);
    QVERIFY(w);
    QCOMPARE(w->parentWidget()->objectName(), QStringLiteral("PanelCopying"));
    // For a width of -1 only the position is compared, since the size then depends on the font.
    if (geometry.width() >= 0)
        QCOMPARE(w->geometry(), geometry);
    else
        QCOMPARE(w->pos(), geometry.topLeft());
    if (auto *label = qobject_cast<QLabel *>(w)) {
        QCOMPARE(label->text(), text);
        QCOMPARE(label->palette().color(QPalette::WindowText), colour);
        // The caption fits, even the longest one a run sets.
        if (name == QLatin1String("LblCopying")) {
            label->setText(QStringLiteral("キャンセル処理中..."));
            // 364 is the width of the window, so the longer caption must end inside it.
            QVERIFY(label->geometry().right() < 364);
        }
    } else {
        auto *button = qobject_cast<QPushButton *>(w);
        QCOMPARE(button->text(), text);
        QCOMPARE(button->palette().color(QPalette::ButtonText), colour);
        // The preferred width may exceed the fixed width by up to 6 pixels.
        QVERIFY(button->sizeHint().width() <= button->width() + 6);
    }
    QCOMPARE(w->font().pixelSize(), px);
    QCOMPARE(w->font().bold(), bold);
    QCOMPARE(w->font().family(), f.form.systemFontName());
}

void TestProgressWindow::window()
{
    CopyFixture f;
    TCopyingForm *w = f.form.copyingForm();
    QCOMPARE(w->objectName(), QStringLiteral("TCopyingForm"));
    QVERIFY(w->isWindow());
    QVERIFY(!w->isVisible());
    QCOMPARE(w->windowTitle(), QStringLiteral("Fanfile"));
    QCOMPARE(w->size(), QSize(364, 246));
    // Equal minimum and maximum sizes keep the user from resizing the window.
    QCOMPARE(w->minimumSize(), w->maximumSize());
    QVERIFY(!(w->windowFlags() & Qt::WindowMaximizeButtonHint));
    QCOMPARE(w->font().pixelSize(), 11);
    QCOMPARE(w->font().family(), f.form.systemFontName());

    auto *panel = w->findChild<QWidget *>(QStringLiteral("PanelCopying"));
    QCOMPARE(panel->geometry(), QRect(0, 0, 364, 246));
    // Without this the panel would not paint the black background set in its palette.
    QVERIFY(panel->autoFillBackground());
    QCOMPARE(panel->palette().color(QPalette::Window), QColor(Qt::black));

    QProgressBar *bar = f.progress->ProgressBar1;
    QCOMPARE(bar->geometry(), QRect(14, 155, 243, 17));
    QCOMPARE(bar->minimum(), 0);
    QVERIFY(!bar->isTextVisible());
    QCOMPARE(bar->palette().color(QPalette::Highlight), QColor(0, 255, 0));
    QCOMPARE(bar->palette().color(QPalette::Base), QColor(Qt::black));
}

void TestProgressWindow::cancelButton()
{
    CopyFixture f;
    QPushButton *cancel = f.progress->BtnCancelCopy;
    QSignalSpy cancels(f.form.copyingForm(), &TCopyingForm::cancelRequested);
    cancel->click();
    QCOMPARE(cancels.size(), 1);
    QVERIFY(!cancel->isEnabled());
    QCOMPARE(f.progress->LblCopying->text(), QStringLiteral("キャンセル処理中..."));

    // A press while a cancel is pending changes nothing.
    f.progress->LblCopying->setText(QStringLiteral("x"));
    // Called directly because click() on a disabled button does nothing. The marker "x" would be
    // overwritten if the handler went through its steps again.
    f.form.copyingForm()->BtnCancelCopyClick(cancel);
    QCOMPARE(f.progress->LblCopying->text(), QStringLiteral("x"));
    QCOMPARE(cancels.size(), 1);
}

// Escape in the progress window during a move: the run stops as after a
// press of Cancel (the row in hand and the later ones stay), and a second
// Escape changes nothing.
void TestProgressWindow::escapeCancelsLikeTheButton()
{
    CopyFixture f;
    TestDir dir;
    const QStringList sources = numberedSources(dir, 3);
    const QString dst = dir.folder(QStringLiteral("dst"));
    dir.file(QStringLiteral("dst/2.txt"), "old");
    f.form.AddCopyFiles(sources);
    f.form.AddPasteFoldas({dst});
    QString caption;
    bool enabled = true;
    int cancels = 0;
    connect(f.form.copyingForm(), &TCopyingForm::cancelRequested, this, [&] { ++cancels; });
    f.messages.onShow = [&](const ScriptedMessages::Entry &) {
        if (!QTest::qWaitForWindowActive(f.form.copyingForm()))
            return;
        QTest::keyClick(f.form.copyingForm(), Qt::Key_Escape);
        caption = f.progress->LblCopying->text();
        enabled = f.progress->BtnCancelCopy->isEnabled();
        QTest::keyClick(f.form.copyingForm(), Qt::Key_Escape);
    };
    f.messages.buttonAnswers.enqueue(QMessageBox::Yes);
    f.ui->BtnMove->click();

    QCOMPARE(cancels, 1);
    QCOMPARE(caption, QStringLiteral("キャンセル処理中..."));
    QVERIFY(!enabled);
    QCOMPARE(treeOf(dst), strings({"1.txt = 1", "2.txt = 2"}));
    QCOMPARE(f.form.isNoCopyed(), QList<bool>({false, true, true}));
    QCOMPARE(f.sourceRows(), sources.mid(1));
    QVERIFY(f.idle());
}

void TestProgressWindow::closeOnlyWithMainWindowShown()
{
    CopyFixture f;
    TCopyingForm *w = f.form.copyingForm();
    w->show();
    QVERIFY(!w->close()); // the main window is hidden, as during a run
    QVERIFY(w->isVisible());
    // With the main window shown, the same call to close() is accepted.
    f.form.show();
    QVERIFY(w->close());
    QVERIFY(!w->isVisible());
}

// Files made during a run are copied beyond the count it began with; the
// bar then stays full instead of stopping short where it last was.
void TestProgressWindow::barFullPastItsCount()
{
    CopyFixture f;
    TCopyingForm *w = f.form.copyingForm();
    w->startRun(QStringLiteral("コピー中..."), 4);
    w->setPosition(3);
    w->setPosition(6);
    QCOMPARE(f.progress->ProgressBar1->value(), 4);
}

// A path of 300 characters keeps its start and its end in sight, and is
// whole in the tooltip; a short one is shown as it is.
void TestProgressWindow::longNameShortenedInTheMiddle()
{
    CopyFixture f;
    TCopyingForm *w = f.form.copyingForm();
    QLabel *label = f.progress->LblFileName;
    QString path = QStringLiteral("C:\\Users\\taro");
    while (path.size() < 290)
        path += QStringLiteral("\\project_archive");
    path = path.left(290) + QStringLiteral("\\last.docx");
    w->setFileName(path);
    const QString shown = label->text();
    QVERIFY(shown.size() < path.size());
    QVERIFY(shown.startsWith(QStringLiteral("C:\\Users")));
    QVERIFY(shown.endsWith(QStringLiteral("\\last.docx")));
    QVERIFY(label->fontMetrics().horizontalAdvance(shown) <= label->contentsRect().width());
    QCOMPARE(label->toolTip(), path);

    w->setFileName(str("報告.txt"));
    QCOMPARE(label->text(), str("報告.txt"));
    QVERIFY(label->toolTip().isEmpty());
}

namespace {

constexpr qint64 MiB = 1024 * 1024;

// A host on the fixture's progress window, as a run has it.
struct RunHost {
    explicit RunHost(CopyFixture &f)
        : host(*f.form.copyingForm(), f.form.events(), f.messages, &f.form, {})
    {
        f.form.copyingForm()->startRun(QStringLiteral("コピー中..."), 10);
    }
    WindowCopyHost host;
};

QStringList runTexts(const TCopyingFormControls &p)
{
    return {p.LblRunBytes->text(), p.LblRunSpeed->text(), p.LblTimeLeft->text(),
            p.LblWritingTo->text()};
}

} // namespace

// The whole run's labels lie in the free space of the window: they overlap
// none of the specified controls, which keep their places.
void TestProgressWindow::runTotalsBesideTheSpecifiedControls()
{
    CopyFixture f;
    const QList<QWidget *> specified = {f.progress->LblCopying,    f.progress->LblFileName,
                                        f.progress->LblProgress,   f.progress->ProgressBar1,
                                        f.progress->BtnCancelCopy, f.progress->LblCopyingMsg};
    for (QLabel *label : {f.progress->LblRunBytes, f.progress->LblRunSpeed, f.progress->LblTimeLeft,
                          f.progress->LblWritingTo}) {
        QVERIFY(QRect(0, 0, 364, 246).contains(label->geometry()));
        for (QWidget *control : specified) {
            // The caption's geometry is its text's; it never reaches this low.
            QVERIFY2(!label->geometry().intersects(control->geometry()),
                     qPrintable(label->objectName() + QLatin1Char(' ') + control->objectName()));
        }
        QVERIFY(label->sizeHint().height() <= label->height());
    }
}

// The job tells the run's bytes at every chunk; the labels follow at most
// every 200 ms, and the destinations when they change.
void TestProgressWindow::runTotalsAtMostEvery200Ms()
{
    CopyFixture f;
    RunHost run(f);
    WindowCopyHost &host = run.host;
    QCOMPARE(runTexts(*f.progress), QStringList({{}, {}, {}, {}}));
    // Nothing while the job tells no total.
    host.keepGoing(true);
    QCOMPARE(runTexts(*f.progress), QStringList({{}, {}, {}, {}}));

    host.runBytes(0, 12 * 1024 * MiB);
    host.writingTo(strings({"/media/usb/バックアップ", "/srv/共有"}));
    host.keepGoing(true);
    QCOMPARE(runTexts(*f.progress), strings({"全体 0 バイト / 12.0 GB", "", "残り時間を計算中...",
                                             "書き込み先 バックアップ、共有"}));
    QCOMPARE(f.progress->LblWritingTo->toolTip(), str("/media/usb/バックアップ\n/srv/共有"));

    host.runBytes(100 * MiB, 12 * 1024 * MiB);
    host.writingTo(strings({"/srv/共有"}));
    host.keepGoing(true);
    QCOMPARE(f.progress->LblRunBytes->text(), str("全体 0 バイト / 12.0 GB"));
    QCOMPARE(f.progress->LblWritingTo->text(), str("書き込み先 /srv/共有"));
    QTest::qWait(int(WindowCopyHost::RunTextsMs) + 10);
    host.keepGoing(true);
    QCOMPARE(f.progress->LblRunBytes->text(), str("全体 100 MB / 12.0 GB"));

    // After a second the speed and the time left.
    QTest::qWait(1000);
    host.runBytes(1024 * MiB, 12 * 1024 * MiB);
    host.keepGoing(true);
    QVERIFY(f.progress->LblRunSpeed->text().endsWith(str("MB/秒")));
    QVERIFY(f.progress->LblTimeLeft->text().startsWith(str("残り約")));

    // The next run starts empty.
    f.form.copyingForm()->startRun(QStringLiteral("移動中..."), 1);
    QCOMPARE(runTexts(*f.progress), QStringList({{}, {}, {}, {}}));
}

// The time the run waits for the user at a box is not the copy's: after a
// second and a half at a message, a quarter of a second of copying gives no
// speed yet.
void TestProgressWindow::boxesCountForNoSpeed()
{
    CopyFixture f;
    RunHost run(f);
    run.host.runBytes(0, 1024 * MiB);
    run.host.keepGoing(true);
    f.messages.onShow = [](const ScriptedMessages::Entry &) { QTest::qSleep(1500); };
    run.host.showMessage(QStringLiteral("x"));
    QTest::qWait(250);
    run.host.runBytes(100 * MiB, 1024 * MiB);
    run.host.keepGoing(true);
    QCOMPARE(f.progress->LblRunBytes->text(), str("全体 100 MB / 1.00 GB"));
    QCOMPARE(f.progress->LblRunSpeed->text(), QString());
    QCOMPARE(f.progress->LblTimeLeft->text(), str("残り時間を計算中..."));
}

// The widest texts each label can get fit it whole at the window's fixed
// size; a long destination is shortened in the middle. The picture shows
// long values.
void TestProgressWindow::longestTextsFit()
{
    CopyFixture f;
    TCopyingForm *w = f.form.copyingForm();
    const auto fits = [](QLabel *label, const QString &text) {
        return label->fontMetrics().horizontalAdvance(text) <= label->contentsRect().width();
    };
    for (const char *text : {"全体 1023 バイト / 1023 バイト", "全体 999 MB / 1023 バイト",
                             "全体 9.99 MB / 9.99 GB", "全体 0.97 GB / 0.99 GB"})
        QVERIFY2(fits(f.progress->LblRunBytes, str(text)), text);
    for (const char *text : {"9.99 MB/秒", "0.99 KB/秒", "999 MB/秒", "1.00 GB/秒"})
        QVERIFY2(fits(f.progress->LblRunSpeed, str(text)), text);
    for (const char *text :
         {"残り時間を計算中...", "残り約9時間59分", "残り約9分50秒", "残り約99時間"})
        QVERIFY2(fits(f.progress->LblTimeLeft, str(text)), text);

    QString path = str("/media/taro/外付けディスク");
    while (path.size() < 200)
        path += str("/バックアップ_2027");
    w->startRun(QStringLiteral("コピー中..."), 10);
    w->setFileName(str("家族旅行_2026年12月_京都_嵐山_渡月橋_竹林の小径_天龍寺.mp4"));
    w->setProgressText(str("8,388,608,000 / 100,663,296,000 バイト"));
    w->setPosition(4);
    w->setRunTexts(runProgressTexts(999 * MiB, 1023 * 1024 * MiB, 9.99 * MiB));
    w->setWritingTo({path + str("/最後")});
    QLabel *where = f.progress->LblWritingTo;
    QVERIFY(fits(where, where->text()));
    QVERIFY2(where->text().startsWith(str("書き込み先 /me")), qPrintable(where->text()));
    QVERIFY(where->text().endsWith(str("/最後")));
    QCOMPARE(where->toolTip(), path + str("/最後"));
    for (QLabel *label :
         {f.progress->LblRunBytes, f.progress->LblRunSpeed, f.progress->LblTimeLeft})
        QVERIFY2(fits(label, label->text()), qPrintable(label->text()));

    if (const QString shots = qEnvironmentVariable("FANFILE_SHOTS"); !shots.isEmpty())
        QVERIFY(w->grab().save(shots + QStringLiteral("/progress-window-totals.png")));
}

// With the check on (Options menu), the copies are read back after the
// copy: the caption says so, the bar runs again from the start by the bytes
// read back, and the byte label counts them.
void TestProgressWindow::checkShownWhileCopiesAreReadBack()
{
    CopyFixture f;
    TestDir dir;
    QByteArray data(48 * 1024 * 1024, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(data.data()),
                                          data.size() / 4);
    const QString source = dir.file(QStringLiteral("src/big.bin"), data);
    const QStringList destinations = {dir.folder(QStringLiteral("d1")),
                                      dir.folder(QStringLiteral("d2"))};
    f.form.AddCopyFiles({source});
    f.form.AddPasteFoldas(destinations);
    f.ui->MenuVerify->trigger();
    QVERIFY(f.ui->MenuVerify->isChecked());
    QStringList captions;
    QList<int> bar;
    QString bytes;
    f.form.events().setTurnHook([&] {
        const QString caption = f.progress->LblCopying->text();
        if (captions.isEmpty() || captions.last() != caption)
            captions.append(caption);
        if (caption == QStringLiteral("検証中...")) {
            bar.append(f.progress->ProgressBar1->value());
            bytes = f.progress->LblProgress->text();
        }
    });
    f.ui->BtnCopy->click();
    f.form.events().setTurnHook({});
    QCOMPARE(captions.first(), QStringLiteral("コピー中..."));
    QCOMPARE(captions.last(), QStringLiteral("検証中..."));
    QVERIFY(!bar.isEmpty());
    QCOMPARE(bar.first(), 0);
    QVERIFY(std::is_sorted(bar.begin(), bar.end()));
    QCOMPARE(bar.last(), f.progress->ProgressBar1->maximum());
    QCOMPARE(bytes, QStringLiteral("100,663,296 / 100,663,296 バイト"));
    QCOMPARE(f.messages.entries.size(), 0);
    QVERIFY(f.idle());
}

FANFILE_TEST_MAIN(TestProgressWindow)
#include "tst_progresswindow.moc"
