/*
 * Drives the form through its buttons to save, load, list, remove and run stored operations.
 * FormFixture takes the place of the user: answers queued in `fileAnswers` and `buttonAnswers`
 * before a click are used up by the dialogs it opens, a question without a queued answer gets its
 * default, and `entries` keeps what was shown. Tests that need a filled list write Config.ini from
 * the callback given to the fixture, since the form reads it while being built. They then compare
 * the list's rows, the enabled buttons, the messages and the bytes of Config.ini and the operation
 * files.
 */
#include "operations/OperationFile.h"
#include "operations/OperationList.h"
#include "platform/IniFile.h"
#include "support/FormFixture.h"
#include "support/Privileges.h"
#include "support/Strings.h"
#include "support/TestDir.h"
#include "support/TestMain.h"

#include <QFile>
#include <QTreeWidget>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

using Kind = ScriptedMessages::Kind;

namespace {

QString configOf(const FormFixture &f)
{
    return f.home.dataFolder() + QDir::separator() + QStringLiteral("Config.ini");
}

// Column 0 holds the operation's name, 1 the path of its file and 2 the date.
QStringList rows(const FormFixture &f, int column)
{
    QStringList texts;
    for (int i = 0; i < f.ui->ListViewDoCopy->topLevelItemCount(); ++i)
        texts.append(f.ui->ListViewDoCopy->topLevelItem(i)->text(column));
    return texts;
}

// Gives -1 when no row is selected.
int selectedRow(const FormFixture &f)
{
    const auto selected = f.ui->ListViewDoCopy->selectedItems();
    return selected.isEmpty() ? -1 : f.ui->ListViewDoCopy->indexOfTopLevelItem(selected.first());
}

// Run, move and load buttons of the execute tab and the auto-copy box, as
// "RML" with "-" for a disabled one, then "A" when the box is enabled.
QString executeCommands(const FormFixture &f)
{
    QString s;
    s += f.ui->BtnDoCopy->isEnabled() ? QLatin1Char('R') : QLatin1Char('-');
    s += f.ui->BtnDoMove->isEnabled() ? QLatin1Char('M') : QLatin1Char('-');
    s += f.ui->BtnLoadDoCopyConfig->isEnabled() ? QLatin1Char('L') : QLatin1Char('-');
    s += f.ui->CheckBoxAutoCopy->isEnabled() ? QLatin1Char('A') : QLatin1Char('-');
    return s;
}

// An operation file of one source file into one folder, both made in `dir`.
QString saveOperation(TestDir &dir, const QString &name, bool pasteSelected = false)
{
    // The source and the destination are named after the operation, so several operations in one
    // TestDir do not share files. With `pasteSelected` set, a run needs a destination to be
    // selected in the settings tab.
    Operation operation;
    operation.CopyFiles = {dir.file(name + QStringLiteral("-src/報告.txt"), "data")};
    operation.PasteFoldas = {dir.folder(name + QStringLiteral("-dst"))};
    operation.PasteSelectedFoldas = pasteSelected;
    platform::IniFile ini(dir(name + QStringLiteral(".ini")));
    OperationFile::write(ini, operation);
    return ini.path();
}

// A Config.ini listing `paths`.
void writeConfig(const QString &dataFolder, const QStringList &paths)
{
    // Written key by key instead of through OperationList, so that a test fixes the exact starting
    // content, including paths of files that do not exist.
    platform::IniFile ini(dataFolder + QStringLiteral("/Config.ini"));
    ini.writeInteger(QStringLiteral("DoCopy"), QStringLiteral("Count"), int(paths.size()));
    for (int i = 0; i < paths.size(); ++i)
        ini.writeString(QStringLiteral("DoCopy"), QStringLiteral("FileName") + QString::number(i),
                        paths.at(i));
}

void fillSettings(FormFixture &f, TestDir &dir)
{
    // Tests rely on these numbers, two sources and one destination, to tell whether a load has
    // replaced the settings.
    f.form.AddCopyFiles(
        {dir.file(QStringLiteral("src/一.txt"), "1"), dir.file(QStringLiteral("src/二.txt"), "2")});
    f.form.AddPasteFoldas({dir.folder(QStringLiteral("dst"))});
}

} // namespace

// Each test builds its own form. Where the callback uses paths, TestDir and the operation files
// come first, because the callback runs during the fixture's construction.
class TestOperationsWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void saveAddsIniExtension_data();
    void saveAddsIniExtension();
    void saveAsksBeforeOverwriting();
    void saveTwiceRecordsOnce();
    void saveOfWatchedOperationStopsTheWatch();
    void operationListRefusedInBothDialogs();
    void saveRefusesLineBreaks();
    void saveWriteErrorRecordsNothing();
    void loadReportsMissingPathsAndConverts();
    void loadClampsModeAndAppliesTheRule();
    void loadKeepsPathsAsWritten();
    void loadRefusesOversizedFile_data();
    void loadRefusesOversizedFile();

    void startupCompactsAndSelects();
    void removeOne();
    void removeAll();
    void removeWithFile();
    void removeWithFileKeepsOtherFiles();
    void saveKeepsAnotherWindowsEntry();
    void runRefusedWhenNothingCanRun();
    void runAsksUnlessNoMessage_data();
    void runAsksUnlessNoMessage();
    void runWithMissingFile();
    void runEndedByAnErrorKeepsItsButtonsOff();
    void selectionChangeEndsTheWatch();
};

