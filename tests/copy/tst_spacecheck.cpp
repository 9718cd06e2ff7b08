// The space check as plain figures: volumes with their destinations and
// room, the bound the sources' file systems put on what they hold, and the
// bytes the copies write.
#include "copy/SpaceCheck.h"
#include "support/Strings.h"

#include <QTest>

class TestSpaceCheck : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void check_data();
    void check();
};

namespace {

platform::FileId onDevice(quint64 device, quint64 inode)
{
    platform::FileId id;
    id.device = device;
    id.inode = inode;
    id.valid = device != 0;
    return id;
}

} // namespace

void TestSpaceCheck::check_data()
{
    // A destination: "name device available", "unsized" at the end for a
    // file system that tells no size; device 0 for one whose identity is
    // not told. A source: "device used", "overlay" at the end where the
    // bytes in use do not bound its files, "untold" where it says nothing.
    // A shortfall: "name,name:bytes".
    QTest::addColumn<QStringList>("destinations");
    QTest::addColumn<QStringList>("sources");
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<bool>("mayNotFit");
    QTest::addColumn<QStringList>("shortfalls");
    using List = std::initializer_list<const char *>;
    const auto row = [](const char *name, List destinations, List sources, qint64 bytes,
                        bool mayNotFit, List shortfalls) {
        QTest::newRow(name) << strings(destinations) << strings(sources) << bytes << mayNotFit
                            << strings(shortfalls);
    };
    row("the sources' file system bounds them below the room", {"d1 1 1000"}, {"9 500"}, 800, false,
        {});
    row("bound above the room, bytes fit", {"d1 1 1000"}, {"9 5000"}, 800, true, {});
    row("bytes do not fit", {"d1 1 1000"}, {"9 5000"}, 1500, true, {"d1:500"});
    row("exactly the room fits", {"d1 1 1000"}, {"9 5000"}, 1000, true, {});
    row("destinations on one volume share its room", {"d1 1 1000", "d2 1 1000"}, {"9 5000"}, 600,
        true, {"d1,d2:200"});
    row("volumes each on their own", {"d1 1 1000", "d2 2 2000"}, {"9 5000"}, 1500, true,
        {"d1:500"});
    row("shortfalls in the order of the destinations", {"d1 2 100", "d2 1 100", "d3 2 100"},
        {"9 5000"}, 150, true, {"d1,d3:200", "d2:50"});
    row("a volume that tells no size is not checked", {"d1 1 0 unsized"}, {"9 5000"}, 1500, false,
        {});
    row("a destination whose identity is not told is not checked", {"d1 0 0"}, {"9 5000"}, 1500,
        false, {});
    row("an overlay source is not bounded by its bytes in use", {"d1 1 1000"}, {"9 10 overlay"},
        800, true, {});
    row("a source that tells nothing is not bounded", {"d1 1 1000"}, {"9 10 untold"}, 800, true,
        {});
    row("one file system of sources counts once", {"d1 1 1000"}, {"9 600", "9 600"}, 800, false,
        {});
    row("two file systems of sources add up", {"d1 1 1000"}, {"8 600", "9 600"}, 800, true, {});
    row("a source of untold identity is left out", {"d1 1 1000"}, {"0 5000"}, 800, false, {});
    row("nothing to copy", {"d1 1 0"}, {"9 0"}, 0, false, {});
    row("no destination with a size", {}, {"9 5000"}, 1500, false, {});
}

void TestSpaceCheck::check()
{
    QFETCH(QStringList, destinations);
    QFETCH(QStringList, sources);
    QFETCH(qint64, bytes);
    QFETCH(bool, mayNotFit);
    QFETCH(QStringList, shortfalls);

    SpaceCheck check;
    quint64 inode = 1;
    for (const QString &spec : std::as_const(destinations)) {
        const QStringList f = spec.split(QLatin1Char(' '));
        platform::SpaceInfo space;
        space.valid = true;
        space.sized = !f.contains(QStringLiteral("unsized"));
        space.available = f.at(2).toLongLong();
        check.addDestination(f.at(0), onDevice(f.at(1).toULongLong(), inode++), space);
    }
    for (const QString &spec : std::as_const(sources)) {
        const QStringList f = spec.split(QLatin1Char(' '));
        const platform::FileId id = onDevice(f.at(0).toULongLong(), inode++);
        platform::SpaceInfo space;
        space.valid = !f.contains(QStringLiteral("untold"));
        space.sized = space.valid;
        space.usedBoundsFiles = space.valid && !f.contains(QStringLiteral("overlay"));
        space.used = f.at(1).toLongLong();
        // As the job asks: a source file system's figures once.
        if (check.newSource(id))
            check.addSource(id, space);
    }
    QCOMPARE(check.mayNotFit(), mayNotFit);
    QStringList told;
    for (const SpaceCheck::Shortfall &shortfall : check.shortfalls(bytes))
        told << shortfall.destinations.join(QLatin1Char(',')) + QLatin1Char(':') +
                    QString::number(shortfall.bytes);
    QCOMPARE(told, shortfalls);
}

QTEST_GUILESS_MAIN(TestSpaceCheck)
#include "tst_spacecheck.moc"
