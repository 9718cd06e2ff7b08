/*
 * Runs copies and moves through the real window and reads back runs.log, and also hands made-up
 * summaries straight to runLogRecord and appendRunLog. The tests that drive whole runs mostly read
 * the log through records(), which waits for pending writes and then splits the text into records
 * and their lines; fieldsOf() picks a line by its key and gives the values after it. Writing the
 * log goes on apart from the run, so the file must not be judged before waitForRunLog has told
 * that the write is over. Two tests point the state folder elsewhere through the environment, to
 * make the write fail or wait.
 */
#include "CopyFixture.h"
#include "copy/RunLog.h"
#include "operations/OperationFile.h"
#include "platform/IniFile.h"
#include "support/Strings.h"
#include "support/TestMain.h"

#include <QFile>
#include <QTimeZone>

// The log of runs: the record of each run in the state folder, its format,
// its bound, and runs that go on when it cannot be written.
class TestRunLog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void record();
    void afterACopy();
    void afterAMoveOfASavedOperation();
    void afterACancel();
    void runGoesOnWhenTheLogCannotBeWritten();
    void runGoesOnWhileTheLogWaits();
    void bounded();
};

namespace {

// The log's records, each as its lines.
QList<QStringList> records(const TestHome &home)
{
    // A run can end before its record is on the disk, so reading without this wait could miss the
    // last one. QVERIFY cannot be used in a function that returns a value, hence qFatal, which
    // ends the whole test program.
    if (!waitForRunLog(5000))
        qFatal("the log was not written");
    QFile file(home.stateFolder() + QStringLiteral("/runs.log"));
    // A log that cannot be opened counts as one without records, so the caller's check of the size
    // fails.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QStringList> result;
    // An empty line ends a record: "A\n\nB\n\n" splits into A, B and an empty text, which is
    // dropped.
    for (const QString &text : QString::fromUtf8(file.readAll()).split(QStringLiteral("\n\n"))) {
        if (!text.isEmpty())
            result.append(text.split(QLatin1Char('\n'), Qt::SkipEmptyParts));
    }
    return result;
}

// The fields of a line that starts with `key`; empty when there is none.
QStringList fieldsOf(const QStringList &record, const QString &key)
{
    // The first line with the key wins, so of several report lines only the first is given. A line
    // with a key and no values looks the same to the caller as no line.
    for (const QString &line : record) {
        QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.first() == key)
            return fields.mid(1);
    }
    return {};
}

} // namespace