void TestOperationsWindow::saveAddsIniExtension_data()
{
    QTest::addColumn<QString>("typed");
    // The three spellings must all end up as backup.ini.
    QTest::newRow("no extension") << QStringLiteral("backup");
    QTest::newRow(".txt") << QStringLiteral("backup.txt");
    QTest::newRow(".INI") << QStringLiteral("backup.INI");
}

void TestOperationsWindow::saveAddsIniExtension()
{
    QFETCH(QString, typed);
    FormFixture f;
    TestDir dir;
    fillSettings(f, dir);
    // Queued before the click, since click() returns only after the dialog has been answered and
    // the save is done.
    f.messages.fileAnswers.enqueue({dir(typed)});

    f.ui->BtnSaveConfig->click();

    const auto &dialog = f.messages.entries.first();
    QCOMPARE(dialog.kind, Kind::SaveFile);
    QCOMPARE(dialog.caption, str("名前を付けて設定を保存-Fanfile"));
    QCOMPARE(dialog.folder, f.home.dataFolder());
    const QString saved = dir(QStringLiteral("backup.ini"));
    // Read from the corrected name, not from the typed one, and compared with the rows in the
    // settings tab.
    QCOMPARE(OperationFile::read(saved).CopyFiles, f.sourceRows());
    QCOMPARE(rows(f, 0), strings({"backup"}));
    QCOMPARE(rows(f, 1), QStringList{saved});
    // The list was empty, so the new entry is selected and the execute tab's commands become
    // available.
    QCOMPARE(selectedRow(f), 0);
    QCOMPARE(executeCommands(f), str("RMLA"));
    QCOMPARE(contentOf(configOf(f)),
             systemLines(QByteArray("[DoCopy]\nCount=1\nFileName0=" + saved.toUtf8() + "\n")));
    // The file dialog is the only entry: a new file raises no question, and a successful save is
    // not announced.
    QCOMPARE(f.messages.entries.size(), 1);
}

void TestOperationsWindow::saveAsksBeforeOverwriting()
{
    FormFixture f;
    TestDir dir;
    fillSettings(f, dir);
    // The comment line marks the file, to show first that No leaves it alone and then what an
    // overwrite does to it.
    const QString path = dir.file(QStringLiteral("backup.ini"), "; mine\n");

    f.messages.fileAnswers.enqueue({path});
    f.messages.buttonAnswers.enqueue(QMessageBox::No);
    f.ui->BtnSaveConfig->click();
    // Entry 0 is the file dialog; the question follows as entry 1.
    QCOMPARE(f.messages.entries.at(1).text, str("backup.iniはすでに存在しますが、上書きしますか?"));
    QCOMPARE(f.messages.entries.at(1).defaultButton, QMessageBox::Yes);
    QCOMPARE(contentOf(path), QByteArray("; mine\n"));
    // Answering No must not record the operation either.
    QCOMPARE(f.ui->ListViewDoCopy->topLevelItemCount(), 0);

    f.messages.fileAnswers.enqueue({path});
    f.ui->BtnSaveConfig->click(); // Yes, the default
    // Overwriting sets the operation's keys in the file that is there, so the foreign line at the
    // top survives.
    QVERIFY(contentOf(path).startsWith("; mine\n[CopyFiles]\nCount=2\n"));
    QCOMPARE(f.ui->ListViewDoCopy->topLevelItemCount(), 1);
}

void TestOperationsWindow::saveTwiceRecordsOnce()
{
    FormFixture f;
    TestDir dir;
    fillSettings(f, dir);
    const QString path = dir(QStringLiteral("op.ini"));
    f.messages.fileAnswers.enqueue({path});
    f.ui->BtnSaveConfig->click();
    // The list as it stands after the first save; the second must not change a byte of it.
    const QByteArray config = contentOf(configOf(f));
    // An older date on the row, to see it refreshed.
    f.ui->ListViewDoCopy->topLevelItem(0)->setText(2, QStringLiteral("old"));

    // The file exists by now, so this save also asks, and the default Yes lets it go on.
    f.messages.fileAnswers.enqueue({path});
    f.ui->BtnSaveConfig->click();

    QCOMPARE(rows(f, 1), QStringList{path});
    QVERIFY(rows(f, 2).first() != QLatin1String("old"));
    QCOMPARE(contentOf(configOf(f)), config);
}

