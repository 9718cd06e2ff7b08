// The hash taken while a copy is written, and the copy read back from its
// device.
#include "platform/FanOutCopy.h"
#include "platform/ReadBack.h"
#include "support/FlipFs.h"
#include "support/TestDir.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTest>

using platform::ContentHash;
using platform::ContentHasher;
using platform::CopyTarget;
using platform::EntryKind;
using platform::Folder;
using platform::NativeName;
using platform::TargetRule;

namespace {

constexpr qint64 MiB = 1024 * 1024;

// Hashes the whole buffer in a single add(), so the expected value does not depend on how the
// copying code splits its data. The copies' own hashes are compared with this one.
ContentHash hashOf(const QByteArray &data)
{
    ContentHasher hasher;
    hasher.add(data.constData(), data.size());
    return hasher.result();
}

NativeName nameOf(const QString &name)
{
    return NativeName::fromText(name);
}

} // namespace

// Each test builds its files in its own TestDir, so none depends on what another left behind.
// Where a copy is read back, the copy comes first: readBack() takes the name and the target
// identity out of the copy's outcome. The cancel test makes no copy and reads a plain file
// instead.
class TestReadBack : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void hashTakenWhileCopying_data();
    void hashTakenWhileCopying();
    void nothingHashedUnasked();
    void linkHasNoHash();
    void readBackOfACopy();
    void readBackCancelledWithinAChunk();
    void readBackReachesTheDevice();
};

void TestReadBack::hashTakenWhileCopying_data()
{
    QTest::addColumn<int>("targets");
    QTest::addColumn<QString>("kind");
    // Crosses both lists into eight rows, so each kind of file is copied to one target and to
    // three.
    for (const int targets : {1, 3}) {
        for (const char *kind : {"empty", "small", "large", "sparse"})
            QTest::addRow("%d target(s), %s", targets, kind)
                << targets << QString::fromLatin1(kind);
    }
}

// The hash is of exactly the bytes each copy holds, however the data moved
// (one target, one chunk for all, writer threads; holes as zeros).
void TestReadBack::hashTakenWhileCopying()
{
    QFETCH(int, targets);
    QFETCH(QString, kind);
    TestDir dir;
    QString source;
    // The data lies in the middle: a hole from 0 to 5 MiB, random bytes from 5 to 6 MiB, and a
    // hole up to 12 MiB. This makes the copy deal with a hole before and after the data.
    if (kind == QLatin1String("sparse")) {
        source = dir.sparseFile(QStringLiteral("src/f.bin"), 12 * MiB);
        QFile file(source);
        // ReadWrite keeps the existing length; WriteOnly alone would truncate the file and lose
        // the holes. The QFile closes at the end of this block, so its bytes are flushed before
        // contentOf() reads the source.
        QVERIFY(file.open(QIODevice::ReadWrite));
        file.seek(5 * MiB);
        file.write(randomData(MiB));
    } else {
        const qint64 size = kind == QLatin1String("empty")   ? 0
                            : kind == QLatin1String("small") ? 100 * 1024
                                                             : 9 * MiB;
        source = dir.file(QStringLiteral("src/f.bin"), randomData(size));
    }
    const QByteArray data = contentOf(source);
    const Folder from = Folder::open(dir(QStringLiteral("src")));
    std::vector<Folder> folders;
    std::vector<CopyTarget> list;
    // All folders are opened before any target is built, because each CopyTarget holds a pointer
    // into this vector. Adding a folder later could reallocate the vector and leave those pointers
    // dangling.
    for (int i = 0; i < targets; ++i)
        folders.push_back(Folder::open(dir.folder(QStringLiteral("d%1").arg(i))));
    for (const Folder &folder : folders) {
        CopyTarget target{
            &folder, nameOf(QStringLiteral("f.bin")), TargetRule::FailIfExists, {}, {}};
        // Hashing is asked for per target.
        target.hash = true;
        list.push_back(target);
    }
    const auto outcomes = platform::copyEntryToTargets(from, nameOf(QStringLiteral("f.bin")),
                                                       EntryKind::File, false, list);
    // Outcomes come in the order of the target list, so index i belongs to folder d0, d1 and so
    // on.
    for (int i = 0; i < targets; ++i) {
        QVERIFY(outcomes[size_t(i)].done());
        QCOMPARE(contentOf(dir(QStringLiteral("d%1/f.bin").arg(i))), data);
        // This holds for the empty file too: zero bytes still give a valid hash, so an invalid one
        // means that none was taken.
        QVERIFY(outcomes[size_t(i)].hash.valid);
        QCOMPARE(outcomes[size_t(i)].hash.toHex(), hashOf(data).toHex());
    }
}

