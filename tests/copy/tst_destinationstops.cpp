// The destinations a run stops trying: how far a failed copy's reason
// reaches, the identity a destination had when first opened, and the one
// message per stopped destination with its first reason and its count.
#include "copy/CopyTexts.h"
#include "copy/DestinationStops.h"
#include "platform/FileSystem.h"
#include "support/Strings.h"
#include "support/TestDir.h"

#include <QDir>
#include <QTest>

// QTest::addColumn and QFETCH pass values through QVariant, so both enum types are made known to
// it before the first table uses them.
Q_DECLARE_METATYPE(FailureReach)
Q_DECLARE_METATYPE(platform::ErrorKind)

class TestDestinationStops : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void reach_data();
    void reach();
    void messages_data();
    void messages();
    void identity_data();
    void identity();
};

using platform::ErrorKind;

void TestDestinationStops::reach_data()
{
    QTest::addColumn<ErrorKind>("kind");
    QTest::addColumn<bool>("gone");
    QTest::addColumn<bool>("refuses");
    QTest::addColumn<bool>("isDestination");
    QTest::addColumn<FailureReach>("expected");
    // Values reach the columns by position, so the order streamed here must match the addColumn
    // calls above, types included.
    const auto row = [](const char *name, ErrorKind kind, bool gone, bool refuses,
                        bool isDestination, FailureReach expected) {
        QTest::newRow(name) << kind << gone << refuses << isDestination << expected;
    };
    // The kind alone decides for a full or read-only file system: the destination is stopped
    // although all three flags are false.
    row("no space", ErrorKind::NoSpace, false, false, false, FailureReach::Destination);
    row("read-only", ErrorKind::ReadOnlyFileSystem, false, false, false, FailureReach::Destination);
    // NotFound depends on the gone flag. With it the whole destination stops; in the last row,
    // where the destination still stands, the same kind costs just the one file.
    row("the destination gone", ErrorKind::NotFound, true, false, false, FailureReach::Destination);
    row("any reason once it is gone", ErrorKind::Other, true, false, false,
        FailureReach::Destination);
    // A refusal needs both flags to be placed. AccessDenied with refuses set stops the destination
    // if the refusing folder is the destination itself, else just that folder; with refuses false
    // it stays with the file.
    row("the destination refuses this user", ErrorKind::AccessDenied, false, true, true,
        FailureReach::Destination);
    row("a folder below refuses this user", ErrorKind::AccessDenied, false, true, false,
        FailureReach::Folder);
    row("refused in a folder that lets this user write", ErrorKind::AccessDenied, false, false,
        false, FailureReach::File);
    row("a name too long", ErrorKind::NameTooLong, false, false, false, FailureReach::File);
    row("a target there", ErrorKind::Exists, false, false, false, FailureReach::File);
    // The refuses flag matters together with AccessDenied; another kind in the same folder still
    // reaches no further than the file.
    row("another reason in a refusing folder", ErrorKind::Other, false, true, false,
        FailureReach::File);
    row("source gone", ErrorKind::NotFound, false, false, false, FailureReach::File);
}

void TestDestinationStops::reach()
{
    QFETCH(ErrorKind, kind);
    QFETCH(bool, gone);
    QFETCH(bool, refuses);
    QFETCH(bool, isDestination);
    QFETCH(FailureReach, expected);
    QCOMPARE(failureReach({kind, gone, refuses, isDestination}), expected);
}

void TestDestinationStops::messages_data()
{
    // Steps on destinations d0, d1, d2: "stop N reason" or "count N files".
    // Messages: "N reason files".
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("expected");
    using List = std::initializer_list<const char *>;
    const auto row = [](const char *name, List steps, List expected) {
        QTest::newRow(name) << strings(steps) << strings(expected);
    };
    row("none stopped", {}, {});
    row("one stopped with its files", {"stop 1 full", "count 1 4"}, {"1 full 4"});
    // Counts add up over calls: 1 + 1 + 3 gives the 5 in the message.
    row("counted in steps", {"stop 0 full", "count 0 1", "count 0 1", "count 0 3"}, {"0 full 5"});
    // A stop without a later count still produces a message, with 0 files.
    row("stopped with no file left", {"stop 2 gone"}, {"2 gone 0"});
    // A second stop of the same destination neither replaces the reason nor resets the count, so 1
    // before it and 1 after it give "full" with 2.
    row("the first reason kept", {"stop 0 full", "count 0 1", "stop 0 read-only", "count 0 1"},
        {"0 full 2"});
    row("in the plan's order, not the order stopped",
        {"stop 2 gone", "count 2 1", "stop 0 full", "count 0 2"}, {"0 full 2", "2 gone 1"});
    // The 5 files counted before the stop are dropped; the 1 counted after it is what the message
    // shows.
    row("a destination not stopped counts nothing", {"count 1 5", "stop 1 full", "count 1 1"},
        {"1 full 1"});
}