// Saving over the operation being watched unticks the auto-copy box and stops the timer, so the
// watch does not go on with settings that may have changed.
void TestOperationsWindow::saveOfWatchedOperationStopsTheWatch()
{
    TestDir dir;
    const QString path = saveOperation(dir, QStringLiteral("watched"));
    FormFixture f([&](const QString &data) { writeConfig(data, {path}); });
    f.form.LoadConfig(path);
    f.ui->CheckBoxAutoCopy->setChecked(true);
    // Started directly, so that there is a running timer to stop whatever ticking the box does.
    f.form.findChild<QTimer *>(QStringLiteral("Timer1"))->start();
    f.messages.fileAnswers.enqueue({path});

    f.ui->BtnSaveConfig->click();

    QVERIFY(!f.ui->CheckBoxAutoCopy->isChecked());
    QVERIFY(!f.form.findChild<QTimer *>(QStringLiteral("Timer1"))->isActive());
    // The path was already listed, so the save adds no second row.
    QCOMPARE(f.ui->ListViewDoCopy->topLevelItemCount(), 1);
}

void TestOperationsWindow::operationListRefusedInBothDialogs()
{
    TestDir dir;
    const QString path = saveOperation(dir, QStringLiteral("op"));
    FormFixture f([&](const QString &data) { writeConfig(data, {path}); });
    fillSettings(f, dir);
    // Kept to prove that neither the refused save nor the refused load touches the list.
    const QByteArray config = contentOf(configOf(f));

    // Save: the question first (the file exists), then the refusal.
    f.messages.fileAnswers.enqueue(
        {f.home.dataFolder() + QDir::separator() + QStringLiteral("Config")});
    // The typed name "Config" is not the list's name until ".ini" is added, so the check has to
    // look at the completed path.
    f.ui->BtnSaveConfig->click();
    f.messages.fileAnswers.enqueue({configOf(f)});
    f.ui->BtnLoadConfig->click();

    QCOMPARE(f.messages.texts(),
             strings({"Config.iniはすでに存在しますが、上書きしますか?",
                      "保存しようとしているファイルは設定ファイルの保存先を記録したものです。"
                      "他のファイル名に変更してください。",
                      "選択したファイルは設定ファイルの保存先を記録したものです。"
                      "他のファイルに変更してください。"}));
    // Entries 0 to 2 are the save dialog, the question and the refusal, so 3 is the load dialog.
    // texts() leaves the file dialogs out, which is why it has three strings for five entries.
    QCOMPARE(f.messages.entries.at(3).caption, str("設定読み込み-Fanfile"));
    QCOMPARE(contentOf(configOf(f)), config);
    QCOMPARE(f.sourceRows().size(), 2); // nothing loaded
}

// An INI value ends with its line, so a path with a line break would come back cut. The save is
// refused as a whole and names the path at fault.
void TestOperationsWindow::saveRefusesLineBreaks()
{
#ifdef Q_OS_WIN
    QSKIP("Windows names hold no line breaks");
#endif
    FormFixture f;
    TestDir dir;
    const QString odd = dir.file(QStringLiteral("a\nb.txt"), "x");
    f.form.AddCopyFiles({odd});
    f.form.AddPasteFoldas({dir.folder(QStringLiteral("dst"))});
    f.messages.fileAnswers.enqueue({dir(QStringLiteral("op.ini"))});

    f.ui->BtnSaveConfig->click();

    QCOMPARE(f.messages.plainTexts(),
             QStringList{Messages::quoted(odd) +
                         str("は改行を含むため、設定ファイルに保存できません。")});
    // The refusal comes before the file is created, so no half-written operation is left.
    QVERIFY(!QFile::exists(dir(QStringLiteral("op.ini"))));
    QCOMPARE(f.ui->ListViewDoCopy->topLevelItemCount(), 0);
}

