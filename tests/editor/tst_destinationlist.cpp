/*
 * Tests the list of destination folders: which paths it accepts, what it reports about the others,
 * and how it looks and reacts to the mouse. Folders reach the list through AddPasteFoldas, the
 * picker or a drop, and the tests compare the resulting rows and the message texts in order. A
 * refused path does not stop the ones after it. The last test changes the list from within an open
 * message, which the scripted boxes make possible through a callback.
 */
#include "editor/PasteFoldaDelegate.h"
#include "support/Drops.h"
#include "support/FormFixture.h"
#include "support/Privileges.h"
#include "support/TestDir.h"
#include "support/Strings.h"
#include "support/TestMain.h"

#include <QListWidget>
#include <QScrollBar>

class TestDestinationList : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void addRules_data();
    void addRules();
    void picker();
    void drop();
    void pressBelowLastEntry();
    void rowLook();
    void entriesChangedWhileABoxIsOpen_data();
    void entriesChangedWhileABoxIsOpen();
};

// Paths relative to a fixture holding Work/, work/, file.txt and a link to Work.
void TestDestinationList::addRules_data()
{
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QStringList>("rows");
    // Shorthand: a relative path, a space and the start of the message, which addRules() expands
    // to the full text.
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("same path twice")
        << strings({"Work", "Work"}) << strings({"Work"}) << strings({"Work は既に"});
    // Paths are compared as exact text, so these three make three entries.
    QTest::newRow("letter case and trailing separator differ")
        << strings({"Work", "work", "Work/"}) << strings({"Work", "work", "Work/"})
        << QStringList();
    QTest::newRow("a file is no folder") << strings({"file.txt", "Work"}) << strings({"Work"})
                                         << strings({"file.txt というフォルダ"});
    QTest::newRow("missing") << strings({"gone"}) << QStringList()
                             << strings({"gone というフォルダ"});
    // The entry keeps the link's own path and is not replaced by the folder it leads to.
    QTest::newRow("link to a folder") << strings({"link"}) << strings({"link"}) << QStringList();
    // Work is both listed and deleted at the second add. The missing folder is what gets reported,
    // and the old entry stays.
    QTest::newRow("existence before duplicates")
        << strings({"Work", "Work*"}) << strings({"Work"}) << strings({"Work というフォルダ"});
}

void TestDestinationList::addRules()
{
    QFETCH(QStringList, paths);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, messages);
#ifdef Q_OS_WIN
    if (paths.contains(QStringLiteral("link")))
        QSKIP(FANFILE_NEEDS_SYMLINKS);
#endif
    FormFixture f;
    TestDir dir;
    dir.folder(QStringLiteral("Work"));
    dir.folder(QStringLiteral("work"));
    dir.file(QStringLiteral("file.txt"), "f");
    dir.symlink(QStringLiteral("link"), dir(QStringLiteral("Work")));
    for (QString p : paths) {
        // "*": the folder is deleted before it is added again.
        if (p.endsWith(QLatin1Char('*'))) {
            p.chop(1);
            QDir(dir(p)).removeRecursively();
        }
        // One call for each path, so a duplicate is tested against entries left by earlier calls.
        f.form.AddPasteFoldas({dir(p)});
    }
    QStringList expectedRows;
    for (const QString &r : rows)
        expectedRows.append(dir(r));
    QCOMPARE(f.destinationRows(), expectedRows);
    QStringList expected;
    for (const QString &m : messages) {
        // "Work は既に" splits at the first space into Work, made absolute here, and an ending that
        // selects the "already registered" text. Names in the table therefore cannot contain
        // spaces.
        const QString path = dir(m.section(QLatin1Char(' '), 0, 0));
        expected.append(QLatin1Char('"') + path + QLatin1Char('"') +
                        (m.endsWith(QStringLiteral("既に"))
                             ? QStringLiteral("は既に登録されています。")
                             : QStringLiteral("というフォルダは存在しません。")));
    }
    QCOMPARE(f.messages.plainTexts(), expected);
}