// The whole record of a run that left something not done.
void TestRunLog::record()
{
    RunSummary s;
    // A fixed offset of nine hours, not the machine's zone, so that the expected +09:00 holds
    // wherever the test runs.
    const QDateTime start(QDate(2027, 1, 3), QTime(8, 15, 2), QTimeZone(9 * 3600));
    s.started = start;
    // 08:15:02 plus 98 seconds is the 08:16:40 expected below.
    s.ended = start.addSecs(98);
    s.move = true;
    s.operationFile = str("/home/taro/夜のバックアップ.ini");
    s.sources = 3;
    s.destinations = 2;
    s.destinationPaths = strings({"/media/usb", "/srv/共有"});
    s.bytes = 1234567890;
    s.filesDone = 40;
    s.filesNotDone = 1;
    RunItem item;
    item.kind = RunItem::Kind::Failed;
    // An index from 0 into destinationPaths, so 1 gives /srv/共有 in the report line.
    item.destination = 1;
    item.source = str("/home/taro/写真/旅行.jpg");
    item.target = str("/srv/共有/写真/旅行.jpg");
    item.reason = str("入出力エラーです");
    s.items = {item};
    // Neither an error nor a cancel is set, but a file was not done, so the run line ends in
    // "notdone". The report's own lines follow, "report" put before each.
    QCOMPARE(runLogRecord(s),
             str("run\tmove\t2027-01-03T08:15:02+09:00\t2027-01-03T08:16:40+09:00\tnotdone\n"
                 "operation\t/home/taro/夜のバックアップ.ini\n"
                 "sources\t3\n"
                 "destinations\t2\t/media/usb\t/srv/共有\n"
                 "bytes\t1234567890\n"
                 "files\t40\t1\n"
                 "report\tコピー先\tコピー元\tコピー先のパス\t結果\t理由\tファイル数\n"
                 "report\t/srv/共有\t/home/taro/写真/旅行.jpg\t/srv/共有/写真/旅行.jpg\t"
                 "コピーに失敗しました\t入出力エラーです\t1\n"
                 "report\t合計\t\t\tコピーしたファイル 40 個（1,234,567,890 バイト）、"
                 "コピーしなかったファイル 1 個\t\t1\n"
                 "\n"));

    // An error that ended the run; a cancel.
    s.items.clear();
    // filesNotDone is still 1 here: the error takes the place of "notdone" and gets a line of its
    // own.
    s.error = str("ドライブが見つかりません");
    QVERIFY(runLogRecord(s).startsWith(str("run\tmove\t2027-01-03T08:15:02+09:00\t"
                                           "2027-01-03T08:16:40+09:00\terror\n")));
    QVERIFY(runLogRecord(s).contains(str("\nerror\tドライブが見つかりません\n")));
    // Without the error, and with filesNotDone still 1, the next check shows that a cancel also
    // goes before "notdone".
    s.error.clear();
    s.cancelled = true;
    QVERIFY(runLogRecord(s).contains(str("\tcancelled\n")));
}

void TestRunLog::afterACopy()
{
    CopyFixture f;
    TestDir dir;
    f.form.AddCopyFiles({dir.file(str("src/一.txt"), "1"), dir.file(str("src/二.txt"), "22")});
    const QStringList destinations = {dir.folder(str("dst1")), dir.folder(str("dst2"))};
    f.form.AddPasteFoldas(destinations);
    // One second back, because the record holds whole seconds: a run started at 10:00:05.7 is
    // logged as 10:00:05, which is before a `before` of 10:00:05.6.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    f.ui->BtnCopy->click();
    QVERIFY(f.idle());

    const QList<QStringList> log = records(f.home);
    QCOMPARE(log.size(), 1);
    const QStringList &r = log.first();
    const QStringList run = fieldsOf(r, str("run"));
    QCOMPARE(run.size(), 4);
    QCOMPARE(run.at(0), str("copy"));
    const QDateTime started = QDateTime::fromString(run.at(1), Qt::ISODate);
    const QDateTime ended = QDateTime::fromString(run.at(2), Qt::ISODate);
    QVERIFY(started >= before && started <= ended);
    // Cutting off the fraction only moves a time back, so this side needs no allowance.
    QVERIFY(ended <= QDateTime::currentDateTime());
    QCOMPARE(run.at(3), str("done"));
    QVERIFY(fieldsOf(r, str("operation")).isEmpty());
    QCOMPARE(fieldsOf(r, str("sources")), strings({"2"}));
    QCOMPARE(fieldsOf(r, str("destinations")), QStringList{str("2")} + destinations);
    QCOMPARE(fieldsOf(r, str("bytes")).size(), 1);
    QCOMPARE(fieldsOf(r, str("files")).size(), 2);
    QVERIFY(fieldsOf(r, str("report")).isEmpty());

    // The next run's record follows.
    f.ui->BtnCopy->click();
    // Records are added to the file; a log written anew by each run would give 1 here.
    QCOMPARE(records(f.home).size(), 2);
}

