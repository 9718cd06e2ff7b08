/*
 * Tests the form's list of source paths: adding through AddCopyFiles, the two dialogs and drops,
 * then selecting, removing and clearing by button. A test sets up its own form and a folder of
 * real files, acts, and compares the rows in order with the messages the fixture recorded instead
 * of showing. Table-driven tests write paths and messages in a short notation and expand it
 * against the folder before comparing. Drops may deliver their rows after the drop call has
 * returned, so those checks poll. One test runs the drop target without a form, and the last one
 * changes the rows while an add is still running.
 */
#include "controls/TFileDropTarget.h"
#include "platform/FileSystem.h"
#include "platform/LocaleText.h"
#include "support/AtTurn.h"
#include "support/Drops.h"
#include "support/FormFixture.h"
#include "support/Privileges.h"
#include "support/TestDir.h"
#include "support/Strings.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QTreeWidget>

// Qt Test pairs a slot ending in _data with the slot of the same name and runs the latter once per
// row of its table, so the two must be renamed together. Column names and types must also match
// the QFETCH lines.
class TestSourceList : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void duplicatesAndMissing_data();
    void duplicatesAndMissing();
    void rowContent();
    void fileDialog();
    void folderDialog_data();
    void folderDialog();
    void drops_data();
    void drops();
    void dropTargetOutlivesItsList();
    void addClearsSelection();
    void listButtons();
    void unreadablePaths();
    void rowsChangedDuringAnAdd_data();
    void rowsChangedDuringAnAdd();
};

// Paths are relative to a fixture folder holding a.txt, A.txt, b.txt, Dir/
// and "日本語.txt"; calls are separated by "|".
void TestSourceList::duplicatesAndMissing_data()
{
    // A message is written as the path, one space and the start of the text: "a.txt は既に" stands
    // for a duplicate, "gone2 は存在" for a missing path.
    QTest::addColumn<QString>("calls");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("all new") << str("a.txt,Dir,日本語.txt")
                             << strings({"a.txt", "Dir", "日本語.txt"}) << QStringList();
    // The third path meets a row added earlier in the same call, so the duplicate test has to see
    // rows as they go in, not just those listed before the call.
    QTest::newRow("twice in one call")
        << str("a.txt,b.txt,a.txt") << strings({"a.txt", "b.txt"}) << strings({"a.txt は既に"});
    QTest::newRow("again in a later call")
        << str("a.txt|b.txt,a.txt") << strings({"a.txt", "b.txt"}) << strings({"a.txt は既に"});
    QTest::newRow("other letter case is another path")
        << str("a.txt|A.txt") << strings({"a.txt", "A.txt"}) << QStringList();
    // A missing path gives its message and is skipped; the paths after it are still handled, so
    // b.txt is listed between two messages.
    QTest::newRow("missing, then the rest") << str("gone.txt,b.txt,gone2") << strings({"b.txt"})
                                            << strings({"gone.txt は存在", "gone2 は存在"});
    // The file is listed, deleted, then added again. Both messages would fit by then; the
    // duplicate one must win, and the row stays although its file is gone.
    QTest::newRow("duplicate test before existence")
        << str("a.txt|a.txt*") << strings({"a.txt"}) << strings({"a.txt は既に"});
    // Duplicates are judged by the text of the path, not by the folder it leads to, so Dir and
    // Dir/ make two rows.
    QTest::newRow("trailing separator is another path")
        << str("Dir|Dir/") << strings({"Dir", "Dir/"}) << QStringList();
}

