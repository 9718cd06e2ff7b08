#include "editor/SizeGathering.h"
#include "editor/SizeText.h"
#include "platform/LocaleText.h"
#include "support/AtTurn.h"
#include "support/FormFixture.h"
#include "support/Strings.h"
#include "support/TestDir.h"
#include "support/TestMain.h"

#include <QFileInfo>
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

// The side a cell's text is drawn on; a cell without an alignment of its own
// is drawn on the left.
Qt::Alignment horizontal(int alignment)
{
    const Qt::Alignment side = Qt::Alignment(alignment) & Qt::AlignHorizontal_Mask;
    return side ? side : Qt::AlignLeft;
}

// The column and the labels under the list are those of the view shown, and
// no gathering or Cancel is left behind.
void verifySettled(const FormFixture &f)
{
    const bool sizes = f.ui->RadioGroupCopyFilesItem_1->isChecked();
    const QTreeWidget *list = f.ui->ListViewCopyFiles;
    QCOMPARE(list->headerItem()->text(1), sizes ? str("ファイルサイズ") : str("更新日時"));
    const Qt::Alignment side = sizes ? Qt::AlignRight : Qt::AlignLeft;
    QCOMPARE(horizontal(list->headerItem()->textAlignment(1)), side);
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        QCOMPARE(horizontal(list->topLevelItem(i)->textAlignment(1)), side);
    QCOMPARE(f.ui->LblTotalSize->isHidden(), !sizes);
    QVERIFY(f.ui->LblGettingFileSize->isHidden());
    QVERIFY(f.ui->BtnCancelGettingFileSize->isHidden());
    QVERIFY(!f.ui->LblFileSizeMsg->isHidden());
    QVERIFY(!f.form.sizeGathering().isGathering());
    QVERIFY(!f.form.sizeGathering().StopGettingFileSize);
}

// In the size view, every measured row (the selected ones, or all) shows its
// file's size and the total is their sum. Rows here are plain files.
void verifySizes(const FormFixture &f)
{
    QVERIFY(f.ui->RadioGroupCopyFilesItem_1->isChecked());
    const QTreeWidget *list = f.ui->ListViewCopyFiles;
    const bool selectedOnly = !list->selectedItems().isEmpty();
    qint64 sum = 0;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = list->topLevelItem(i);
        if (selectedOnly && !item->isSelected())
            continue;
        const qint64 size = QFileInfo(item->text(0)).size();
        QCOMPARE(item->text(1), byteCountText(size));
        sum += size;
    }
    QCOMPARE(f.form.totalFileSize(), sum);
    QCOMPARE(f.ui->LblTotalSize->text(), str("合計:") + byteCountText(sum));
}

// The first turn of a gathering (busy indicator up) and its last one (the
// rows measured, the indicator down, the total not yet shown).
bool firstTurn(const FormFixture &f)
{
    return f.form.sizeGathering().isGathering() && !f.ui->LblGettingFileSize->isHidden();
}

bool lastTurn(const FormFixture &f)
{
    return f.form.sizeGathering().isGathering() && f.ui->LblGettingFileSize->isHidden();
}

QStringList fiveFiles(TestDir &dir)
{
    QStringList files;
    for (int i = 0; i < 5; ++i)
        files.append(dir.file(QString::number(i), QByteArray(10 * (i + 1), 'x')));
    return files;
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
    void refreshDuringATurn_data();
    void refreshDuringATurn();
    void dateViewDuringAGathering_data();
    void dateViewDuringAGathering();
    void duringAnAdd_data();
    void duringAnAdd();
    void selectionButtonsGatherOnce_data();
    void selectionButtonsGatherOnce();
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
    verifySettled(f); // the rows not measured take the column's alignment too

    // Changing the selection measures again.
    f.ui->ListViewCopyFiles->topLevelItem(4)->setSelected(true);
    QCOMPARE(cell(f, 4), str("50 バイト"));
    QCOMPARE(f.ui->LblTotalSize->text(), str("合計:110 バイト"));
    // With no selection left, all rows count.
    f.ui->BtnClearSelection_CopyFiles->click();
    QCOMPARE(f.ui->LblTotalSize->text(), str("合計:150 バイト"));

    f.ui->RadioGroupCopyFilesItem_0->click();
    verifySettled(f);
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

// A refresh asked for in any turn of a gathering is never lost: the rows as
// they are after the turn are measured and the labels settle.
void TestSizeDisplay::refreshDuringATurn_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("last");
    QTest::addColumn<QString>("total");
    QTest::newRow("select a row, last turn") << str("select") << true << str("合計:30 バイト");
    QTest::newRow("remove a row, last turn") << str("remove") << true << str("合計:130 バイト");
    QTest::newRow("add a row, last turn") << str("add") << true << str("合計:210 バイト");
    QTest::newRow("select a row, first turn") << str("select") << false << str("合計:30 バイト");
    QTest::newRow("add a row, first turn") << str("add") << false << str("合計:210 バイト");
}

void TestSizeDisplay::refreshDuringATurn()
{
    QFETCH(QString, action);
    QFETCH(bool, last);
    QFETCH(QString, total);
    FormFixture f;
    TestDir dir;
    f.form.AddCopyFiles(fiveFiles(dir));
    const QString extra = dir.file(str("追加"), QByteArray(60, 'x'));
    QTreeWidget *list = f.ui->ListViewCopyFiles;
    AtTurn at(
        f.form.events(), [&] { return last ? lastTurn(f) : firstTurn(f); },
        [&] {
            if (action == str("select")) {
                list->topLevelItem(2)->setSelected(true);
            } else if (action == str("remove")) {
                list->topLevelItem(1)->setSelected(true);
                f.ui->BtnClear_CopyFiles->click();
            } else {
                f.form.AddCopyFiles({extra});
            }
        });
    showSizes(f);
    QVERIFY(at.done());
    QCOMPARE(f.ui->LblTotalSize->text(), total);
    verifySizes(f);
    verifySettled(f);
}