void TestReadBack::nothingHashedUnasked()
{
    TestDir dir;
    dir.file(QStringLiteral("src/f.bin"), randomData(MiB));
    const Folder from = Folder::open(dir(QStringLiteral("src")));
    const Folder to = Folder::open(dir.folder(QStringLiteral("d")));
    // The trailing arguments are left out here, and the last of them is the request for a hash; by
    // default none is taken.
    const auto outcome =
        platform::copyEntry(from, nameOf(QStringLiteral("f.bin")), EntryKind::File, false, to,
                            nameOf(QStringLiteral("f.bin")), TargetRule::FailIfExists);
    QVERIFY(outcome.done());
    QVERIFY(!outcome.hash.valid);
}

void TestReadBack::linkHasNoHash()
{
#ifdef Q_OS_WIN
    QSKIP("Wine makes no symbolic links");
#endif
    TestDir dir;
    dir.file(QStringLiteral("src/f.bin"), "data");
    dir.symlink(QStringLiteral("src/l"), QStringLiteral("f.bin"));
    const Folder from = Folder::open(dir(QStringLiteral("src")));
    const Folder to = Folder::open(dir.folder(QStringLiteral("d")));
    // The final true asks for a hash, unlike in nothingHashedUnasked(), so the missing hash comes
    // from the entry being a link. The four bytes of the file it points to are not hashed in its
    // place.
    const auto outcome = platform::copyEntry(from, nameOf(QStringLiteral("l")), EntryKind::Link,
                                             false, to, nameOf(QStringLiteral("l")),
                                             TargetRule::FailIfExists, {}, {}, {}, true);
    QVERIFY(outcome.done());
    QVERIFY(!outcome.hash.valid);
}

// A copy reads back equal; another file under its name is not read; a
// copy that is gone fails with the system's reason.
void TestReadBack::readBackOfACopy()
{
    TestDir dir;
    // 5,243,003 bytes is an odd number, so reading in chunks of any even size ends with a short
    // last one.
    const QByteArray data = randomData(5 * MiB + 123);
    dir.file(QStringLiteral("src/f.bin"), data);
    const Folder from = Folder::open(dir(QStringLiteral("src")));
    const Folder to = Folder::open(dir.folder(QStringLiteral("d")));
    const auto outcome = platform::copyEntry(from, nameOf(QStringLiteral("f.bin")), EntryKind::File,
                                             false, to, nameOf(QStringLiteral("f.bin")),
                                             TargetRule::FailIfExists, {}, {}, {}, true);
    QVERIFY(outcome.done());
    qint64 reported = 0;
    // The callback gets the bytes of each step, not a running total, which is why they are summed.
    // Returning true lets the reading go on.
    const auto read = platform::readBack(to, outcome.written, outcome.target, [&](qint64 bytes) {
        reported += bytes;
        return true;
    });
    QVERIFY(read.read());
    QCOMPARE(read.size, data.size());
    QCOMPARE(reported, data.size());
    QCOMPARE(read.hash, outcome.hash);
    QVERIFY(read.method != platform::ReadBackMethod::None);

    // The other file has the same bytes as the copy, so only its identity, not its content, can be
    // the ground for refusing it.
    const QString other = dir.file(QStringLiteral("d/other.bin"), data);
    const auto otherRead =
        platform::readBack(to, nameOf(QStringLiteral("other.bin")), outcome.target);
    QVERIFY(otherRead.otherFile);
    QVERIFY(!otherRead.hash.valid);

    // Removing the copy comes last, since the checks above need it in place.
    QVERIFY(QFile::remove(dir(QStringLiteral("d/f.bin"))));
    const auto gone = platform::readBack(to, outcome.written, outcome.target);
    QCOMPARE(gone.error.kind, platform::ErrorKind::NotFound);
    QVERIFY(!gone.read());
}