// The operation is recorded only after its file has been written. If the order were reversed, a
// failed write would leave a list entry that does not match what the user tried to save.
void TestOperationsWindow::saveWriteErrorRecordsNothing()
{
    if (permissionsIgnored())
        QSKIP("root ignores permissions");
    FormFixture f;
    TestDir dir;
    fillSettings(f, dir);
    const QString path = dir.file(QStringLiteral("ro.ini"), "[CopyFiles]\nCount=0\n");
    // Read-only: the mode bits here, the attribute on Windows.
    QFile::setPermissions(path,
                          QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    f.messages.fileAnswers.enqueue({path});

    f.ui->BtnSaveConfig->click();

    // The last entry, because the file dialog and the overwrite question come before it.
    QCOMPARE(f.messages.entries.last().kind, Kind::ErrorReport);
    QCOMPARE(f.messages.entries.last().text, path + str(" に書き込めません"));
    QCOMPARE(contentOf(path), QByteArray("[CopyFiles]\nCount=0\n"));
    QCOMPARE(f.ui->ListViewDoCopy->topLevelItemCount(), 0);
    // Config.ini did not exist before, and the failed save must not create it.
    QVERIFY(!QFile::exists(configOf(f)));
}

// Missing paths are reported one at a time and skipped, while the rest of the file is still
// loaded. Count=3 with two keys gives an empty third source, which is why one message names "".
void TestOperationsWindow::loadReportsMissingPathsAndConverts()
{
    FormFixture f;
    TestDir dir;
    const QString a = dir.file(QStringLiteral("a.txt"), "a");
    const QString dst = dir.folder(QStringLiteral("dst"));
    const QString path =
        dir.file(QStringLiteral("old.ini"),
                 "[CopyFiles]\nCount=3\n0=" + a.toUtf8() +
                     "\n1=" + dir(QStringLiteral("gone.txt")).toUtf8() +
                     "\n[PasteFoldas]\nCount=2\n0=" + dir(QStringLiteral("gonedir")).toUtf8() +
                     "\n1=" + dst.toUtf8() + "\n[OverWrite]\nvalue=1\n[ShowExplorer]\nValue=1\n");
    // The dialog's answer is the file in the older layout, with "value" instead of "Mode" under
    // [OverWrite].
    f.messages.fileAnswers.enqueue({path});

    f.ui->BtnLoadConfig->click();

    QCOMPARE(
        f.messages.plainTexts(),
        QStringList({Messages::quoted(dir(QStringLiteral("gone.txt"))) + str("は存在しません。"),
                     str("\"\"は存在しません。"),
                     Messages::quoted(dir(QStringLiteral("gonedir"))) +
                         str("というフォルダは存在しません。")}));
    QCOMPARE(f.sourceRows(), QStringList{a});
    QCOMPARE(f.destinationRows(), QStringList{dst});
    QVERIFY(f.ui->RadioGroupOverWrite_1->isChecked());
    QVERIFY(f.ui->CheckBoxShowExplorer->isChecked());
    // The bracket at the end shows that the next section follows directly, with no second key left
    // between.
    QVERIFY(contentOf(path).contains("[OverWrite]\nMode=1\n["));
    // The match is case-sensitive, so "Value=1" under [ShowExplorer] does not count; a hit would
    // be the old key.
    QVERIFY(!contentOf(path).contains("value"));
    QCOMPARE(f.commands(), str("CMS"));
    QCOMPARE(f.ui->PageControl1->currentWidget(), f.ui->TabSheetSetting);
}

// Three loads into one form, each replacing what the one before it left.
void TestOperationsWindow::loadClampsModeAndAppliesTheRule()
{
    FormFixture f;
    TestDir dir;
    const QString path =
        dir.file(QStringLiteral("op.ini"),
                 "[CopyFiles]\nCount=1\n0=" + dir.file(QStringLiteral("a.txt"), "a").toUtf8() +
                     "\n[PasteFoldas]\nCount=1\n0=" + dir.folder(QStringLiteral("dst")).toUtf8() +
                     "\n[CopySelectedFiles]\nValue=0x1\n[OverWrite]\nMode=-3\n");

    f.form.LoadConfig(path);

    // Mode -3 is held at -1, which checks none of the three buttons.
    QVERIFY(!f.ui->RadioGroupOverWrite_0->isChecked() &&
            !f.ui->RadioGroupOverWrite_1->isChecked() && !f.ui->RadioGroupOverWrite_2->isChecked());
    // "0x1" is accepted as a number and so as true.
    QVERIFY(f.ui->CheckBoxCopySelectedFiles->isChecked());
    // The option to copy only selected files is on and no row is selected, so the first two
    // commands are off although a source and a destination are listed.
    QCOMPARE(f.commands(), str("--S")); // no source selected

    // Changes one key in the file on disk; the second load then finds 5, holds it at 2 and checks
    // the third button.
    platform::IniFile(path).writeInteger(QStringLiteral("OverWrite"), QStringLiteral("Mode"), 5);
    f.form.LoadConfig(path);
    QVERIFY(f.ui->RadioGroupOverWrite_2->isChecked());

    // A file that is none: everything empty, options false.
    f.form.LoadConfig(dir.file(QStringLiteral("binary.ini"), QByteArray("\0\1\2\xff\n[", 6)));
    // The rows of the previous load have to go even though this file offers none.
    QVERIFY(f.sourceRows().isEmpty() && f.destinationRows().isEmpty());
    // With no mode in the file the value is 0, which checks the first button, unlike -1.
    QVERIFY(f.ui->RadioGroupOverWrite_0->isChecked());
    QVERIFY(!f.ui->CheckBoxCopySelectedFiles->isChecked());
    QCOMPARE(f.commands(), str("---"));
}

void TestOperationsWindow::loadKeepsPathsAsWritten()
{
    FormFixture f;
    TestDir dir;
    const QString a = dir.folder(QStringLiteral("x/a"));
    const QString path =
        dir.file(QStringLiteral("op.ini"),
                 "[PasteFoldas]\nCount=2\n0=" + a.toUtf8() + "/\n1=" + a.toUtf8() + "\n");

    f.form.LoadConfig(path);

    // With and without the final slash it is the same folder, yet both rows stay and no message is
    // raised.
    QCOMPARE(f.destinationRows(), QStringList({a + QLatin1Char('/'), a}));
    QVERIFY(f.messages.entries.isEmpty());
}

void TestOperationsWindow::startupCompactsAndSelects()
{
    TestDir dir;
    const QString a = saveOperation(dir, QStringLiteral("a"));
    const QString c = saveOperation(dir, QStringLiteral("my.set"));
    FormFixture f([&](const QString &data) {
        // The files b.ini and d.ini are named but never made, so positions 1 and 3 are the ones to
        // be dropped.
        writeConfig(data, {a, dir(QStringLiteral("b.ini")), c, dir(QStringLiteral("d.ini"))});
    });

    QCOMPARE(rows(f, 0), strings({"a", "my.set"}));
    QCOMPARE(rows(f, 1), QStringList({a, c}));
    QVERIFY(!rows(f, 2).first().isEmpty());
    // Building the form is enough to rewrite the list: my.set.ini moves from FileName2 to
    // FileName1 and Count becomes 2.
    QCOMPARE(contentOf(configOf(f)),
             systemLines(QByteArray("[DoCopy]\nCount=2\nFileName0=" + a.toUtf8() +
                                    "\nFileName1=" + c.toUtf8() + "\n")));
    // With operations recorded, the form opens on the execute tab with the first row selected and
    // its commands enabled.
    QCOMPARE(selectedRow(f), 0);
    QCOMPARE(f.ui->PageControl1->currentWidget(), f.ui->TabSheetDoCopy);
    QCOMPARE(executeCommands(f), str("RMLA"));
    // The label of the box is made from the name of the selected operation, so it must follow the
    // selection.
    QCOMPARE(f.ui->CheckBoxAutoCopy->text(),
             str("\"a\"のコピー元ファイルが本ソフト起動中に変更されたら、自動的にコピーする。\n"
                 "(\"a\"のコピー元ファイル数合計が100個以下の場合)"));
    // Dropping entries at start is silent.
    QVERIFY(f.messages.entries.isEmpty());
}

void TestOperationsWindow::removeOne()
{
    TestDir dir;
    const QStringList paths = {saveOperation(dir, QStringLiteral("a")),
                               saveOperation(dir, QStringLiteral("b")),
                               saveOperation(dir, QStringLiteral("c"))};
    FormFixture f([&](const QString &data) { writeConfig(data, paths); });
    // The middle row, so that both the row above it and the one below have to survive.
    f.ui->ListViewDoCopy->setCurrentItem(f.ui->ListViewDoCopy->topLevelItem(1));

    f.messages.buttonAnswers.enqueue(QMessageBox::No);
    f.ui->BtnDeleteConfig->click();
    QCOMPARE(rows(f, 0), strings({"a", "b", "c"}));

    // No answer is queued any more, so the default applies and the row goes.
    f.ui->BtnDeleteConfig->click();

    QCOMPARE(f.messages.texts(), strings({"bを登録削除しますか?", "bを登録削除しますか?"}));
    QCOMPARE(f.messages.entries.first().icon, QMessageBox::Question);
    QCOMPARE(rows(f, 0), strings({"a", "c"}));
    QCOMPARE(selectedRow(f), 0);
    QCOMPARE(contentOf(configOf(f)),
             systemLines(QByteArray("[DoCopy]\nCount=2\nFileName0=" + paths.at(0).toUtf8() +
                                    "\nFileName1=" + paths.at(2).toUtf8() + "\n")));
    // This button takes the entry off the list and leaves the operation's file.
    QVERIFY(QFile::exists(paths.at(1)));

    // The last row: nothing selected afterwards, the commands off.
    f.form.BtnDeleteConfigClick(f.ui->BtnDeleteConfig);
    // Two rows were left. Each call removes the selected one, so the first has to leave c selected
    // for the second to empty the list.
    f.form.BtnDeleteConfigClick(f.ui->BtnDeleteConfig);
    QCOMPARE(f.ui->ListViewDoCopy->topLevelItemCount(), 0);
    QCOMPARE(executeCommands(f), str("----"));
    QCOMPARE(contentOf(configOf(f)), systemLines(QByteArray("[DoCopy]\nCount=0\n")));
}

void TestOperationsWindow::removeAll()
{
    TestDir dir;
    const QStringList paths = {saveOperation(dir, QStringLiteral("a")),
                               saveOperation(dir, QStringLiteral("b"))};
    FormFixture f([&](const QString &data) { writeConfig(data, paths); });

    // One question covers the whole list, and its default answer deletes the files as well.
    f.ui->BtnDeleteAllConfigWithFile->click();

    QCOMPARE(f.messages.texts(), strings({"すべての設定をファイルも削除して登録削除しますか?"}));
    QCOMPARE(f.ui->ListViewDoCopy->topLevelItemCount(), 0);
    QCOMPARE(executeCommands(f), str("----"));
    QCOMPARE(contentOf(configOf(f)), systemLines(QByteArray("[DoCopy]\nCount=0\n")));
    QVERIFY(!QFile::exists(paths.at(0)) && !QFile::exists(paths.at(1)));

    f.ui->BtnDeleteAllConfig->click(); // an empty list asks nothing
    // Still one entry: with nothing to remove, the click returns without a question.
    QCOMPARE(f.messages.entries.size(), 1);
}

void TestOperationsWindow::loadRefusesOversizedFile_data()
{
    // A check of the size alone would miss the last two rows: a device such as /dev/zero reports
    // no size yet can be read without end, and opening a FIFO for reading waits until something
    // writes to it.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("above 16 MB") << str("big") << str("は16MBを超えるため読み込めません。");
    QTest::newRow("link to an endless device")
        << str("/dev/zero") << str("は通常のファイルではないため読み込めません。");
    QTest::newRow("FIFO") << str("fifo") << str("は通常のファイルではないため読み込めません。");
}

// Refused by its size or its type before the settings tab is emptied, and
// at once: neither read nor opened so that it waits.
void TestOperationsWindow::loadRefusesOversizedFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, refusal);
    TestDir dir;
    FormFixture f;
    fillSettings(f, dir);
    const QString path = dir(QStringLiteral("大きい.ini"));
    // The sparse file claims 300 MB, far above the limit, without taking that much room on the
    // disk.
    if (kind == QLatin1String("big"))
        dir.sparseFile(QStringLiteral("大きい.ini"), 300LL * 1024 * 1024);
    else if (dir.special(QStringLiteral("大きい.ini"), kind).isEmpty())
        QSKIP("Wine makes no FIFOs and no links to devices");
    f.messages.fileAnswers.enqueue({path});

    f.ui->BtnLoadConfig->click();

    QCOMPARE(f.messages.entries.last().kind, Kind::ErrorReport);
    QCOMPARE(f.messages.entries.last().text, Messages::quoted(path) + refusal);
    // The two sources and the one destination from fillSettings() are still there, so the refusal
    // came before the tab was cleared.
    QCOMPARE(f.ui->ListViewCopyFiles->topLevelItemCount(), 2);
    QCOMPARE(f.destinationRows().size(), 1);
}