// "更新日時" chosen while a gathering starts or ends: the date view stands,
// with its labels, and the next "ファイルサイズ" gathers normally.
void TestSizeDisplay::dateViewDuringAGathering_data()
{
    QTest::addColumn<bool>("last");
    QTest::newRow("first turn") << false;
    QTest::newRow("last turn") << true;
}

void TestSizeDisplay::dateViewDuringAGathering()
{
    QFETCH(bool, last);
    FormFixture f;
    TestDir dir;
    const QDateTime modified(QDate(2024, 3, 5), QTime(15, 4, 7), Qt::LocalTime);
    f.form.AddCopyFiles({dir.file(str("a"), "abc", modified), dir.file(str("b"), "de", modified)});
    AtTurn at(
        f.form.events(), [&] { return last ? lastTurn(f) : firstTurn(f); },
        [&] { f.ui->RadioGroupCopyFilesItem_0->click(); });
    showSizes(f);
    QVERIFY(at.done());
    QVERIFY(f.ui->RadioGroupCopyFilesItem_0->isChecked());
    QCOMPARE(cell(f, 0), platform::dateTimeText(modified));
    QCOMPARE(cell(f, 1), platform::dateTimeText(modified));
    verifySettled(f);

    showSizes(f);
    QVERIFY(f.ui->RadioGroupCopyFilesItem_1->isChecked());
    verifySizes(f);
    verifySettled(f);
}

// A view chosen or Cancel pressed while an add lets events run.
void TestSizeDisplay::duringAnAdd_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("missingOnly");
    QTest::addColumn<bool>("sizesAfter"); // the size view is shown afterwards
    QTest::newRow("date view chosen") << str("dates") << false << false;
    QTest::newRow("Cancel, only missing paths") << str("cancel") << true << true;
    // With rows to measure, the Cancel stops the gathering that ends the add.
    QTest::newRow("Cancel, rows added") << str("cancel") << false << false;
}

void TestSizeDisplay::duringAnAdd()
{
    QFETCH(QString, action);
    QFETCH(bool, missingOnly);
    QFETCH(bool, sizesAfter);
    FormFixture f;
    TestDir dir;
    const QDateTime modified(QDate(2024, 3, 5), QTime(15, 4, 7), Qt::LocalTime);
    const QString listed = dir.file(str("listed"), "1", modified);
    if (!missingOnly)
        f.form.AddCopyFiles({listed});
    showSizes(f);

    // Every row added lets events run; the action lands once the first new
    // row shows "?" (or, for missing paths, at the add's first turn).
    const QStringList paths = missingOnly ? QStringList{dir(str("gone")), dir(str("gone2"))}
                                          : QStringList{dir.file(str("a"), "22", modified),
                                                        dir.file(str("b"), "333", modified)};
    f.form.events().setInterval(0);
    QTreeWidget *list = f.ui->ListViewCopyFiles;
    AtTurn at(
        f.form.events(), [&] { return missingOnly || list->topLevelItemCount() == 2; },
        [&] {
            if (!missingOnly)
                QCOMPARE(cell(f, 1), str("?"));
            if (action == str("dates"))
                f.ui->RadioGroupCopyFilesItem_0->click();
            else
                f.ui->BtnCancelGettingFileSize->click();
        });
    f.form.AddCopyFiles(paths);
    QVERIFY(at.done());
    QCOMPARE(f.ui->RadioGroupCopyFilesItem_1->isChecked(), sizesAfter);
    verifySettled(f);
    if (!sizesAfter) {
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            QCOMPARE(cell(f, i), platform::dateTimeText(modified));
    }

    // The next gathering runs to its end: the one that ends the next add in
    // the size view, or the next "ファイルサイズ".
    f.form.events().setInterval(15);
    f.form.AddCopyFiles({dir.file(str("c"), "4444")});
    if (!sizesAfter)
        showSizes(f);
    verifySizes(f);
    verifySettled(f);
}

// One click of "すべて選択" or "選択解除" changes the selection of every row
// and gathers once, not once per row.
void TestSizeDisplay::selectionButtonsGatherOnce_data()
{
    QTest::addColumn<bool>("select");
    QTest::newRow("すべて選択") << true;
    QTest::newRow("選択解除") << false;
}

void TestSizeDisplay::selectionButtonsGatherOnce()
{
    QFETCH(bool, select);
    FormFixture f;
    TestDir dir;
    f.form.AddCopyFiles(fiveFiles(dir));
    showSizes(f);
    if (!select)
        f.ui->BtnAllSelect_CopyFiles->click();

    // Rows of plain files: each gathering has one turn with the indicator up.
    int gatherings = 0;
    f.form.events().setTurnHook([&] { gatherings += firstTurn(f) ? 1 : 0; });
    (select ? f.ui->BtnAllSelect_CopyFiles : f.ui->BtnClearSelection_CopyFiles)->click();
    f.form.events().setTurnHook({});
    QCOMPARE(f.ui->ListViewCopyFiles->selectedItems().size(), select ? 5 : 0);
    QCOMPARE(gatherings, 1);
    QCOMPARE(f.ui->LblTotalSize->text(), str("合計:150 バイト"));
    verifySizes(f);
    verifySettled(f);
}

FANFILE_TEST_MAIN(TestSizeDisplay)
#include "tst_sizedisplay.moc"
