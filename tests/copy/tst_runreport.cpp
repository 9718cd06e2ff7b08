/*
 * Checks what a user is told of things a run left undone, on three levels: the words and
 * tab-separated text made from a RunSummary, the report window built directly on sampleRun(), and
 * whole runs started from the main window. The window, clipboard and save tests share that one
 * sample, so a change to its items moves the expected rows and counts in several places. Scripted
 * messages stand in for the user: answers must be queued, and the onShow and onWindow hooks set,
 * before the click that leads to them. What a hook sees of the report window is kept in local
 * variables and compared after the run.
 */
#include "CopyFixture.h"
#include "copy/RunReportText.h"
#include "copy/TRunReportForm.h"
#include "support/Strings.h"
#include "support/TestMain.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

// The report of a run that left anything not done: its words for each kind
// of outcome, the window that lists them per destination, its copy and its
// saved file, and when a run shows it.
class TestRunReport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void kinds_data();
    void kinds();
    void window();
    void copiedToTheClipboard();
    void saved();
    void noReportWhenEverythingWasDone();
    void reportAfterACancel();
    void reportOfAnAnswerNo();
};

namespace {

// `destination` is an index from 0 into the summary's destinationPaths, or -1 for an item that
// concerns none of them. `files` is more than 1 where one item stands for several files, such as a
// folder.
RunItem item(RunItem::Kind kind, qsizetype destination, const char *source, const char *target,
             const char *reason = "", qint64 files = 1)
{
    RunItem i;
    i.kind = kind;
    i.destination = destination;
    i.source = str(source);
    i.target = str(target);
    i.reason = str(reason);
    i.files = files;
    return i;
}

// A move into a USB drive and a share, with something of every sort.
RunSummary sampleRun()
{
    RunSummary s;
    s.started = QDateTime(QDate(2027, 1, 3), QTime(8, 15, 2));
    s.ended = QDateTime(QDate(2027, 1, 3), QTime(8, 16, 40));
    s.move = true;
    s.sources = 3;
    s.destinations = 2;
    s.destinationPaths = strings({"/media/usb/バックアップ", "/srv/共有"});
    s.bytes = 1234567890;
    s.filesDone = 40;
    // The files of the items that have a destination: 1 + 1 + 5 + 1 + 1. The source that was not
    // deleted is not among them.
    s.filesNotDone = 9;
    using K = RunItem::Kind;
    // The destinations come as 0, 1, 0, 1, 1, -1, so a report that merely kept this order, without
    // grouping, would fail the tests.
    s.items = {
        item(K::Failed, 0, "/home/taro/写真/旅行_1.jpg", "/media/usb/バックアップ/写真/旅行_1.jpg",
             "入出力エラーです"),
        item(K::AnsweredNo, 1, "/home/taro/書類/見積書.pdf", "/srv/共有/書類/見積書.pdf"),
        item(K::DestinationStopped, 0, "/home/taro/動画", "/media/usb/バックアップ/動画",
             "デバイスに空き領域がありません", 5),
        item(K::KeptByNoToAll, 1, "/home/taro/書類/請求書.pdf", "/srv/共有/書類/請求書.pdf"),
        item(K::NotEqual, 1, "/home/taro/写真/旅行_2.jpg", "/srv/共有/写真/旅行_2.jpg"),
        item(K::NotDeleted, -1, "/home/taro/書類", ""),
    };
    return s;
}

// The report window's controls, found by objectName as a user finds them.
struct TRunReportFormControls {
    explicit TRunReportFormControls(QWidget &w)
        : LblRunReport(find<QLabel>(w, "LblRunReport")),
          ListViewReport(find<QTreeWidget>(w, "ListViewReport")),
          LblReportTotal(find<QLabel>(w, "LblReportTotal")),
          BtnCopyReport(find<QPushButton>(w, "BtnCopyReport")),
          BtnSaveReport(find<QPushButton>(w, "BtnSaveReport")),
          BtnCloseReport(find<QPushButton>(w, "BtnCloseReport"))
    {
    }
    // Looks for type and name together, so a control of the right name but another class is not
    // found either. A missing one ends the test program, which is why the callers use the pointers
    // unchecked.
    template <typename Control> static Control *find(QWidget &w, const char *name)
    {
        auto *control = w.findChild<Control *>(QString::fromLatin1(name));
        if (!control)
            qFatal("TRunReportForm has no control %s", name);
        return control;
    }
    // The window owns the controls; the pointers are good only as long as it lives.
    QLabel *LblRunReport;
    QTreeWidget *ListViewReport;
    QLabel *LblReportTotal;
    QPushButton *BtnCopyReport, *BtnSaveReport, *BtnCloseReport;
};

TRunReportFormControls controlsOf(QWidget &w)
{
    return TRunReportFormControls(w);
}

} // namespace