void TestOperationsWindow::removeWithFile()
{
    TestDir dir;
    const QStringList paths = {saveOperation(dir, QStringLiteral("a")),
                               saveOperation(dir, QStringLiteral("b"))};
    FormFixture f([&](const QString &data) { writeConfig(data, paths); });
    const QByteArray config = contentOf(configOf(f));
    // Removed after the form was built; at start the entry would simply have been dropped from the
    // list.
    QFile::remove(paths.at(0)); // gone while the program runs

    f.ui->BtnDeleteConfigWithFile->click();
    QCOMPARE(f.messages.entries.first().text, str("aをファイルも削除して登録削除しますか?"));
    QCOMPARE(f.messages.entries.last().kind, Kind::ErrorReport);
    // The entry stays when its file cannot be deleted, so the list and the disk change together or
    // not at all.
    QCOMPARE(rows(f, 0), strings({"a", "b"}));
    QCOMPARE(contentOf(configOf(f)), config);
    // The missing a.ini comes first and ends the removal with an error: both rows stay, and b.ini
    // has not been deleted yet, as its own removal below still succeeds.
    f.ui->BtnDeleteAllConfigWithFile->click();
    QCOMPARE(f.messages.entries.last().kind, Kind::ErrorReport);
    QCOMPARE(rows(f, 0), strings({"a", "b"}));

    f.ui->BtnDeleteConfig->click(); // the plain removal works
    QCOMPARE(rows(f, 0), strings({"b"}));
    f.ui->BtnDeleteConfigWithFile->click();
    QCOMPARE(f.ui->ListViewDoCopy->topLevelItemCount(), 0);
    QVERIFY(!QFile::exists(paths.at(1)));
}