void TestSourceList::duplicatesAndMissing()
{
    QFETCH(QString, calls);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, messages);
    FormFixture f;
    TestDir dir;
    dir.file(QStringLiteral("a.txt"), "a");
    dir.file(QStringLiteral("b.txt"), "b");
    dir.file(QStringLiteral("日本語.txt"), "j");
    dir.folder(QStringLiteral("Dir"));
    dir.file(QStringLiteral("A.txt"), "A");
    // One form serves all calls of a row, so later calls meet the rows of earlier ones. Marked
    // files are deleted while the list is built, which is before any path of that call is added.
    for (const QString &call : calls.split(QLatin1Char('|'))) {
        QStringList paths;
        for (QString p : call.split(QLatin1Char(','))) {
            // "*" marks a path deleted before it is added again.
            if (p.endsWith(QLatin1Char('*'))) {
                p.chop(1);
                QFile::remove(dir(p));
            }
            paths.append(dir(p));
        }
        f.form.AddCopyFiles(paths);
    }
    QStringList expectedRows;
    for (const QString &r : rows)
        expectedRows.append(dir(r));
    QCOMPARE(f.sourceRows(), expectedRows);
    QStringList expectedMessages;
    for (const QString &m : messages) {
        // The path ends at the first space, so fixture names in the table must not contain one. A
        // text without 既に is taken as the missing-path message.
        const QString path = m.section(QLatin1Char(' '), 0, 0);
        const QString kind = m.section(QLatin1Char(' '), 1);
        expectedMessages.append(QLatin1Char('"') + dir(path) + QLatin1Char('"') +
                                (kind.contains(QStringLiteral("既に"))
                                     ? QStringLiteral("は既に登録されています。")
                                     : QStringLiteral("は存在しません。")));
    }
    QCOMPARE(f.messages.plainTexts(), expectedMessages);
    for (const auto &e : f.messages.entries) {
        QCOMPARE(e.caption, QStringLiteral("Fanfile"));
        QCOMPARE(e.icon, QMessageBox::NoIcon);
    }
    // Duplicates and missing paths must not leave the list with its repainting switched off.
    QVERIFY(f.ui->ListViewCopyFiles->updatesEnabled());
}