void TestRunReport::kinds_data()
{
    // The kind travels through the table as an int and is cast back in kinds().
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    const auto row = [](const char *name, RunItem::Kind kind, const char *text) {
        QTest::newRow(name) << int(kind) << str(text);
    };
    using K = RunItem::Kind;
    row("failed", K::Failed, "コピーに失敗しました");
    row("refused", K::Refused, "コピーできない場所です");
    row("answered no", K::AnsweredNo, "上書きしませんでした（いいえ）");
    row("no to all", K::KeptByNoToAll, "上書きしませんでした（全ていいえ）");
    row("same name in the run", K::SameNameInRun, "このコピーで作った同名のファイルを残しました");
    row("destination stopped", K::DestinationStopped, "コピー先へのコピーを中止しました");
    row("not equal", K::NotEqual, "コピーが元と一致しませんでした");
    row("not checked", K::NotChecked, "コピーを確かめられませんでした");
    row("cancelled", K::Cancelled, "キャンセルのためコピーしませんでした");
    row("not deleted", K::NotDeleted, "移動元を削除しませんでした");
}

// Each kind's line of the text, between the header and the total; a tab or
// a line break in a name cannot break the columns.
void TestRunReport::kinds()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    RunSummary s;
    s.destinationPaths = strings({"/media/usb"});
    s.filesDone = 2;
    s.bytes = 1536;
    s.filesNotDone = 3;
    // The three files of this one item match filesNotDone, and the tabs and line breaks are real
    // characters in the names and the reason.
    s.items = {item(RunItem::Kind(kind), 0, "/home/taro/a\tb\nc.txt", "/media/usb/a\tb\nc.txt",
                    "理由の\n二行目", 3)};
    QCOMPARE(runItemKindText(RunItem::Kind(kind)), text);
    const QStringList lines = runReportText(s).split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 4); // header, the item, the total, and the end of the last line
    QCOMPARE(lines.at(0), str("コピー先\tコピー元\tコピー先のパス\t結果\t理由\tファイル数"));
    // A tab in a name is written as a backslash and a "t", a line break as a backslash and an "n",
    // so the line keeps its six fields.
    QCOMPARE(lines.at(1), str("/media/usb\t/home/taro/a\\tb\\nc.txt\t/media/usb/a\\tb\\nc.txt\t") +
                              text + str("\t理由の\\n二行目\t3"));
    // The total has six fields as well: its words stand in the fourth, under the outcome, and the
    // count in the sixth. The bytes are grouped by thousands.
    QCOMPARE(lines.at(2),
             str("合計\t\t\tコピーしたファイル 2 個（1,536 バイト）、コピーしなかったファイル 3 個"
                 "\t\t3"));
    QVERIFY(lines.at(3).isEmpty());
}

