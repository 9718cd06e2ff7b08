#include "editor/SizeText.h"
#include "support/FormFixture.h"
#include "support/Strings.h"
#include "support/TestDir.h"
#include "support/TestMain.h"

#include <QTimer>
#include <QTreeWidget>

namespace {

QString cell(const FormFixture &f, int row)
{
    return f.ui->ListViewCopyFiles->topLevelItem(row)->text(1);
}

void showSizes(FormFixture &f)
{
    f.ui->RadioGroupCopyFilesItem_1->click();
}

} // namespace

class TestSizeDisplay : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void byteCounts_data();
    void byteCounts();
    void emptyList();
    void sizesAndTotal();
    void folderOverTheCap();
    void selectedRowsOnly();
    void deletedPath();
    void newRowsWaitForTheRefresh();
    void cancelDuringAFolder();
    void rowsRemovedWhileGathering();
};

void TestSizeDisplay::byteCounts_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << str("0 バイト");
    QTest::newRow("three digits") << qint64(999) << str("999 バイト");
    QTest::newRow("four digits") << qint64(1000) << str("1,000 バイト");
    QTest::newRow("cap") << qint64(2000000000) << str("2,000,000,000 バイト");
}

void TestSizeDisplay::byteCounts()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(byteCountText(bytes), text);
}

void TestSizeDisplay::emptyList()
{
    FormFixture f;
    showSizes(f);
    QCOMPARE(f.ui->ListViewCopyFiles->headerItem()->text(1), str("ファイルサイズ"));
    QCOMPARE(f.ui->LblTotalSize->text(), str("合計:0 バイト"));
    QVERIFY(!f.ui->LblTotalSize->isHidden());
    QVERIFY(f.ui->LblGettingFileSize->isHidden());
    QVERIFY(f.ui->BtnCancelGettingFileSize->isHidden());
    QVERIFY(!f.ui->LblFileSizeMsg->isHidden());
    // The total stands right-aligned with the list.
    const QWidget *list = f.ui->ListViewCopyFiles;
    QCOMPARE(f.ui->LblTotalSize->geometry().right(), list->geometry().right());
}

void TestSizeDisplay::sizesAndTotal()
{
    FormFixture f;
    TestDir dir;
    const QString empty = dir.file(str("空.txt"));
    const QString big = dir.sparseFile(str("big.bin"), 3000000000LL); // a file is never capped
    dir.file(str("tree/a"), QByteArray(1500, 'a'));
    dir.file(str("tree/サブ/b"), QByteArray(500, 'b'));
    dir.file(str("tree/サブ/.hidden"), QByteArray(34, 'h'));
    f.form.AddCopyFiles({empty, big, dir(str("tree"))});
    showSizes(f);
    QCOMPARE(cell(f, 0), str("0 バイト"));
    QCOMPARE(cell(f, 1), str("3,000,000,000 バイト"));
    QCOMPARE(cell(f, 2), str("2,034 バイト"));
    QCOMPARE(f.ui->LblTotalSize->text(), str("合計:3,000,002,034 バイト"));
    QCOMPARE(f.form.totalFileSize(), 3000002034LL);

    // Back to dates: every row gets its date again and the total goes.
    f.ui->RadioGroupCopyFilesItem_0->click();
    QCOMPARE(f.ui->ListViewCopyFiles->headerItem()->text(1), str("更新日時"));
    QVERIFY(!cell(f, 2).contains(str("バイト")));
    QVERIFY(f.ui->LblTotalSize->isHidden());
}

void TestSizeDisplay::folderOverTheCap()
{
    FormFixture f;
    TestDir dir;
    dir.sparseFile(str("large/one.bin"), 1500000000LL);
    dir.sparseFile(str("large/two.bin"), 1500000000LL);
    const QString small = dir.file(str("small.txt"), "12345");
    f.form.AddCopyFiles({dir(str("large")), small});
    showSizes(f);
    QVERIFY(cell(f, 0).endsWith(str(" バイト以上")));
    QCOMPARE(cell(f, 0), str("3,000,000,000 バイト以上"));
    QCOMPARE(cell(f, 1), str("5 バイト"));
    QCOMPARE(f.ui->LblTotalSize->text(), str("合計:3,000,000,005 バイト以上"));
}