void TestDestinationList::picker()
{
    FormFixture f;
    TestDir dir;
    const QString a = dir.folder(QStringLiteral("a")), b = dir.folder(QStringLiteral("b")),
                  c = dir.folder(QStringLiteral("c"));
    f.form.AddPasteFoldas({b});
    // b is already listed: it is reported once, c after it is still added, and the rows end as b,
    // a, c.
    f.messages.fileAnswers.enqueue({a, b, c});
    f.ui->BtnAddPasteFoldas->click();
    QCOMPARE(f.messages.entries.at(0).kind, ScriptedMessages::Kind::PickFolders);
    QCOMPARE(f.messages.entries.at(0).caption, QStringLiteral("コピー先フォルダの追加-Fanfile"));
    QCOMPARE(f.destinationRows(), (QStringList{b, a, c}));
    QCOMPARE(f.messages.plainTexts(),
             QStringList{QLatin1Char('"') + b + QStringLiteral("\"は既に登録されています。")});
    f.ui->BtnAddPasteFoldas->click(); // cancelled
    // No further answer was queued, so the second click changes nothing.
    QCOMPARE(f.destinationRows().size(), 3);
}

void TestDestinationList::drop()
{
    FormFixture f;
    TestDir dir;
    const QString one = dir.folder(QStringLiteral("一")), two = dir.folder(QStringLiteral("二"));
    const QString file = dir.file(QStringLiteral("file.txt"), "f");
    // Shift asks for a move and the drag offers one, yet the drop must answer with copy: a source
    // told "move" might delete the dropped folders.
    QCOMPARE(dropFiles(f.ui->ListBoxPasteFoldas->viewport(), {one, file, two},
                       Qt::CopyAction | Qt::MoveAction, Qt::ShiftModifier),
             Qt::CopyAction);
    // Waits for the rows, so they may be added after the drop has already returned.
    QTRY_COMPARE(f.destinationRows(), (QStringList{one, two}));
    QCOMPARE(
        f.messages.plainTexts(),
        QStringList{QLatin1Char('"') + file + QStringLiteral("\"というフォルダは存在しません。")});
    // A drive root is a destination like any folder.
    QCOMPARE(dropFiles(f.ui->ListBoxPasteFoldas->viewport(), {QStringLiteral("/")}, Qt::CopyAction),
             Qt::CopyAction);
    QTRY_COMPARE(f.destinationRows().size(), 3);
}

void TestDestinationList::pressBelowLastEntry()
{
    FormFixture f;
    TestDir dir;
    f.form.AddCopyFiles({dir.file(QStringLiteral("s"), "s")});
    f.form.AddPasteFoldas({dir.folder(QStringLiteral("a")), dir.folder(QStringLiteral("b"))});
    f.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.form));
    auto *list = f.ui->ListBoxPasteFoldas;
    // With this box checked, Copy and Move depend on the selection, which makes them a visible
    // sign of it.
    f.ui->CheckBoxPasteSelectedFoldas->click();
    QCOMPARE(f.commands(), QStringLiteral("--S"));

    // A click on an entry selects it; Copy and Move follow.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(1)).center());
    QCOMPARE(list->selectedItems().size(), 1);
    QCOMPARE(f.commands(), QStringLiteral("CMS"));

    // A press below the last entry clears the whole selection.
    list->item(0)->setSelected(true);
    // Rows are 20 pixels high, as rowLook() checks, so two of them end at y = 40 and y = 100 is
    // empty space. Right button and Ctrl show that neither keeps the selection.
    QTest::mousePress(list->viewport(), Qt::RightButton, Qt::ControlModifier, QPoint(20, 100));
    QVERIFY(list->selectedItems().isEmpty());
    QCOMPARE(f.commands(), QStringLiteral("--S"));
}