// A list that names files that are no operation files deletes none of them.
void TestOperationsWindow::removeWithFileKeepsOtherFiles()
{
    // The three entries are a document, a true operation file and an INI file with a foreign
    // section. The last shows that the extension and the INI format are not enough to get a file
    // deleted.
    TestDir dir;
    const QString document = dir.file(QStringLiteral("報告.docx"), "PK\x03\x04");
    const QString notes = dir.file(QStringLiteral("メモ.ini"), "[Notes]\nx=1\n");
    const QString operation = saveOperation(dir, QStringLiteral("a"));
    FormFixture f([&](const QString &data) { writeConfig(data, {document, operation, notes}); });

    f.ui->BtnDeleteConfigWithFile->click();
    // plainTexts() holds the notice but not the question that came before it.
    QCOMPARE(f.messages.plainTexts(),
             QStringList{Messages::quoted(document) +
                         str("は設定ファイルではないため、削除しませんでした。")});
    // The entry leaves the list although its file was kept, unlike the case of a missing file,
    // where the entry stays.
    QCOMPARE(rows(f, 0), strings({"a", "メモ"}));
    QCOMPARE(contentOf(document), QByteArray("PK\x03\x04"));

    // Cleared so that the next check sees only the messages of the second removal.
    f.messages.entries.clear();
    f.ui->BtnDeleteAllConfigWithFile->click();
    QCOMPARE(f.messages.plainTexts(),
             QStringList{Messages::quoted(notes) +
                         str("は設定ファイルではないため、削除しませんでした。")});
    // The operation file is deleted although another entry of the same list is refused.
    QVERIFY(!QFile::exists(operation));
    QVERIFY(QFile::exists(notes));
    QCOMPARE(f.ui->ListViewDoCopy->topLevelItemCount(), 0);
    QCOMPARE(contentOf(configOf(f)), systemLines(QByteArray("[DoCopy]\nCount=0\n")));
}