void TestReadBack::readBackCancelledWithinAChunk()
{
    TestDir dir;
    // Three chunks leave two unread when the first report cancels, so stopping early can be told
    // from reaching the end.
    dir.file(QStringLiteral("f.bin"), randomData(3 * platform::kReadBackChunk));
    const Folder folder = Folder::open(dir.path());
    int calls = 0;
    // The empty third argument names no particular file to expect. The callback raises calls to 1,
    // and 1 < 1 is false, so the very first report cancels.
    const auto read = platform::readBack(folder, nameOf(QStringLiteral("f.bin")), {},
                                         [&](qint64) { return ++calls < 1; });
    QVERIFY(read.cancelled);
    QCOMPARE(calls, 1);
    // The chunk read before the cancel still counts in the size, but a hash of part of the file is
    // not handed out as valid.
    QCOMPARE(read.size, platform::kReadBackChunk);
    QVERIFY(!read.hash.valid);
}

// A disk that stores the data right but reads it back wrong once the cache
// is out of the way: a read through the cache still sees the good bytes;
// the read-back sees what the disk gives.
void TestReadBack::readBackReachesTheDevice()
{
    TestDir dir;
    // Declared after dir and therefore destroyed before it, while the folders used for the mount
    // still exist.
    FlipMount mount;
    // Nothing exists at this path yet. Creating the file later is the switch that makes the disk
    // return wrong bytes.
    const QString damaged = dir(QStringLiteral("damaged"));
    if (!mount.mount(dir(QStringLiteral("backing")), dir(QStringLiteral("disk")), damaged))
        QSKIP("mounting a FUSE disk needs root, /dev/fuse and flipfs; these run in the root pass");
    const QByteArray data = randomData(MiB);
    dir.file(QStringLiteral("src/f.bin"), data);
    const Folder from = Folder::open(dir(QStringLiteral("src")));
    const Folder to = Folder::open(dir(QStringLiteral("disk")));
    const auto outcome = platform::copyEntry(from, nameOf(QStringLiteral("f.bin")), EntryKind::File,
                                             false, to, nameOf(QStringLiteral("f.bin")),
                                             TargetRule::FailIfExists, {}, {}, {}, true);
    QVERIFY(outcome.done());
    // This read must come before the switch, so that the cache holds good bytes.
    QCOMPARE(contentOf(dir(QStringLiteral("disk/f.bin"))), data); // now in the cache
    dir.file(QStringLiteral("damaged"));
    QCOMPARE(contentOf(dir(QStringLiteral("disk/f.bin"))), data); // from the cache
    const auto read = platform::readBack(to, outcome.written, outcome.target);
    // The reading itself succeeds although the bytes are wrong. readBack() only reports what it
    // got; finding the damage is left to comparing the two hashes.
    QVERIFY(read.read());
    QCOMPARE(read.size, data.size());
    QVERIFY(read.hash != outcome.hash);
    QCOMPARE(read.method, platform::ReadBackMethod::Direct);
    // The copy's hash still matches the source data, so the difference above comes from the device
    // and not from the hash taken while writing.
    QCOMPARE(outcome.hash, hashOf(data));
}

QTEST_GUILESS_MAIN(TestReadBack)
#include "tst_readback.moc"