void TestRunReport::window()
{
    CopyFixture f;
    TRunReportForm w(sampleRun(), f.messages, &f.form);
    w.show();
    const TRunReportFormControls c = controlsOf(w);
    QCOMPARE(w.objectName(), str("TRunReportForm"));
    QCOMPARE(w.windowTitle(), str("Fanfile"));
    QVERIFY(w.isModal());
    // The heading depends on the run: this is for a move that was not cancelled, and
    // reportAfterACancel() checks the one for a cancelled copy.
    QCOMPARE(c.LblRunReport->text(), str("移動しなかったものがあります。コピー先ごとの一覧です。"));
    QCOMPARE(c.BtnCopyReport->text(), str("クリップボードにコピー"));
    QCOMPARE(c.BtnSaveReport->text(), str("名前を付けて保存..."));
    QCOMPARE(c.BtnCloseReport->text(), str("閉じる"));
    // As the default button it is also what Enter presses.
    QVERIFY(c.BtnCloseReport->isDefault());

    // Per destination in the run's order, what concerns none of them last.
    QTreeWidget *list = c.ListViewReport;
    QCOMPARE(list->headerItem()->text(0), str("コピー元"));
    QCOMPARE(list->topLevelItemCount(), 3);
    // The number counts files, not rows: the failed file and the 5 of the stopped folder make 6
    // over two rows.
    QCOMPARE(list->topLevelItem(0)->text(0), str("/media/usb/バックアップ（6 個）"));
    QCOMPARE(list->topLevelItem(1)->text(0), str("/srv/共有（3 個）"));
    // The item whose destination is -1 has no path to stand under, so it gets a group of its own.
    QCOMPARE(list->topLevelItem(2)->text(0), str("その他（1 個）"));
    QTreeWidgetItem *usb = list->topLevelItem(0);
    QCOMPARE(usb->childCount(), 2);
    QVERIFY(usb->isExpanded());
    // A row's texts in column order, so that a whole row is compared at once and a swapped column
    // shows.
    const auto columns = [](QTreeWidgetItem *row) {
        QStringList texts;
        for (int i = 0; i < row->columnCount(); ++i)
            texts.append(row->text(i));
        return texts;
    };
    // The destination is not among the five columns, as the row's parent tells it.
    QCOMPARE(columns(usb->child(0)),
             strings({"/home/taro/写真/旅行_1.jpg", "/media/usb/バックアップ/写真/旅行_1.jpg",
                      "コピーに失敗しました", "入出力エラーです", "1"}));
    QCOMPARE(columns(usb->child(1)),
             strings({"/home/taro/動画", "/media/usb/バックアップ/動画",
                      "コピー先へのコピーを中止しました", "デバイスに空き領域がありません", "5"}));
    // Within a group the rows keep the order of the items: the share has the answer No, then the
    // no to all, then the copy that was not equal.
    QCOMPARE(list->topLevelItem(1)->child(1)->text(2), str("上書きしませんでした（全ていいえ）"));
    QCOMPARE(list->topLevelItem(2)->child(0)->text(2), str("移動元を削除しませんでした"));
    // The groups above add up to 6 + 3 + 1 = 10, but the total tells filesNotDone, which is 9,
    // because the source that was not deleted is no file left uncopied.
    QCOMPARE(c.LblReportTotal->text(),
             str("合計: コピーしたファイル 40 個（1,234,567,890 バイト）、"
                 "コピーしなかったファイル 9 個"));

    // With FANFILE_SHOTS set, a picture of the window is saved into that folder. The folder has to
    // exist, or save() fails and the test with it.
    if (const QString shots = qEnvironmentVariable("FANFILE_SHOTS"); !shots.isEmpty())
        QVERIFY(w.grab().save(shots + QStringLiteral("/run-report.png")));

    c.BtnCloseReport->click();
    QVERIFY(!w.isVisible());
    // The same result as closing the dialog with Escape.
    QCOMPARE(w.result(), int(QDialog::Rejected));
}

