/*
 * Checks the texts of a run's progress against tables of Japanese strings. The run test replays
 * timed byte counts through a RunRate, whose smoothed speed goes with the bytes done and the total
 * into runProgressTexts. The other tests call the size, time and destination functions directly,
 * so a wrong rounding shows apart from the speed. Samples must go in by rising time, since each
 * speed depends on the points before it.
 */
#include "copy/ProgressTexts.h"
#include "support/Strings.h"

#include <QTest>

// The progress window's words for the whole run: sizes, speed and time left
// at points of a run, and the steps they move in.
class TestProgressTexts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void atPointsOfARun_data();
    void atPointsOfARun();
    void sizes_data();
    void sizes();
    void timeLeft_data();
    void timeLeft();
    void writingTo();
};

namespace {

// The type is qint64 so that products such as 12 * GiB and 3 * 1024 * GiB are computed in 64 bits;
// they would overflow an int.
constexpr qint64 MiB = 1024 * 1024;
constexpr qint64 GiB = 1024 * MiB;

} // namespace

void TestProgressTexts::atPointsOfARun_data()
{
    // "ms:bytes" points, as the window samples the run, then the texts at
    // the last point.
    QTest::addColumn<QString>("points");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<QString>("bytes");
    QTest::addColumn<QString>("speed");
    QTest::addColumn<QString>("timeLeft");
    // Declaring total as qint64 converts literals such as 0 and 1000 before they are streamed; an
    // int would not match the column's type and the test would abort.
    const auto row = [](const char *name, const char *points, qint64 total, const char *bytes,
                        const char *speed, const char *timeLeft) {
        QTest::newRow(name) << str(points) << total << str(bytes) << str(speed) << str(timeLeft);
    };
    const qint64 run = 12 * GiB;
    row("start", "0:0", run, "全体 0 バイト / 12.0 GB", "", "残り時間を計算中...");
    row("half a second: no speed yet", "0:0 500:52428800", run, "全体 50.0 MB / 12.0 GB", "",
        "残り時間を計算中...");
    // 12288 MB less 200 MB at 100 MB/s leaves about 121 seconds, told as two minutes.
    row("steady 100 MB/s", "0:0 1000:104857600 2000:209715200", run, "全体 200 MB / 12.0 GB",
        "100 MB/秒", "残り約2分");
    // One second without a byte takes a fifth off, not all of it.
    row("a stall slows it", "0:0 1000:104857600 2000:104857600", run, "全体 100 MB / 12.0 GB",
        "81.8 MB/秒", "残り約2分30秒");
    // A burst of 1 GB/s for 200 ms after ten seconds at 100 MB/s.
    row("a burst moves it a little",
        "0:0 1000:104857600 2000:209715200 3000:314572800 4000:419430400 5000:524288000 "
        "6000:629145600 7000:734003200 8000:838860800 9000:943718400 10000:1048576000 "
        "10200:1258291200",
        run, "全体 1.17 GB / 12.0 GB", "135 MB/秒", "残り約1分20秒");
    // The jump of 800 MB in 100 ms leaves the speed at 100 MB/s, yet its bytes count as done:
    // 11388 MB remain, about 114 seconds, shown as 1 minute 50.
    row("a point too soon after the last counts for no speed", "0:0 1000:104857600 1100:943718400",
        run, "全体 900 MB / 12.0 GB", "100 MB/秒", "残り約1分50秒");
    row("all written: no time left", "0:0 1000:6442450944 2000:12884901888", run,
        "全体 12.0 GB / 12.0 GB", "6.00 GB/秒", "");
    row("a total not known: nothing", "0:0 1000:1000", 0, "", "", "");
    // 300 bytes a second is 0.29 KB, as speeds have no byte unit here. The 400 bytes left need 1.3
    // seconds, raised to the five-second minimum.
    row("small run", "0:0 1000:300 2000:600", 1000, "全体 600 バイト / 1000 バイト", "0.29 KB/秒",
        "残り約5秒");
}

void TestProgressTexts::atPointsOfARun()
{
    QFETCH(QString, points);
    QFETCH(qint64, total);
    RunRate rate;
    qint64 done = 0;
    // After the loop done holds the bytes of the last point, which the texts are made for.
    for (const QString &point : points.split(QLatin1Char(' '))) {
        const QStringList parts = point.split(QLatin1Char(':'));
        done = parts.at(1).toLongLong();
        rate.sample(parts.at(0).toLongLong(), done);
    }
    const RunProgressTexts texts = runProgressTexts(done, total, rate.bytesPerSecond());
    QTEST(texts.bytes, "bytes");
    QTEST(texts.speed, "speed");
    QTEST(texts.timeLeft, "timeLeft");
}

void TestProgressTexts::sizes_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    const auto row = [](const char *name, qint64 bytes, const char *text) {
        QTest::newRow(name) << bytes << str(text);
    };
    row("empty", 0, "0 バイト");
    row("under a kilobyte", 1023, "1023 バイト");
    row("a kilobyte", 1024, "1.00 KB");
    row("one and a half", 1536, "1.50 KB");
    row("cut, not rounded", 10 * 1024 - 1, "9.99 KB");
    row("two figures", 98 * MiB + MiB / 2, "98.5 MB");
    row("three figures", 999 * MiB, "999 MB");
    // Four figures are avoided by going up early: 1000 / 1024 is 0.976, cut to 0.97.
    row("a thousand goes up a unit", 1000 * MiB, "0.97 GB");
    // One byte short of 12 GB must not read as 12.0, which cutting instead of rounding ensures.
    row("never done early", 12 * GiB - 1, "11.9 GB");
    row("terabytes", 3 * 1024 * GiB, "3.00 TB");
}

void TestProgressTexts::sizes()
{
    QFETCH(qint64, bytes);
    QTEST(shortSizeText(bytes), "text");
}

void TestProgressTexts::timeLeft_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");
    const auto row = [](const char *name, qint64 seconds, const char *text) {
        QTest::newRow(name) << seconds << str(text);
    };
    row("a second: five, never zero", 1, "残り約5秒");
    row("rounded up to five", 21, "残り約25秒");
    row("almost a minute", 58, "残り約1分");
    // From a minute on, the steps are ten seconds to the nearest: 95 becomes 100, while 122 in the
    // next row falls to 120.
    row("tens of seconds", 95, "残り約1分40秒");
    row("whole minute", 122, "残り約2分");
    row("up to the next minute", 596, "残り約10分");
    row("minutes only past ten", 754, "残り約13分");
    row("up to an hour", 3590, "残り約1時間");
    row("hours and minutes", 3 * 3600 + 25 * 60 + 10, "残り約3時間25分");
    // 40000 seconds are 11.1 hours, and the minutes are dropped.
    row("hours only past ten", 40000, "残り約11時間");
}

void TestProgressTexts::timeLeft()
{
    QFETCH(qint64, seconds);
    QTEST(timeLeftText(seconds), "text");
}

void TestProgressTexts::writingTo()
{
    QCOMPARE(writingToText({}), QString());
    // A single destination is shown with its whole path, unlike several at once.
    QCOMPARE(writingToText({str("/media/usb/バックアップ")}),
             str("書き込み先 /media/usb/バックアップ"));
    // Several at once by their folder names; a root by itself.
    QCOMPARE(writingToText({str("/media/a/写真"), str("/srv/share"), str("/")}),
             str("書き込み先 写真、share、/"));
}

QTEST_GUILESS_MAIN(TestProgressTexts)
#include "tst_progresstexts.moc"
