// The program's windows on Windows: the main window as it starts, and a
// copy run through it into two folders.
#include "platform/FileSystem.h"
#include "support/FormFixture.h"
#include "support/Strings.h"
#include "support/TestDir.h"
#include "support/TestMain.h"

#include <QFile>
#include <QTabWidget>

// Drives the real main form through FormFixture: one test checks its state after showing, the
// other clicks the copy button with two sources and two destinations. Messages are collected in
// the fixture, so an empty list shows that nothing was reported or asked.
class TestWinStart : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void mainWindowShows();
    void copyRunIntoTwoFolders();
};

void TestWinStart::mainWindowShows()
{
    FormFixture f;
    f.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.form));

    QCOMPARE(f.form.windowTitle(), str("Fanfile"));
    QCOMPARE(f.ui->BtnCopy->text(), str("コピー実行"));
    QCOMPARE(f.ui->PageControl1->currentWidget(), f.ui->TabSheetSetting);
    QVERIFY(platform::directoryExists(f.form.dataFolda()));
    QVERIFY(f.form.dataFolda().endsWith(str("\\Quillmere\\FanfileData")));
    QVERIFY(f.messages.entries.isEmpty());
}

void TestWinStart::copyRunIntoTwoFolders()
{
    FormFixture f;
    TestDir dir;
    const QString a = dir.file(QStringLiteral("元\\報告.txt"), "report");
    dir.file(QStringLiteral("元\\資料\\図.png"), "picture");
    const QString first = dir.folder(QStringLiteral("先1"));
    const QString second = dir.folder(QStringLiteral("先2"));
    // One source is a file and the other a folder. The folder is copied under its own name, so
    // 図.png must arrive as 先1\資料\図.png and likewise in 先2.
    f.form.AddCopyFiles({a, dir(QStringLiteral("元\\資料"))});
    f.form.AddPasteFoldas({first, second});
    f.form.show();

    // The results are checked straight after this call, so the whole run has to finish within
    // click().
    f.ui->BtnCopy->click();

    for (const QString &to : {first, second}) {
        QCOMPARE(contentOf(to + str("\\報告.txt")), QByteArray("report"));
        QCOMPARE(contentOf(to + str("\\資料\\図.png")), QByteArray("picture"));
    }
    QVERIFY(f.messages.entries.isEmpty());
    QVERIFY(f.form.isVisible());
    QCOMPARE(f.form.isNoCopyed(), QList<bool>({false, false}));
}

FANFILE_TEST_MAIN(TestWinStart)
#include "tst_winstart.moc"