void TestRunReport::copiedToTheClipboard()
{
    CopyFixture f;
    TRunReportForm w(sampleRun(), f.messages, &f.form);
    w.show();
    // Emptied first, so that text left by something else cannot pass for the report.
    QGuiApplication::clipboard()->clear();
    controlsOf(w).BtnCopyReport->click();
    const QString text = QGuiApplication::clipboard()->text();
    QCOMPARE(text, runReportText(sampleRun()));
    // Per destination, in the run's order.
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The header, six items and the total; the empty text after the last line break is skipped.
    QCOMPARE(lines.size(), 8);
    QVERIFY(lines.at(1).startsWith(str("/media/usb/バックアップ\t/home/taro/写真/旅行_1.jpg\t")));
    // The third item of the sample comes second here, next to the other one for the USB drive.
    QVERIFY(lines.at(2).startsWith(str("/media/usb/バックアップ\t/home/taro/動画\t")));
    QVERIFY(lines.at(3).startsWith(str("/srv/共有\t/home/taro/書類/見積書.pdf\t")));
    // The empty target keeps its column, hence two tabs in a row.
    QVERIFY(lines.at(6).startsWith(str("その他\t/home/taro/書類\t\t移動元を削除しませんでした")));
    QVERIFY(lines.at(7).startsWith(str("合計\t")));
    QVERIFY(f.messages.entries.isEmpty());
}

// Saved as UTF-8 with tabs, ".tsv" added to a name without one; an existing
// file only when the user says so; a failure told with the system's reason.
void TestRunReport::saved()
{
    CopyFixture f;
    TestDir dir;
    TRunReportForm w(sampleRun(), f.messages, &f.form);
    w.show();
    QPushButton *save = controlsOf(w).BtnSaveReport;
    const QString chosen = dir.path() + str("/報告");
    const QString path = chosen + QStringLiteral(".tsv");

    f.messages.fileAnswers.enqueue({chosen});
    save->click();
    // The file dialog alone: a name that is free is written without a question.
    QCOMPARE(f.messages.entries.size(), 1);
    QCOMPARE(f.messages.entries.at(0).kind, ScriptedMessages::Kind::SaveFile);
    QCOMPARE(f.messages.entries.at(0).caption, str("報告の保存-Fanfile"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), runReportText(sampleRun()).toUtf8());
    // The same QFile is opened again below, which would fail while it is still open.
    file.close();

    // Over a file that is there: No keeps it.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Content unlike the report's, so that a save that went ahead in spite of the No would show.
    file.write("old");
    file.close();
    // Drops the entries of the save before, so that the checks below see this one alone.
    f.messages.clear();
    f.messages.fileAnswers.enqueue({path});
    f.messages.buttonAnswers.enqueue(QMessageBox::No);
    save->click();
    // The question names the file without its folder, and texts() gives only this question, not
    // the file dialog before it.
    QCOMPARE(f.messages.texts(), strings({"報告.tsvはすでに存在しますが、上書きしますか?"}));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("old"));
    file.close();

    // Cancelled: nothing.
    f.messages.clear();
    // No file answer is queued, which the scripted dialog takes as a cancel. The single entry is
    // that dialog, so no question or error came after it.
    save->click();
    QCOMPARE(f.messages.entries.size(), 1);

    // Into a folder that is not there.
    f.messages.clear();
    const QString missing = dir.path() + str("/無い/報告.tsv");
    f.messages.fileAnswers.enqueue({missing});
    save->click();
    // The file dialog, then the box with the error.
    QCOMPARE(f.messages.entries.size(), 2);
    const ScriptedMessages::Entry &error = f.messages.entries.at(1);
    QCOMPARE(error.kind, ScriptedMessages::Kind::Dialog);
    QCOMPARE(error.caption, str("エラー"));
    QVERIFY2(
        error.text.startsWith(QLatin1Char('"') + missing + str("\"に保存できませんでした。\n")),
        qPrintable(error.text));
    // The quotes, the words and the line break take 15 characters besides the path, so more than
    // 20 leaves at least six for the reason.
    QVERIFY(error.text.size() > missing.size() + 20); // the reason follows
    QVERIFY(!QFile::exists(missing));
}

void TestRunReport::noReportWhenEverythingWasDone()
{
    CopyFixture f;
    TestDir dir;
    f.form.AddCopyFiles({dir.file(str("src/a.txt"), "a")});
    f.form.AddPasteFoldas({dir.folder(str("dst1")), dir.folder(str("dst2"))});
    f.ui->BtnCopy->click();
    QVERIFY(f.idle());
    // The file in the second destination shows that the run got to its end and did not just stop
    // without a report.
    QVERIFY(QFile::exists(dir.path() + str("/dst2/a.txt")));
    QVERIFY(f.messages.windows.isEmpty());
}