void TestRunLog::afterAMoveOfASavedOperation()
{
    TestDir dir;
    Operation operation;
    operation.CopyFiles = {dir.file(str("src/報告.txt"), "data")};
    operation.PasteFoldas = {dir.folder(str("dst"))};
    const QString path = dir(str("夜.ini"));
    {
        // The block ends `ini` before the form is built and reads the path.
        platform::IniFile ini(path);
        OperationFile::write(ini, operation);
    }
    // In the operation list, run from the execute tab: the record names it.
    FormFixture f([&](const QString &data) {
        platform::IniFile config(data + QStringLiteral("/Config.ini"));
        // The list in the config is a count and names numbered from 0.
        config.writeInteger(QStringLiteral("DoCopy"), QStringLiteral("Count"), 1);
        config.writeString(QStringLiteral("DoCopy"), QStringLiteral("FileName0"), path);
    });
    f.ui->CheckBoxNoMessage->setChecked(true);
    f.ui->BtnDoMove->click();
    // These checks rely on the click returning only when the run is over.
    QVERIFY(f.form.isVisible());
    QVERIFY(QFile::exists(dir(str("dst/報告.txt"))));
    QVERIFY(!QFile::exists(dir(str("src/報告.txt"))));

    const QList<QStringList> log = records(f.home);
    QCOMPARE(log.size(), 1);
    // value() gives an empty string for a missing field, so a short record fails the comparison
    // instead of reading past the end.
    QCOMPARE(fieldsOf(log.first(), str("run")).value(0), str("move"));
    QCOMPARE(fieldsOf(log.first(), str("run")).value(3), str("done"));
    QCOMPARE(fieldsOf(log.first(), str("operation")), QStringList{path});

    // The settings tab's own run names none.
    f.form.AddCopyFiles({dir.file(str("src/次.txt"), "next")});
    f.ui->BtnMove->click();
    QCOMPARE(records(f.home).size(), 2);
    // The newer record is the second one. The name from the run before must not stay behind in the
    // same form.
    QVERIFY(fieldsOf(records(f.home).at(1), str("operation")).isEmpty());
}

void TestRunLog::afterACancel()
{
    CopyFixture f;
    TestDir dir;
    const QStringList sources = numberedSources(dir, 3);
    // The old file makes the run ask before it overwrites, and the cancel is pressed while that
    // question is open.
    dir.file(str("dst/2.txt"), "old");
    f.form.AddCopyFiles(sources);
    f.form.AddPasteFoldas({dir(str("dst"))});
    f.messages.onShow = [&](const ScriptedMessages::Entry &) {
        f.progress->BtnCancelCopy->click();
    };
    f.messages.buttonAnswers.enqueue(QMessageBox::No);
    f.ui->BtnCopy->click();
    QVERIFY(f.idle());

    const QList<QStringList> log = records(f.home);
    QCOMPARE(log.size(), 1);
    QCOMPARE(fieldsOf(log.first(), str("run")).value(3), str("cancelled"));
    // The sources given are counted, not those reached before the cancel.
    QCOMPARE(fieldsOf(log.first(), str("sources")), strings({"3"}));
}

// A state folder that cannot be made (a file holds its place): the run is
// done as ever, its report shown, and the log passed over.
void TestRunLog::runGoesOnWhenTheLogCannotBeWritten()
{
    CopyFixture f;
    TestDir dir;
    const QString blocker = dir.file(str("state"), "a file");
    qputenv(
#ifdef Q_OS_WIN
        "LOCALAPPDATA",
#else
        "XDG_STATE_HOME",
#endif
        QFile::encodeName(blocker));
    f.form.AddCopyFiles({dir.file(str("src/a.txt"), "a")});
    f.form.AddPasteFoldas({dir.folder(str("dst"))});
    f.ui->BtnCopy->click();
    QVERIFY(f.idle());
    // A write that failed is over too: it must not leave the log pending.
    QVERIFY(waitForRunLog(5000));
    QCOMPARE(contentOf(dir(str("dst/a.txt"))), QByteArray("a"));
    QCOMPARE(contentOf(blocker), QByteArray("a file"));
    QVERIFY(f.messages.entries.isEmpty());
    QVERIFY(!QFile::exists(f.home.stateFolder()));
}