// A second window saved an operation meanwhile: a save here keeps it and
// shows it, and the selection stays where it was.
void TestOperationsWindow::saveKeepsAnotherWindowsEntry()
{
    TestDir dir;
    const QString first = saveOperation(dir, QStringLiteral("a"));
    const QString other = saveOperation(dir, QStringLiteral("b"));
    FormFixture f([&](const QString &data) { writeConfig(data, {first}); });
    // A separate list on the same Config.ini acts as the second window. The form's own list was
    // read before this and does not know of the new entry.
    OperationList(configOf(f)).record(other);
    fillSettings(f, dir);

    f.messages.fileAnswers.enqueue({dir(QStringLiteral("c.ini"))});
    f.ui->BtnSaveConfig->click();

    QCOMPARE(OperationList::recordedPaths(configOf(f)),
             QStringList({first, other, dir(QStringLiteral("c.ini"))}));
    // The row for b appears with this save, in the order of the file: the other window's entry
    // first, then the new one.
    QCOMPARE(rows(f, 0), strings({"a", "b", "c"}));
    // A row was already selected, so the new entry does not take the selection as it does in an
    // empty list.
    QCOMPARE(selectedRow(f), 0);
}

void TestOperationsWindow::runRefusedWhenNothingCanRun()
{
    TestDir dir;
    // Saved with the option to paste only into selected folders. A run loads it into the settings
    // tab, where no destination is selected yet, so there is nothing to copy to.
    const QString path = saveOperation(dir, QStringLiteral("選択先"), true);
    FormFixture f([&](const QString &data) { writeConfig(data, {path}); });

    // The two buttons share the refusal, but each message names the button that was clicked.
    f.ui->BtnDoMove->click();
    f.ui->BtnDoCopy->click();

    QCOMPARE(
        f.messages.plainTexts(),
        strings({"コピー元かコピー先のパスを選択してから[移動実行]ボタンをクリックしてください。",
                 "コピー元かコピー先のパスを選択してから[コピー実行]ボタンをクリックしてく"
                 "ださい。"}));
    // The form stays on the settings tab with the operation loaded, where the selection asked for
    // can be made.
    QCOMPARE(f.ui->PageControl1->currentWidget(), f.ui->TabSheetSetting);
    QCOMPARE(f.destinationRows().size(), 1);
    // A refused run gives the execute tab its buttons back.
    QCOMPARE(executeCommands(f), str("RMLA"));
}

void TestOperationsWindow::runAsksUnlessNoMessage_data()
{
    QTest::addColumn<bool>("noMessage");
    QTest::addColumn<bool>("move");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<bool>("copied");
    // The answer No is queued although no question is expected: if one were asked after all,
    // nothing would be copied and the row would fail.
    QTest::newRow("no question") << true << false << int(QMessageBox::No) << QStringList() << true;
    QTest::newRow("copy, yes") << false << false << int(QMessageBox::Yes)
                               << strings({"コピー操作\"op\"を実行しますか?"}) << true;
    QTest::newRow("move, no") << false << true << int(QMessageBox::No)
                              << strings({"移動操作\"op\"を実行しますか?"}) << false;
}

void TestOperationsWindow::runAsksUnlessNoMessage()
{
    QFETCH(bool, noMessage);
    QFETCH(bool, move);
    QFETCH(int, answer);
    QFETCH(QStringList, texts);
    QFETCH(bool, copied);
    TestDir dir;
    const QString path = saveOperation(dir, QStringLiteral("op"));
    FormFixture f([&](const QString &data) { writeConfig(data, {path}); });
    f.ui->CheckBoxNoMessage->setChecked(noMessage);
    f.messages.buttonAnswers.enqueue(QMessageBox::StandardButton(answer));

    (move ? f.ui->BtnDoMove : f.ui->BtnDoCopy)->click();

    // Empty in the first row, so this also proves that the tick in the box suppresses the
    // question.
    QCOMPARE(f.messages.texts(), texts);
    if (!texts.isEmpty()) {
        QCOMPARE(f.messages.entries.first().kind, Kind::SystemBox);
        QCOMPARE(f.messages.entries.first().icon, QMessageBox::Information);
    }
    QCOMPARE(QFile::exists(dir(QStringLiteral("op-dst/報告.txt"))), copied);
    // Holds in all three rows: two of them copy, and the move is declined.
    QVERIFY(QFile::exists(dir(QStringLiteral("op-src/報告.txt"))));
    // The operation is loaded into the settings tab even when the question is then answered with
    // No.
    QCOMPARE(f.sourceRows(), QStringList{dir(QStringLiteral("op-src/報告.txt"))});
    QCOMPARE(f.ui->PageControl1->currentWidget(), f.ui->TabSheetSetting);
    QCOMPARE(executeCommands(f), str("RMLA"));
}

