// The pairs a run refuses before copying anything: a root without a name,
// the source's own folder or the source itself, a destination inside the
// source, by text, by identity and through links.
#include "copy/PairRules.h"
#include "support/Strings.h"
#include "support/TestDir.h"

#include <QDir>
#include <QTest>

// QFETCH reads the expected refusal back out of a QVariant, and this makes the enum a type that
// one can hold; addColumn needs it too.
Q_DECLARE_METATYPE(PairRefusal)

class TestPairRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void refusal_data();
    void refusal();
};

void TestPairRules::refusal_data()
{
    // Paths below a fresh folder holding src/file.txt, src/tree/sub/deep,
    // src/tree2 and other; "/" alone is the root.
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("destination");
    QTest::addColumn<bool>("links"); // the row needs symbolic links
    QTest::addColumn<PairRefusal>("expected");
    // The typed parameters fix what enters the table, so each cell has exactly its column's type.
    // Leaving out links marks a row that runs on every platform.
    const auto row = [](const char *name, const char *source, const char *destination,
                        PairRefusal expected, bool links = false) {
        QTest::newRow(name) << str(source) << str(destination) << links << expected;
    };
    row("a file into its own folder", "src/file.txt", "src", PairRefusal::SameFolder);
    row("a folder into its own folder", "src/tree", "src", PairRefusal::SameFolder);
    row("a folder into itself", "src/tree", "src/tree", PairRefusal::SameFolder);
    row("a folder with a separator at its end into its folder", "src/tree/", "src",
        PairRefusal::SameFolder);
    row("a folder with a separator at its end into itself", "src/tree/", "src/tree",
        PairRefusal::SameFolder);
    row("the own folder under another spelling", "src/tree", "src/tree/..",
        PairRefusal::SameFolder);
    row("the own folder through a link", "src/file.txt", "link-to-src", PairRefusal::SameFolder,
        true);
    row("into a folder inside it", "src/tree", "src/tree/sub", PairRefusal::InsideSource);
    row("into a folder deep inside it", "src/tree", "src/tree/sub/deep", PairRefusal::InsideSource);
    row("inside it through a link", "src/tree", "link-to-sub", PairRefusal::InsideSource, true);
    // A bare text prefix test would find src/tree at the start of src/tree2 and refuse this pair;
    // a match counts only where a path component ends.
    row("a folder beside whose name begins alike", "src/tree", "src/tree2", PairRefusal::None);
    row("a folder into another", "src/tree", "other", PairRefusal::None);
    row("a file into another folder", "src/file.txt", "other", PairRefusal::None);
    // The empty destination becomes the test folder itself, two levels above src/tree, so it is
    // neither the source's own folder src nor inside the source.
    row("a folder into the folder above its own", "src/tree", "", PairRefusal::None);
    // Containment counts in one direction only: src holds the source, but the source's own folder
    // is src/tree.
    row("a folder inside into the folder around it", "src/tree/sub", "src", PairRefusal::None);
    // src/gone is never created. A missing source is no reason for a refusal here, so the answer
    // must be None and not an error.
    row("a source gone", "src/gone", "other", PairRefusal::None);
    row("the root", "/", "other", PairRefusal::RootWithoutName);
}

void TestPairRules::refusal()
{
    QFETCH(QString, source);
    QFETCH(QString, destination);
    QFETCH(bool, links);
    QFETCH(PairRefusal, expected);
#ifdef Q_OS_WIN
    // Only the rows that need links are skipped; the others still run on Windows.
    if (links)
        QSKIP("symbolic links need POSIX here");
#endif
    TestDir dir;
    dir.file(QStringLiteral("src/file.txt"), "data");
    dir.folder(QStringLiteral("src/tree/sub/deep"));
    dir.folder(QStringLiteral("src/tree2"));
    dir.folder(QStringLiteral("other"));
    if (links) {
        dir.symlink(QStringLiteral("link-to-src"), dir(QStringLiteral("src")));
        dir.symlink(QStringLiteral("link-to-sub"), dir(QStringLiteral("src/tree/sub")));
    }
    // Turns a table cell into a full path: "/" becomes the system's root in native form, an empty
    // cell the test folder, and other text a path below it.
    const auto place = [&](const QString &relative) {
        if (relative == QLatin1String("/"))
            return QDir::toNativeSeparators(QDir::rootPath());
        return relative.isEmpty() ? dir.path() : dir(relative);
    };
    QCOMPARE(pairRefusal(place(source), place(destination)), expected);
}

QTEST_GUILESS_MAIN(TestPairRules)
#include "tst_pairrules.moc"