// A log whose write waits (here a FIFO that no one reads yet, as a home
// folder on a server that does not answer): the run ends as ever; its
// record is written once the write can go on.
void TestRunLog::runGoesOnWhileTheLogWaits()
{
    CopyFixture f;
    TestDir dir;
    // The path that the log has once XDG_STATE_HOME is the "state" folder.
    const QString fifo = dir.special(str("state/fanfile/runs.log"), str("fifo"));
    if (fifo.isEmpty())
        QSKIP("Wine makes no FIFOs");
    qputenv("XDG_STATE_HOME", QFile::encodeName(dir(str("state"))));
    f.form.AddCopyFiles({dir.file(str("src/a.txt"), "a")});
    f.form.AddPasteFoldas({dir.folder(str("dst"))});
    f.ui->BtnCopy->click();
    QVERIFY(f.idle());
    QCOMPARE(contentOf(dir(str("dst/a.txt"))), QByteArray("a"));
    // Opening a FIFO to write blocks until someone opens it to read, so the record is still
    // pending here though the copy is finished.
    QVERIFY(!waitForRunLog(200));

    QFile reader(fifo);
    // The reader lets the waiting write go on; readAll() then reads until the writer closes its
    // end.
    QVERIFY(reader.open(QIODevice::ReadOnly));
    const QByteArray record = reader.readAll();
    QVERIFY(record.startsWith("run\tcopy\t"));
    QVERIFY(record.endsWith("\n\n"));
    QVERIFY(waitForRunLog(5000));
}

// Past its bound the log keeps its newest records, whole, and no record
// lists more than so many items.
void TestRunLog::bounded()
{
    TestHome home;
    RunSummary s;
    s.started = s.ended = QDateTime::currentDateTime();
    s.destinationPaths = strings({"/media/usb"});
    RunItem item;
    item.destination = 0;
    item.source = QStringLiteral("/home/taro/") + QString(100, QLatin1Char('x'));
    s.items = QList<RunItem>(RunLogLimits::Items + 500, item);
    const QString record = runLogRecord(s);
    QVERIFY(record.contains(str("\nreport\tほか 500 件\nreport\t合計\t")));
    QCOMPARE(record.count(QStringLiteral("\nreport\t/media/usb\t")), RunLogLimits::Items);

    // The bound is in bytes, so the size is taken from the UTF-8 text, not from the QString's
    // length.
    const qint64 recordBytes = record.toUtf8().size();
    // About twice what the log may hold, so it must be cut. With a bound of 1000 bytes and records
    // of 300 this would be 6 runs, 1800 bytes.
    const int runs = int(RunLogLimits::MaxBytes / recordBytes) * 2;
    for (int i = 0; i < runs; ++i) {
        // The number of sources marks the record, so that the oldest and the newest can be told
        // apart below.
        s.sources = i;
        appendRunLog(s);
    }
    QVERIFY(waitForRunLog(10000));
    QFile file(home.stateFolder() + QStringLiteral("/runs.log"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray data = file.readAll();
    QVERIFY(data.size() <= RunLogLimits::MaxBytes);
    // Only whole records are dropped, so what is left may fall short of KeepBytes by up to one
    // record.
    QVERIFY(data.size() >= RunLogLimits::KeepBytes - recordBytes);
    QVERIFY(data.startsWith("run\t"));
    QVERIFY(!data.contains("\nsources\t0\n"));
    QVERIFY(data.endsWith("\n\n"));
    // The match begins with a line break, so the search for the line's end starts one further on.
    const qsizetype last = data.lastIndexOf("\nsources\t");
    QCOMPARE(data.mid(last, data.indexOf('\n', last + 1) - last),
             QStringLiteral("\nsources\t%1").arg(runs - 1).toUtf8());
}

FANFILE_TEST_MAIN(TestRunLog)
#include "tst_runlog.moc"