void TestSizeDisplay::selectedRowsOnly()
{
    FormFixture f;
    TestDir dir;
    QStringList files;
    for (int i = 0; i < 5; ++i)
        files.append(dir.file(QString::number(i), QByteArray(10 * (i + 1), 'x')));
    f.form.AddCopyFiles(files);
    const QString dateOfRow0 = cell(f, 0);
    f.ui->ListViewCopyFiles->topLevelItem(1)->setSelected(true);
    f.ui->ListViewCopyFiles->topLevelItem(3)->setSelected(true);
    showSizes(f);
    QCOMPARE(cell(f, 0), dateOfRow0);
    QCOMPARE(cell(f, 1), str("20 バイト"));
    QCOMPARE(cell(f, 3), str("40 バイト"));
    QVERIFY(!cell(f, 4).contains(str("バイト")));
    QCOMPARE(f.ui->LblTotalSize->text(), str("合計:60 バイト"));

    // Changing the selection measures again.
    f.ui->ListViewCopyFiles->topLevelItem(4)->setSelected(true);
    QCOMPARE(cell(f, 4), str("50 バイト"));
    QCOMPARE(f.ui->LblTotalSize->text(), str("合計:110 バイト"));
    // With no selection left, all rows count.
    f.ui->BtnClearSelection_CopyFiles->click();
    QCOMPARE(f.ui->LblTotalSize->text(), str("合計:150 バイト"));
}

void TestSizeDisplay::deletedPath()
{
    FormFixture f;
    TestDir dir;
    const QString file = dir.file(str("gone.txt"), "abc");
    f.form.AddCopyFiles({file});
    const QString date = cell(f, 0);
    QFile::remove(file);
    showSizes(f);
    QCOMPARE(cell(f, 0), str("0 バイト"));
    f.ui->RadioGroupCopyFilesItem_0->click();
    QCOMPARE(cell(f, 0), str("0 バイト")); // the date view leaves it as it is
    Q_UNUSED(date);
}

void TestSizeDisplay::newRowsWaitForTheRefresh()
{
    FormFixture f;
    TestDir dir;
    const QString first = dir.file(str("first"), "1");
    const QString added = dir.file(str("added"), "22");
    f.form.AddCopyFiles({first});
    showSizes(f);
    // While the duplicate message of the same add is open, the new row waits.
    QString seen;
    f.messages.onShow = [&](const ScriptedMessages::Entry &) { seen = cell(f, 1); };
    f.form.AddCopyFiles({added, first});
    f.messages.onShow = nullptr;
    QCOMPARE(seen, str("?"));
    QCOMPARE(cell(f, 1), str("2 バイト"));
    QCOMPARE(f.ui->LblTotalSize->text(), str("合計:3 バイト"));

    // An add of nothing but missing paths puts the note back.
    f.ui->BtnAllClear_CopyFiles->click();
    f.form.AddCopyFiles({dir(str("missing"))});
    QVERIFY(f.ui->LblGettingFileSize->isHidden());
    QVERIFY(f.ui->BtnCancelGettingFileSize->isHidden());
    QVERIFY(!f.ui->LblFileSizeMsg->isHidden());
}

void TestSizeDisplay::cancelDuringAFolder()
{
    FormFixture f;
    TestDir dir;
    for (int i = 0; i < 3000; ++i)
        dir.file(QStringLiteral("many/%1/%2").arg(i / 100).arg(i), "x");
    f.form.AddCopyFiles({dir(str("many"))});
    const QString date = cell(f, 0);
    // Cancel is pressed as soon as the gathering lets events run.
    QTimer::singleShot(0, f.ui->BtnCancelGettingFileSize,
                       [&] { f.ui->BtnCancelGettingFileSize->click(); });
    showSizes(f);
    QVERIFY(f.ui->RadioGroupCopyFilesItem_0->isChecked());
    QCOMPARE(f.ui->ListViewCopyFiles->headerItem()->text(1), str("更新日時"));
    QCOMPARE(cell(f, 0), date);
    QVERIFY(f.ui->LblTotalSize->isHidden());
    QVERIFY(f.ui->LblGettingFileSize->isHidden());
    QVERIFY(f.ui->BtnCancelGettingFileSize->isHidden());
    QVERIFY(!f.ui->LblFileSizeMsg->isHidden());

    // The next gathering runs to its end.
    showSizes(f);
    QCOMPARE(cell(f, 0), str("3,000 バイト"));
}

void TestSizeDisplay::rowsRemovedWhileGathering()
{
    FormFixture f;
    TestDir dir;
    for (int i = 0; i < 2000; ++i)
        dir.file(QStringLiteral("tree/%1/%2").arg(i / 100).arg(i), "x");
    f.form.AddCopyFiles({dir(str("tree")), dir.file(str("file"), "12")});
    QTimer::singleShot(0, f.ui->BtnAllClear_CopyFiles,
                       [&] { f.ui->BtnAllClear_CopyFiles->click(); });
    showSizes(f);
    QCOMPARE(f.ui->ListViewCopyFiles->topLevelItemCount(), 0);
    QCOMPARE(f.ui->LblTotalSize->text(), str("合計:0 バイト"));
    QVERIFY(f.ui->LblGettingFileSize->isHidden());
}

FANFILE_TEST_MAIN(TestSizeDisplay)
#include "tst_sizedisplay.moc"
