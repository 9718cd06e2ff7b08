/*
 * Checks that platform::deleteFile removes one entry and that the kind, the success flag and the
 * error text in its result agree. A table names the entry, the kind expected and whether the name
 * is gone afterwards, and each row runs in a fresh TestDir. A separate test takes a read-only
 * file, which must be refused and stay where it is.
 */
#include "platform/FileRemoval.h"
#include "platform/PlatformError.h"
#include "support/Privileges.h"
#include "support/TestDir.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace {

// Whether anything, a dangling link included, has this name.
bool entryExists(const QString &path)
{
    // exists() follows a link and is false when the target is missing, so a dangling link shows
    // only through isSymLink().
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

class TestFileRemoval : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void deleteFile_data();
    void deleteFile();
    void deleteFileRefusesReadOnlyFile();
};

void TestFileRemoval::deleteFile_data()
{
    using platform::ErrorKind;
    QTest::addColumn<QString>("entry");
    QTest::addColumn<ErrorKind>("kind");
    QTest::addColumn<bool>("gone");
    QTest::newRow("file") << QStringLiteral("書類.txt") << ErrorKind::None << true;
    QTest::newRow("link to a file") << QStringLiteral("link") << ErrorKind::None << true;
    // An error, yet the name counts as gone: nothing has it after the call.
    QTest::newRow("missing") << QStringLiteral("無い.txt") << ErrorKind::NotFound << true;
    QTest::newRow("folder") << QStringLiteral("フォルダ") << ErrorKind::IsFolder << false;
}

void TestFileRemoval::deleteFile()
{
    QFETCH(QString, entry);
    QFETCH(platform::ErrorKind, kind);
    QFETCH(bool, gone);
    TestDir dir;
    dir.file(QStringLiteral("書類.txt"), "x");
    // The link may come before its target, since making a link does not need the target. The next
    // line creates it, so the link is not dangling when deleteFile runs.
    dir.symlink(QStringLiteral("link"), dir(QStringLiteral("pointed")));
    const QString pointed = dir.file(QStringLiteral("pointed"), "y");
    dir.folder(QStringLiteral("フォルダ"));

    const auto result = platform::deleteFile(dir(entry));

    QCOMPARE(result.kind, kind);
    QCOMPARE(result.ok(), kind == platform::ErrorKind::None);
    // On failure the text must be the one the system gives for this scope and code.
    QCOMPARE(result.errorText,
             result.ok() ? QString() : platform::systemErrorText(result.scope, result.code));
    QCOMPARE(entryExists(dir(entry)), !gone);
    QVERIFY(entryExists(pointed)); // a link goes, never what it points to
}

void TestFileRemoval::deleteFileRefusesReadOnlyFile()
{
    if (permissionsIgnored())
        QSKIP("root ignores permissions");
    TestDir dir;
    const QString file = dir.file(QStringLiteral("読み取り専用.txt"), "x");
    // Read-only: the read-only attribute on Windows.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);

    const auto result = platform::deleteFile(file);

    QCOMPARE(result.kind, platform::ErrorKind::AccessDenied);
    QCOMPARE(result.errorText, platform::systemErrorText(result.scope, result.code));
    QVERIFY(entryExists(file));
}

QTEST_GUILESS_MAIN(TestFileRemoval)
#include "tst_fileremoval.moc"