// Cancelled at the overwrite question of the second of three files: the
// report follows the run's messages and says that the run was cancelled.
void TestRunReport::reportAfterACancel()
{
    CopyFixture f;
    TestDir dir;
    const QStringList sources = numberedSources(dir, 3);
    const QString dst = dir.folder(str("dst"));
    // This is what makes the run ask at the second file; the hook below cancels while the question
    // is open, and the queued No then answers it.
    dir.file(str("dst/2.txt"), "old");
    f.form.AddCopyFiles(sources);
    f.form.AddPasteFoldas({dst});
    f.messages.onShow = [&](const ScriptedMessages::Entry &) {
        f.progress->BtnCancelCopy->click();
    };
    f.messages.buttonAnswers.enqueue(QMessageBox::No);
    QString heading;
    bool mainWindowShown = false;
    // No count of entries can be -1, so the comparison after the run fails if the report window
    // never came.
    qsizetype boxesBefore = -1;
    f.messages.onWindow = [&](QDialog &w) {
        heading = controlsOf(w).LblRunReport->text();
        // Taken while the report is open: by then the main window has to be back and the copying
        // window gone.
        mainWindowShown = f.form.isVisible() && !f.form.copyingForm()->isVisible();
        boxesBefore = f.messages.entries.size();
        controlsOf(w).BtnCloseReport->click();
    };
    f.ui->BtnCopy->click();
    QVERIFY(f.idle());
    QCOMPARE(f.messages.windows, strings({"TRunReportForm"}));
    QCOMPARE(heading, str("コピーをキャンセルしました。コピーしなかったものは次のとおりです。"));
    QVERIFY(mainWindowShown);
    QCOMPARE(boxesBefore, f.messages.entries.size()); // no box after it
    QCOMPARE(f.form.lastRun().cancelled, true);
}

// A question answered No: the report lists the file kept, under its
// destination. Needs the job to list what it did not do.
void TestRunReport::reportOfAnAnswerNo()
{
    CopyFixture f;
    TestDir dir;
    const QString source = dir.file(str("src/見積書.pdf"), "new");
    const QString dst = dir.folder(str("dst"));
    dir.file(str("dst/見積書.pdf"), "old");
    // Nothing stands in this file's way, so it is copied without a question.
    f.form.AddCopyFiles({source, dir.file(str("src/b.txt"), "b")});
    f.form.AddPasteFoldas({dst});
    f.messages.buttonAnswers.enqueue(QMessageBox::No);
    QStringList row;
    f.messages.onWindow = [&](QDialog &w) {
        QTreeWidget *list = controlsOf(w).ListViewReport;
        // Asked first, because reading a row that is not there would go through a null pointer.
        // With another layout `row` stays empty and the comparison below fails.
        if (list->topLevelItemCount() == 1 && list->topLevelItem(0)->childCount() == 1) {
            QTreeWidgetItem *item = list->topLevelItem(0)->child(0);
            row = QStringList{list->topLevelItem(0)->text(0), item->text(0), item->text(2)};
        }
    };
    f.ui->BtnCopy->click();
    QVERIFY(f.idle());
    // Skipped only when there are neither items nor a window. Items without a window are a
    // failure, which the next check finds.
    if (f.messages.windows.isEmpty() && f.form.lastRun().items.isEmpty())
        QSKIP("the copy job does not list what it did not do yet");
    QCOMPARE(f.messages.windows, strings({"TRunReportForm"}));
    QCOMPARE(row,
             QStringList({dst + str("（1 個）"), source, str("上書きしませんでした（いいえ）")}));
    // Only b.txt: a No keeps the one file and lets the run go on with the others.
    QCOMPARE(f.form.lastRun().filesDone, 1);
}

FANFILE_TEST_MAIN(TestRunReport)
#include "tst_runreport.moc"