void TestDestinationStops::messages()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, expected);
    const QStringList destinations = strings({"/media/d0", "/media/d1", "/media/d2"});
    DestinationStops stops;
    for (const QString &step : std::as_const(steps)) {
        // Steps are cut at spaces, so a reason has to be one word, as in "read-only". The third
        // field is a reason for stop and a number for count.
        const QStringList f = step.split(QLatin1Char(' '));
        if (f.at(0) == QLatin1String("stop")) {
            platform::SystemResult why;
            // Code and kind are the same for every stop, so the messages can differ by errorText
            // alone.
            why.code = 1;
            why.kind = ErrorKind::Other;
            why.errorText = f.at(2);
            stops.stop(f.at(1).toInt(), why);
        } else {
            stops.notCopied(f.at(1).toInt(), f.at(2).toLongLong());
        }
        // No step uses index 7, which lies beyond the three destinations; asking about it must be
        // harmless after every step and give false.
        QVERIFY(!stops.stopped(7));
    }
    QStringList texts;
    for (const QString &spec : std::as_const(expected)) {
        const QStringList f = spec.split(QLatin1Char(' '));
        // The expected texts come from the same CopyTexts function, so the comparison is about
        // which destination, reason, count and order, not about wording.
        texts << CopyTexts::destinationStopped(destinations.at(f.at(0).toInt()), f.at(1),
                                               f.at(2).toLongLong());
    }
    QCOMPARE(stops.messages(destinations), texts);
}

void TestDestinationStops::identity_data()
{
    // What happens to the destination after it was first opened.
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("gone");
    QTest::newRow("still there") << str("none") << false;
    QTest::newRow("removed") << str("remove") << true;
    QTest::newRow("another folder in its place") << str("replace") << true;
    QTest::newRow("never opened") << str("unopened") << false;
}

void TestDestinationStops::identity()
{
    QFETCH(QString, change);
    QFETCH(bool, gone);
    TestDir dir;
    const QString destination = dir.folder(QStringLiteral("dst"));
    dir.folder(QStringLiteral("dst/sub"));
    DestinationStops stops;
    {
        // The inner block ends the life of folder before the directory is removed or renamed, so
        // gone() below has to work from the recorded identity and the path.
        const platform::Folder folder = platform::Folder::open(destination);
        QVERIFY(folder.valid());
        if (change != QLatin1String("unopened")) {
            stops.opened(1, folder.id());
            // Only the first opening counts.
            stops.opened(1, platform::fileIdOf(dir.path()));
            // dir.path() is the parent folder, so this fails if the second call had replaced the
            // identity from the first.
            QVERIFY(stops.isDestination(1, folder));
        }
        // Index 0 never gets an identity, so even a valid open folder does not match it. A
        // subfolder and an empty Folder must not match index 1 either, whether or not it was
        // opened.
        QVERIFY(!stops.isDestination(0, folder));
        QVERIFY(!stops.isDestination(1, platform::Folder::open(dir(QStringLiteral("dst/sub")))));
        QVERIFY(!stops.isDestination(1, platform::Folder()));
    }
    if (change == QLatin1String("remove"))
        QVERIFY(QDir(destination).removeRecursively());
    if (change == QLatin1String("replace")) {
        // The old one moved aside, so that the new one cannot get its identity.
        QVERIFY(QDir().rename(destination, dir(QStringLiteral("old"))));
        dir.folder(QStringLiteral("dst"));
    }
    // After "replace" a folder stands at the same path, so the path's existence is not enough to
    // answer this; the identity has to be compared. Without a recorded identity the answer is
    // false.
    QCOMPARE(stops.gone(1, destination), gone);
    QVERIFY(!stops.gone(0, destination));
}

QTEST_GUILESS_MAIN(TestDestinationStops)
#include "tst_destinationstops.moc"
