// The run's ledger: which copies the run wrote, by identity or by place
// where the identity does not tell, and which rows lost their copy to a
// later source of the run. Real files in a temporary folder.
#include "copy/RunLedger.h"
#include "platform/Folder.h"
#include "support/Strings.h"
#include "support/TestDir.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <algorithm>

Q_DECLARE_METATYPE(QList<qsizetype>)

class TestRunLedger : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rowAt_data();
    void rowAt();
    void replaced_data();
    void replaced();
};

namespace {

using platform::NativeName;

NativeName name(const char *text)
{
    return NativeName::fromText(str(text));
}

// The outcome of a copy that wrote `written` in `dir`'s "dst", its identity
// told or not, replacing the entry of identity `replaced`.
platform::CopyOutcome copyOutcome(const TestDir &dir, const char *written, bool told,
                                  const platform::FileId &replaced = {})
{
    platform::CopyOutcome outcome;
    outcome.written = name(written);
    if (told)
        outcome.target = platform::fileIdOf(dir(QStringLiteral("dst/") + str(written)));
    outcome.replaced = replaced;
    return outcome;
}

} // namespace

void TestRunLedger::rowAt_data()
{
    QTest::addColumn<bool>("told");    // the copy's identity was told
    QTest::addColumn<bool>("swapped"); // another file took the copy's name since
    QTest::addColumn<QString>("asked");
    QTest::addColumn<qsizetype>("stable");   // the row told on a file system of stable identities
    QTest::addColumn<qsizetype>("unstable"); // elsewhere
    const auto row = [](const char *name, bool told, bool swapped, const char *asked,
                        qsizetype stable, qsizetype unstable) {
        QTest::newRow(name) << told << swapped << str(asked) << stable << unstable;
    };
    row("known by its identity", true, false, "a.txt", 2, 2);
    row("another file under its name since", true, true, "a.txt", -1, 2);
    row("identity not told: known by its place", false, false, "a.txt", 2, 2);
    row("identity not told, another file under its name", false, true, "a.txt", 2, 2);
    row("a file the run did not write", true, false, "b.txt", -1, -1);
    row("a file the run did not write, places noted", false, false, "b.txt", -1, -1);
    row("a name not there", true, false, "gone.txt", -1, -1);
}

void TestRunLedger::rowAt()
{
    QFETCH(bool, told);
    QFETCH(bool, swapped);
    QFETCH(QString, asked);
    QFETCH(qsizetype, stable);
    QFETCH(qsizetype, unstable);
    TestDir dir;
    dir.file(QStringLiteral("dst/a.txt"), "copy");
    dir.file(QStringLiteral("dst/b.txt"), "theirs");
    const platform::Folder folder = platform::Folder::open(dir(QStringLiteral("dst")));
    QVERIFY(folder.valid());

    RunLedger ledger;
    const platform::CopyOutcome outcome = copyOutcome(dir, "a.txt", told);
    const bool stableIds = ledger.rulesOf(folder).stableIds;
    const QString place = ledger.noteCopy(outcome, folder, 2);
    QCOMPARE(place.isEmpty(), told && stableIds);
    QCOMPARE(ledger.knowsPlaces(), !place.isEmpty());
    QCOMPARE(ledger.wrote(platform::fileIdOf(dir(QStringLiteral("dst/a.txt")))), told);
    if (swapped) {
        // Made beside it first, so that it cannot get the copy's identity.
        dir.file(QStringLiteral("dst/new.txt"), "other");
        QVERIFY(QFile::remove(dir(QStringLiteral("dst/a.txt"))));
        QVERIFY(
            QFile::rename(dir(QStringLiteral("dst/new.txt")), dir(QStringLiteral("dst/a.txt"))));
    }
    QCOMPARE(ledger.rowAt(folder, NativeName::fromText(asked)), stableIds ? stable : unstable);
}

void TestRunLedger::replaced_data()
{
    // Row 0 wrote dst/a.txt; a second copy of row `row` writes over it.
    QTest::addColumn<bool>("firstTold");
    QTest::addColumn<QString>("replaces"); // what the second copy tells it replaced
    QTest::addColumn<bool>("secondTold");
    QTest::addColumn<qsizetype>("row");
    QTest::addColumn<QList<qsizetype>>("expected");
    const auto row = [](const char *name, bool firstTold, const char *replaces, bool secondTold,
                        qsizetype row, QList<qsizetype> expected) {
        QTest::newRow(name) << firstTold << str(replaces) << secondTold << row << expected;
    };
    row("the run's copy, by its identity", true, "first", true, 1, {0});
    row("the run's copy, by its place", false, "first", false, 1, {0});
    row("the run's copy, the second's identity not told", true, "first", false, 1, {0});
    row("a file the run did not write", true, "foreign", true, 1, {});
    row("nothing replaced", true, "nothing", true, 1, {});
    row("its own row's copy (two names taken for one)", true, "first", true, 0, {0});
}

void TestRunLedger::replaced()
{
    QFETCH(bool, firstTold);
    QFETCH(QString, replaces);
    QFETCH(bool, secondTold);
    QFETCH(qsizetype, row);
    QFETCH(QList<qsizetype>, expected);
    TestDir dir;
    dir.file(QStringLiteral("dst/a.txt"), "first");
    dir.file(QStringLiteral("dst/b.txt"), "theirs");
    const platform::Folder folder = platform::Folder::open(dir(QStringLiteral("dst")));

    RunLedger ledger;
    if (!ledger.rulesOf(folder).stableIds)
        QSKIP("the temporary folder's file system gives no stable identities");
    const platform::FileId first = platform::fileIdOf(dir(QStringLiteral("dst/a.txt")));
    ledger.noteCopy(copyOutcome(dir, "a.txt", firstTold), folder, 0);
    // The second copy: a new file under the same name.
    dir.file(QStringLiteral("dst/new.txt"), "second");
    QVERIFY(QFile::remove(dir(QStringLiteral("dst/a.txt"))));
    QVERIFY(QFile::rename(dir(QStringLiteral("dst/new.txt")), dir(QStringLiteral("dst/a.txt"))));
    const platform::FileId replacedId = replaces == QLatin1String("first") ? first
                                        : replaces == QLatin1String("foreign")
                                            ? platform::fileIdOf(dir(QStringLiteral("dst/b.txt")))
                                            : platform::FileId();
    ledger.noteCopy(copyOutcome(dir, "a.txt", secondTold, replacedId), folder, row);

    QList<qsizetype> rows = ledger.replacedRows().values();
    std::sort(rows.begin(), rows.end());
    QCOMPARE(rows, expected);
    // The entry there now is the second copy's.
    QCOMPARE(ledger.rowAt(folder, name("a.txt")), row);
}

QTEST_GUILESS_MAIN(TestRunLedger)
#include "tst_runledger.moc"