void TestSourceList::rowContent()
{
    FormFixture f;
    TestDir dir;
    // The times are set explicitly because the date column depends on them: midnight shows the
    // date alone, while 15:04:07 shows the date, a space and the time.
    const QDateTime midnight(QDate(2024, 3, 5), QTime(0, 0), Qt::LocalTime);
    const QDateTime afternoon(QDate(2024, 3, 5), QTime(15, 4, 7), Qt::LocalTime);
    const QString atMidnight = dir.file(QStringLiteral("midnight.txt"), "m", midnight);
    const QString later = dir.file(QStringLiteral("later.txt"), "l", afternoon);
    const QString folder = dir.folder(QStringLiteral("フォルダ"));
    f.form.AddCopyFiles({atMidnight, later, folder});

    auto *list = f.ui->ListViewCopyFiles;
    const QLocale locale = QLocale::system();
    const QString date = locale.toString(midnight.date(), QLocale::ShortFormat);
    QCOMPARE(list->topLevelItem(0)->text(1), date);
    QVERIFY(list->topLevelItem(1)->text(1).startsWith(date + QLatin1Char(' ')));
    QVERIFY(list->topLevelItem(1)->text(1).contains(QStringLiteral("15")));
    // The folder keeps whatever time its creation gave it, so the expected text is made from the
    // time read back from disk.
    QCOMPARE(list->topLevelItem(2)->text(1),
             platform::dateTimeText(QFileInfo(folder).lastModified()));
    // One icon cache entry per row, in row order.
    QCOMPARE(f.form.fileIcons().size(), 3);
    for (int i = 0; i < 3; ++i)
        QVERIFY(!list->topLevelItem(i)->icon(0).isNull());
    QCOMPARE(f.commands(), QStringLiteral("---")); // no destination yet

    // A file at a path of 300 characters has an icon too.
    QString deep = dir.folder(QStringLiteral("深い"));
    // Each pass adds at most 11 characters, so a start below 280 ends between 280 and 290, and the
    // 14 of "/long_name.txt" bring it to between 294 and 304. The single names stay short; just
    // the whole path is long, past the classic 260-character limit of Windows.
    while (deep.size() < 280)
        deep += QStringLiteral("/folder_%1").arg(deep.size());
    QVERIFY(QDir().mkpath(deep));
    const QString deepFile = deep + QStringLiteral("/long_name.txt");
    {
        // The inner scope closes the file before it is added.
        QFile file(deepFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    f.form.AddCopyFiles({deepFile});
    QCOMPARE(list->topLevelItemCount(), 4);
    QVERIFY(!list->topLevelItem(3)->icon(0).isNull());
}

void TestSourceList::fileDialog()
{
    FormFixture f;
    TestDir dir;
    const QString target = dir.file(QStringLiteral("target.txt"), "t");
    const QString link = dir.symlink(QStringLiteral("link.txt"), target);
    // The link comes with its own target to show that the row keeps the link's path: if links were
    // resolved, both paths would be the same and the second a duplicate.
    f.messages.fileAnswers.enqueue({link, target});
    f.ui->BtnAddCopyFiles->click();
    QCOMPARE(f.messages.entries.at(0).kind, ScriptedMessages::Kind::OpenFiles);
    QCOMPARE(f.messages.entries.at(0).caption, QStringLiteral("コピー元ファイルの追加-Fanfile"));
    QCOMPARE(f.messages.entries.at(0).owner, &f.form);
    QCOMPARE(f.sourceRows(), (QStringList{link, target}));

    // The one queued answer was used by the first click, so this dialog returns no files.
    f.ui->BtnAddCopyFiles->click(); // cancelled: nothing changes
    QCOMPARE(f.sourceRows().size(), 2);
    // The dialogs are recorded in entries, yet plainTexts leaves them out, so an empty list here
    // means that no message box was shown.
    QCOMPARE(f.messages.plainTexts(), QStringList());
}

void TestSourceList::folderDialog_data()
{
    QTest::addColumn<bool>("withRoot");
    QTest::newRow("folders") << false;
    QTest::newRow("a drive root among them") << true;
}

void TestSourceList::folderDialog()
{
    QFETCH(bool, withRoot);
    FormFixture f;
    TestDir dir;
    const QString a = dir.folder(QStringLiteral("a"));
    const QString b = dir.folder(QStringLiteral("b"));
    // The root stands between two good folders, so the test can tell whether those before or after
    // it get in.
    f.messages.fileAnswers.enqueue(withRoot ? QStringList{a, QStringLiteral("/"), b}
                                            : QStringList{a, b});
    f.ui->BtnAddCopyFoldas->click();
    QCOMPARE(f.messages.entries.at(0).caption, QStringLiteral("コピー元フォルダの追加-Fanfile"));
    if (withRoot) {
        // One root refuses the whole choice: a single message and no rows, not even for the folder
        // ahead of it. Drops differ, as there a root becomes a row.
        QCOMPARE(f.messages.plainTexts(),
                 QStringList{QStringLiteral("ドライブは追加できません。")});
        QVERIFY(f.sourceRows().isEmpty());
    } else {
        QCOMPARE(f.sourceRows(), (QStringList{a, b}));
    }
}

void TestSourceList::drops_data()
{
    // The Qt flags travel as int, so no metatype has to be declared for them; the test casts them
    // back.
    QTest::addColumn<int>("actions");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("answer");
    QTest::newRow("copy offered") << int(Qt::CopyAction | Qt::MoveAction) << int(Qt::NoModifier)
                                  << int(Qt::CopyAction);
    // Shift usually asks for a move. The answer must still be copy, because a source told that its
    // data was moved may delete the originals.
    QTest::newRow("shift held") << int(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction)
                                << int(Qt::ShiftModifier) << int(Qt::CopyAction);
    // With no copy on offer, a link is accepted since it leaves the originals alone too; a move
    // alone is refused.
    QTest::newRow("link only") << int(Qt::LinkAction) << int(Qt::NoModifier) << int(Qt::LinkAction);
    QTest::newRow("move only is refused")
        << int(Qt::MoveAction) << int(Qt::NoModifier) << int(Qt::IgnoreAction);
}

void TestSourceList::drops()
{
    QFETCH(int, actions);
    QFETCH(int, modifiers);
    QFETCH(int, answer);
    FormFixture f;
    TestDir dir;
    const QString file = dir.file(QStringLiteral("ファイル.txt"), "x");
    const QString folder = dir.folder(QStringLiteral("Folder"));
    // Four paths lead to three rows and one message: the second copy of the file is the duplicate.
    const QStringList dropped{folder, file, file, QStringLiteral("/")};
    const Qt::DropAction result =
        dropFiles(f.ui->ListViewCopyFiles->viewport(), dropped, Qt::DropActions(actions),
                  Qt::KeyboardModifiers(modifiers));
    QCOMPARE(int(result), answer);
    if (answer == Qt::IgnoreAction) {
        // Rows can arrive after the drop has returned, so an empty list proves something only once
        // the event loop has had time to run.
        QTest::qWait(20);
        QVERIFY(f.sourceRows().isEmpty());
        return;
    }
    // Every path in order; a drive root is a folder row; the same path twice
    // gives the duplicate message.
    QTRY_COMPARE(f.sourceRows(),
                 (QStringList{folder, file, QDir::toNativeSeparators(QStringLiteral("/"))}));
    QCOMPARE(f.messages.plainTexts(),
             QStringList{QLatin1Char('"') + file + QStringLiteral("\"は既に登録されています。")});
    // The originals stay where they are.
    QVERIFY(QFileInfo::exists(file));
}

// A list destroyed while bound sends its viewport events on the way: the
// target takes them without asking the list, half destroyed by then, for
// its viewport. Bound to another list afterwards, it takes drops there.
void TestSourceList::dropTargetOutlivesItsList()
{
    // Declared before the second list, the target is destroyed after it. That list therefore also
    // dies while bound, at the end of the test.
    TFileDropTarget target;
    QStringList got;
    connect(&target, &TFileDropTarget::dropped, this,
            [&got](const QStringList &paths) { got = paths; });
    auto *first = new QTreeWidget;
    target.bind(first);
    // The list is shown so that deleting it has a visible widget to take down, which sends events
    // such as hide. It is deleted without being unbound first.
    first->show();
    delete first;

    QTreeWidget second;
    target.bind(&second);
    TestDir dir;
    const QString file = dir.file(QStringLiteral("a.txt"), "a");
    QCOMPARE(dropFiles(second.viewport(), {file}, Qt::CopyAction), Qt::CopyAction);
    QTRY_COMPARE(got, QStringList{file});
}

void TestSourceList::addClearsSelection()
{
    FormFixture f;
    TestDir dir;
    // A destination comes first because without one the commands read "---" whatever is selected,
    // and the changes below would not show.
    f.form.AddPasteFoldas({dir.folder(QStringLiteral("dest"))});
    f.form.AddCopyFiles({dir.file(QStringLiteral("1"), "1"), dir.file(QStringLiteral("2"), "2")});
    f.ui->CheckBoxCopySelectedFiles->click();
    // The box restricts the commands to selected files. With nothing selected the first two are
    // off; selecting one row turns them on.
    QCOMPARE(f.commands(), QStringLiteral("--S"));
    f.ui->ListViewCopyFiles->topLevelItem(1)->setSelected(true);
    QCOMPARE(f.commands(), QStringLiteral("CMS"));
    // The new row clears the selection, so the commands must fall back as well, not just the
    // highlighting.
    f.form.AddCopyFiles({dir.file(QStringLiteral("3"), "3")});
    QVERIFY(f.ui->ListViewCopyFiles->selectedItems().isEmpty());
    QCOMPARE(f.commands(), QStringLiteral("--S"));
}

void TestSourceList::listButtons()
{
    FormFixture f;
    TestDir dir;
    QStringList files;
    for (int i = 0; i < 4; ++i)
        files.append(dir.file(QString::number(i), "x"));
    f.form.AddCopyFiles(files);
    f.form.AddPasteFoldas({dir.folder(QStringLiteral("d1")), dir.folder(QStringLiteral("d2"))});
    auto *list = f.ui->ListViewCopyFiles;

    // Removing with nothing selected: a message, nothing changes.
    f.ui->BtnClear_CopyFiles->click();
    f.ui->BtnClear_PasteFoldas->click();
    QCOMPARE(f.messages.plainTexts(),
             (QStringList{QStringLiteral("登録削除するファイル/フォルダを選択してください。"),
                          QStringLiteral("登録削除するフォルダを選択してください。")}));
    QCOMPARE(f.sourceRows().size(), 4);

    f.ui->BtnAllSelect_CopyFiles->click();
    QCOMPARE(list->selectedItems().size(), 4);
    QVERIFY(f.ui->ListBoxPasteFoldas->selectedItems().isEmpty()); // the other list untouched
    f.ui->BtnClearSelection_CopyFiles->click();
    QVERIFY(list->selectedItems().isEmpty());

    // Removing rows 1 and 3 keeps the others with their icons.
    const QIcon kept = list->topLevelItem(2)->icon(0);
    list->topLevelItem(1)->setSelected(true);
    // The two rows are not adjacent: once row 1 is gone, old row 3 is row 2, so a removal by fixed
    // numbers in rising order would miss it.
    list->topLevelItem(3)->setSelected(true);
    f.ui->BtnClear_CopyFiles->click();
    QCOMPARE(f.sourceRows(), (QStringList{files.at(0), files.at(2)}));
    QCOMPARE(list->topLevelItem(1)->icon(0).cacheKey(), kept.cacheKey());
    // Two rows now face four entries, so a row number no longer serves as a cache index: the row
    // now at 1 was added third.
    QCOMPARE(f.form.fileIcons().size(), 4); // the cache keeps its entries
    QCOMPARE(f.commands(), QStringLiteral("CMS"));

    f.ui->BtnAllSelect_PasteFoldas->click();
    QCOMPARE(f.ui->ListBoxPasteFoldas->selectedItems().size(), 2);
    f.ui->BtnClearSelection_PasteFoldas->click();
    QVERIFY(f.ui->ListBoxPasteFoldas->selectedItems().isEmpty());
    f.ui->ListBoxPasteFoldas->item(0)->setSelected(true);
    f.ui->BtnClear_PasteFoldas->click();
    QCOMPARE(f.destinationRows(), QStringList{dir(QStringLiteral("d2"))});

    // Removing everything from the destinations leaves the sources alone.
    f.ui->BtnAllClear_PasteFoldas->click();
    QVERIFY(f.destinationRows().isEmpty());
    QCOMPARE(f.sourceRows().size(), 2);
    QCOMPARE(f.commands(), QStringLiteral("---"));

    // Unlike removing selected rows, clearing the whole list empties the icon cache too.
    f.ui->BtnAllClear_CopyFiles->click();
    QVERIFY(f.sourceRows().isEmpty());
    QVERIFY(f.form.fileIcons().isEmpty());
    QCOMPARE(f.commands(), QStringLiteral("---"));
}

void TestSourceList::unreadablePaths()
{
    FormFixture f;
    TestDir dir;
    const QString good = dir.file(QStringLiteral("good.txt"), "g");
    // A single name of 300 characters is more than common file systems allow (about 255), so this
    // path cannot exist, unlike the long path of short names in rowContent.
    const QString tooLong = dir(QString(300, QLatin1Char('x')));
    QStringList paths{tooLong, good};
#ifndef Q_OS_WIN // a shell link is a file there
    paths.prepend(dir.symlink(QStringLiteral("dangling"), dir(QStringLiteral("nowhere"))));
#endif
    QString locked;
    // File modes do not bind an account such as root, which would still reach the file, so this
    // case is added only where they do.
    if (modesDenyAccess()) {
        dir.file(QStringLiteral("locked/inner.txt"), "i");
        locked = dir(QStringLiteral("locked/inner.txt"));
        // Read without execute lets the owner list the folder but not enter it, so the file inside
        // exists and still cannot be examined.
        QFile::setPermissions(dir(QStringLiteral("locked")), QFileDevice::ReadOwner);
        // The bad paths go in front, so good.txt is reached only if the add carries on after each
        // failure.
        paths.prepend(locked);
    }
    f.form.AddCopyFiles(paths);
    QCOMPARE(f.sourceRows(), QStringList{good});
    // Every path but good.txt gives one message: with all the cases present, four paths make three
    // messages.
    QCOMPARE(f.messages.plainTexts().size(), paths.size() - 1);
    for (const QString &text : f.messages.plainTexts())
        QVERIFY(text.endsWith(QStringLiteral("は存在しません。")));
    QVERIFY(f.ui->ListViewCopyFiles->updatesEnabled());
    // Without the execute right the owner could not remove the inner file either, so the rights
    // return before the folder object goes out of scope.
    if (!locked.isEmpty())
        QFile::setPermissions(dir(QStringLiteral("locked")), QFileDevice::ReadOwner |
                                                                 QFileDevice::WriteOwner |
                                                                 QFileDevice::ExeOwner);
}

// A second add or a removal handled while an add lets events run (in a turn
// of the add, or while one of its messages is open): the duplicate test
// answers for the rows as they are. Paths are relative to a fixture holding
// a, b, c and x; "gone" does not exist.
void TestSourceList::rowsChangedDuringAnAdd_data()
{
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<bool>("inABox"); // else in the turn after the first new row
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("messages");
    // After a is listed, the inner add puts in c. The outer add goes on with b, then finds c
    // listed: rows a, c, b and one message.
    QTest::newRow("second add in a turn")
        << QStringList() << strings({"a", "b", "c"}) << false << str("add c")
        << strings({"a", "c", "b"}) << strings({"c は既に"});
    // With x listed, a makes two rows and x is then removed. When the outer add reaches x it is
    // new again and goes in last, without a message.
    QTest::newRow("removal in a turn") << strings({"x"}) << strings({"a", "x"}) << false
                                       << str("remove x") << strings({"a", "x"}) << QStringList();
    // The box for gone is open when c is added from inside, so the outer add meets c as a
    // duplicate once the box closes.
    QTest::newRow("second add while a box is open")
        << QStringList() << strings({"gone", "c"}) << true << str("add c") << strings({"c"})
        << strings({"gone は存在", "c は既に"});
    QTest::newRow("removal while a box is open")
        << strings({"x"}) << strings({"gone", "x"}) << true << str("remove x") << strings({"x"})
        << strings({"gone は存在"});
}

void TestSourceList::rowsChangedDuringAnAdd()
{
    QFETCH(QStringList, listed);
    QFETCH(QStringList, added);
    QFETCH(bool, inABox);
    QFETCH(QString, action);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, messages);
    FormFixture f;
    TestDir dir;
    for (const char *name : {"a", "b", "c", "x"})
        dir.file(str(name), "f");
    const auto full = [&](const QStringList &names) {
        QStringList paths;
        for (const QString &name : names)
            paths.append(dir(name));
        return paths;
    };
    // The starting rows go in before the hooks below exist, so nothing interrupts this add.
    f.form.AddCopyFiles(full(listed));
    QTreeWidget *list = f.ui->ListViewCopyFiles;
    bool done = false;
    const auto act = [&] {
        if (done)
            return;
        // Set before acting, because the action can itself let events run or open a message and so
        // come back here; a second run would add or remove again.
        done = true;
        if (action == str("add c")) {
            f.form.AddCopyFiles({dir(str("c"))});
        } else {
            // The row is looked up by path at this moment, since its number depends on how far the
            // add has come.
            list->topLevelItem(f.sourceRows().indexOf(dir(str("x"))))->setSelected(true);
            f.ui->BtnClear_CopyFiles->click();
        }
    };
    // The condition below matches one exact row count, so a turn has to come right after the first
    // new row. An interval of 0 leaves no time to wait out between turns.
    f.form.events().setInterval(0);
    AtTurn at(
        f.form.events(), [&] { return !inABox && list->topLevelItemCount() == listed.size() + 1; },
        act);
    // Later boxes call this as well, such as the duplicate message for c; the done flag makes
    // those calls do nothing.
    if (inABox)
        f.messages.onShow = [&](const ScriptedMessages::Entry &) { act(); };
    f.form.AddCopyFiles(full(added));
    // Proves that the interruption took place; otherwise the checks below would say nothing about
    // changes during an add.
    QVERIFY(done);
    QCOMPARE(f.sourceRows(), full(rows));
    QStringList expected;
    for (const QString &m : messages) {
        expected.append(
            QLatin1Char('"') + dir(m.section(QLatin1Char(' '), 0, 0)) + QLatin1Char('"') +
            (m.endsWith(str("既に")) ? str("は既に登録されています。") : str("は存在しません。")));
    }
    QCOMPARE(f.messages.plainTexts(), expected);
}

// Because the Q_OBJECT class is defined in a .cpp, its moc output has to be included here, after
// the class.
FANFILE_TEST_MAIN(TestSourceList)
#include "tst_sourcelist.moc"