void TestDestinationList::rowLook()
{
    FormFixture f;
    TestDir dir;
    f.form.AddPasteFoldas({dir.folder(QStringLiteral("a")), dir.folder(QStringLiteral("b"))});
    auto *list = f.ui->ListBoxPasteFoldas;
    f.form.show();
    // Being exposed is not enough here: the list has the focus only in an active window.
    QVERIFY(QTest::qWaitForWindowActive(&f.form));
    // The selection in the full highlight while the list has the focus.
    list->setFocus();
    QCOMPARE(list->visualItemRect(list->item(0)).height(), 20);
    QCOMPARE(list->visualItemRect(list->item(1)).top(), 20);
    // Scroll range plus visible width is the width of the content: 1000 pixels, however wide the
    // window is.
    QCOMPARE(list->horizontalScrollBar()->maximum() + list->viewport()->width(), 1000);
    list->item(1)->setSelected(true);
    const QImage image = list->viewport()->grab().toImage();
    // y = 10 lies in the middle of the first row, y = 30 in the middle of the second, selected
    // one.
    QCOMPARE(image.pixelColor(300, 10), QColor(0, 255, 0)); // lime row
    QCOMPARE(image.pixelColor(300, 30), QApplication::palette().color(QPalette::Highlight));
    // The rows keep the list's design font (with a Japanese face where the
    // design face is missing); the list itself follows the window's face.
    const QFont rows = static_cast<PasteFoldaDelegate *>(list->itemDelegate())->rowFont();
    QCOMPARE(rows.families(), (QStringList{QStringLiteral("Tahoma"), f.form.systemFontName()}));
    QCOMPARE(rows.pixelSize(), 12);
    QCOMPARE(list->font().family(), f.form.systemFontName());
}

// A drop or a removal handled while a message of an add is open: the
// duplicate test answers for the entries as they are.
void TestDestinationList::entriesChangedWhileABoxIsOpen_data()
{
    QTest::addColumn<bool>("listed"); // Work is an entry before the add
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("duplicate"); // the add reports Work as registered
    // Work is not listed when the outer add starts. The inner one registers it while the message
    // about "gone" is open, so the outer one must find a duplicate.
    QTest::newRow("second add") << false << str("add") << true;
    // The reverse: Work is listed at first but removed during the message, so the outer add must
    // take it without complaint.
    QTest::newRow("removal") << true << str("remove") << false;
}

void TestDestinationList::entriesChangedWhileABoxIsOpen()
{
    QFETCH(bool, listed);
    QFETCH(QString, action);
    QFETCH(bool, duplicate);
    FormFixture f;
    TestDir dir;
    const QString work = dir.folder(str("Work"));
    const QString gone = dir(str("gone"));
    if (listed)
        f.form.AddPasteFoldas({work});
    bool done = false;
    f.messages.onShow = [&](const ScriptedMessages::Entry &) {
        if (done)
            return;
        // Set before acting, because the outer add's duplicate message calls back here too;
        // another inner add would then bring up yet another message.
        done = true;
        if (action == str("add")) {
            f.form.AddPasteFoldas({work});
        } else {
            f.ui->ListBoxPasteFoldas->item(0)->setSelected(true);
            f.ui->BtnClear_PasteFoldas->click();
        }
    };
    // The missing folder has to come first: its message is the moment at which the list changes,
    // before Work is tested.
    f.form.AddPasteFoldas({gone, work});
    QVERIFY(done);
    // Both rows end with a single Work, added by the inner call in one and put back by the outer
    // call in the other.
    QCOMPARE(f.destinationRows(), QStringList{work});
    QStringList expected{QLatin1Char('"') + gone + str("\"というフォルダは存在しません。")};
    if (duplicate)
        expected.append(QLatin1Char('"') + work + str("\"は既に登録されています。"));
    QCOMPARE(f.messages.plainTexts(), expected);
}

FANFILE_TEST_MAIN(TestDestinationList)
#include "tst_destinationlist.moc"