void TestOperationsWindow::runWithMissingFile()
{
    TestDir dir;
    const QString path = saveOperation(dir, QStringLiteral("op"));
    FormFixture f([&](const QString &data) { writeConfig(data, {path}); });
    fillSettings(f, dir);
    // Deleted after the form was built, so its row is still listed and selected.
    QFile::remove(path);

    f.ui->BtnDoCopy->click();
    QCOMPARE(f.messages.plainTexts(), strings({"設定ファイルが見つかりません。"}));
    // The run stops before it loads anything, so the two sources from fillSettings() stay.
    QCOMPARE(f.sourceRows().size(), 2);

    // Loading it empties the settings tab.
    f.ui->BtnLoadDoCopyConfig->click();
    QVERIFY(f.sourceRows().isEmpty() && f.destinationRows().isEmpty());
    // The row itself stays in the list, even though its file is gone.
    QCOMPARE(f.ui->ListViewDoCopy->topLevelItemCount(), 1);
}

void TestOperationsWindow::runEndedByAnErrorKeepsItsButtonsOff()
{
    if (permissionsIgnored())
        QSKIP("root ignores permissions");
    TestDir dir;
    const QString path = saveOperation(dir, QStringLiteral("op"));
    // The source cannot be deleted.
#ifdef Q_OS_WIN
    // Open elsewhere for reading, without sharing its deletion.
    const QString held = dir(str("op-src/報告.txt"));
    // Sharing only reading makes Windows refuse a deletion while the handle is open. `held` is a
    // named variable because the pointer from utf16() is valid only as long as the string lives.
    const HANDLE handle =
        ::CreateFileW(reinterpret_cast<const wchar_t *>(held.utf16()), GENERIC_READ,
                      FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    QVERIFY(handle != INVALID_HANDLE_VALUE);
#else
    // Deleting a file needs write permission on its folder, so taking that away from the folder,
    // not the file, makes the move fail at the source.
    const QByteArray folder = QFile::encodeName(dir(QStringLiteral("op-src")));
    ::chmod(folder.constData(), 0555);
#endif
    FormFixture f([&](const QString &data) { writeConfig(data, {path}); });
    // With the question suppressed, the error is the one message expected.
    f.ui->CheckBoxNoMessage->setChecked(true);

    f.ui->BtnDoMove->click();
#ifdef Q_OS_WIN
    ::CloseHandle(handle);
#else
    ::chmod(folder.constData(), 0755);
#endif

    // The source is released before the first check, because a failing check returns from the test
    // at once and would leave a folder that cannot be cleaned up.
    QCOMPARE(f.messages.entries.size(), 1);
    QCOMPARE(f.messages.entries.first().icon, QMessageBox::Critical);
    QVERIFY(QFile::exists(dir(QStringLiteral("op-src/報告.txt"))));
    // After a failed move the copy and move buttons stay off, while loading and the auto-copy box
    // remain usable. Other runs in these tests end with "RMLA".
    QCOMPARE(executeCommands(f), str("--LA"));
    // The next selection change brings them back.
    f.ui->ListViewDoCopy->clearSelection();
    // The selection is cleared first because row 0 was already selected, and choosing it again
    // would change nothing.
    f.ui->ListViewDoCopy->setCurrentItem(f.ui->ListViewDoCopy->topLevelItem(0));
    QCOMPARE(executeCommands(f), str("RMLA"));
}

void TestOperationsWindow::selectionChangeEndsTheWatch()
{
    TestDir dir;
    const QStringList paths = {saveOperation(dir, QStringLiteral("a")),
                               saveOperation(dir, QStringLiteral("b"))};
    FormFixture f([&](const QString &data) { writeConfig(data, paths); });
    f.ui->CheckBoxAutoCopy->setChecked(true);
    // The timer is started and the result text set by hand, so there is something to stop and
    // something to clear.
    f.form.findChild<QTimer *>(QStringLiteral("Timer1"))->start();
    f.ui->LblAutoCopyResult->setText(QStringLiteral("x"));

    f.ui->ListViewDoCopy->setCurrentItem(f.ui->ListViewDoCopy->topLevelItem(1));

    // Box, timer and result text belong to the operation that was selected before, so all three
    // are reset together, and the label then names b.
    QVERIFY(!f.ui->CheckBoxAutoCopy->isChecked());
    QVERIFY(!f.form.findChild<QTimer *>(QStringLiteral("Timer1"))->isActive());
    QVERIFY(f.ui->LblAutoCopyResult->text().isEmpty());
    QVERIFY(f.ui->CheckBoxAutoCopy->text().startsWith(str("\"b\"のコピー元")));
}

FANFILE_TEST_MAIN(TestOperationsWindow)
#include "tst_operationswindow.moc"
