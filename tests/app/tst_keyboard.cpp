#include "ui/GraphiteStyle.h"
#include "operations/OperationFile.h"
#include "platform/IniFile.h"
#include "support/FormFixture.h"
#include "support/Strings.h"
#include "support/TestDir.h"
#include "support/TestMain.h"

#include <QImage>
#include <QTabBar>

// The main window from the keyboard: where the focus starts, Enter on the
// focused button, Delete in the two lists, and a focus that can be seen.
class TestKeyboard : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void firstFocus_data();
    void firstFocus();
    void enterPressesFocusedButton_data();
    void enterPressesFocusedButton();
    void deleteInListIsItsRemoveButton_data();
    void deleteInListIsItsRemoveButton();
    void focusIsSeen_data();
    void focusIsSeen();
    void selectionShowsFocus_data();
    void selectionShowsFocus();
};

namespace {

// A saved operation at `path`, listed in the operation list of `dataFolder`.
void listOperation(const QString &dataFolder, const QString &path, TestDir &dir)
{
    Operation operation;
    operation.CopyFiles = {dir.file(QStringLiteral("src/一.txt"), "1")};
    operation.PasteFoldas = {dir.folder(QStringLiteral("dst"))};
    platform::IniFile ini(path);
    OperationFile::write(ini, operation);
    platform::IniFile list(dataFolder + QStringLiteral("/Config.ini"));
    list.writeInteger(QStringLiteral("DoCopy"), QStringLiteral("Count"), 1);
    list.writeString(QStringLiteral("DoCopy"), QStringLiteral("FileName0"), path);
}

bool showAndActivate(QWidget &window)
{
    window.show();
    return QTest::qWaitForWindowActive(&window);
}

// How many pixels of `w` have the focus frame's colour.
int focusPixels(QWidget *w)
{
    const QImage image = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb focus = GraphiteStyle::focusColour().rgb();
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) == focus;
    }
    return n;
}

} // namespace

void TestKeyboard::firstFocus_data()
{
    QTest::addColumn<bool>("operationSaved");
    QTest::addColumn<QString>("focused");
    QTest::newRow("settings tab in front") << false << QStringLiteral("ListViewCopyFiles");
    QTest::newRow("execute tab in front") << true << QStringLiteral("ListViewDoCopy");
}

void TestKeyboard::firstFocus()
{
    QFETCH(bool, operationSaved);
    QFETCH(QString, focused);
    TestDir dir;
    FormFixture f([&](const QString &data) {
        if (operationSaved)
            listOperation(data, dir(QStringLiteral("op.ini")), dir);
    });
    QVERIFY(showAndActivate(f.form));
    QVERIFY(QApplication::focusWidget());
    QCOMPARE(QApplication::focusWidget()->objectName(), focused);
}

void TestKeyboard::enterPressesFocusedButton_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Enter (keypad)") << int(Qt::Key_Enter);
}

void TestKeyboard::enterPressesFocusedButton()
{
    QFETCH(int, key);
    FormFixture f;
    TestDir dir;
    f.form.AddCopyFiles(
        {dir.file(QStringLiteral("src/一.txt"), "1"), dir.file(QStringLiteral("src/二.txt"), "2")});
    QVERIFY(showAndActivate(f.form));
    f.ui->BtnAllSelect_CopyFiles->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), f.ui->BtnAllSelect_CopyFiles);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    QCOMPARE(f.ui->ListViewCopyFiles->selectedItems().size(), 2);

    // On a button that asks, Enter shows the same message as a click.
    f.ui->BtnClear_PasteFoldas->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    QCOMPARE(f.messages.plainTexts(), strings({"登録削除するフォルダを選択してください。"}));
}

void TestKeyboard::deleteInListIsItsRemoveButton_data()
{
    QTest::addColumn<bool>("sources");
    QTest::addColumn<bool>("select");
    QTest::addColumn<bool>("sizes");
    QTest::newRow("source list, a row selected") << true << true << false;
    QTest::newRow("source list, size view") << true << true << true;
    QTest::newRow("source list, nothing selected") << true << false << false;
    QTest::newRow("destination list, an entry selected") << false << true << false;
    QTest::newRow("destination list, nothing selected") << false << false << false;
}

// Delete in a list leaves the lists, the messages, the size view and the
// Copy, Move and Save buttons as the list's "登録削除" button does.
void TestKeyboard::deleteInListIsItsRemoveButton()
{
    QFETCH(bool, sources);
    QFETCH(bool, select);
    QFETCH(bool, sizes);
    TestDir dir;
    const QStringList files = {dir.file(QStringLiteral("src/一.txt"), "1"),
                               dir.file(QStringLiteral("src/二.txt"), "22")};
    const QStringList folders = {dir.folder(QStringLiteral("dst/甲")),
                                 dir.folder(QStringLiteral("dst/乙"))};

    const auto outcome = [&](bool byKey) {
        FormFixture f;
        f.form.AddCopyFiles(files);
        f.form.AddPasteFoldas(folders);
        if (sizes)
            f.ui->RadioGroupCopyFilesItem_1->setChecked(true);
        if (!showAndActivate(f.form))
            return QStringList{QStringLiteral("not active")};
        QAbstractItemView *list = sources
                                      ? static_cast<QAbstractItemView *>(f.ui->ListViewCopyFiles)
                                      : static_cast<QAbstractItemView *>(f.ui->ListBoxPasteFoldas);
        if (select)
            list->selectionModel()->select(list->model()->index(1, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        f.messages.clear();
        if (byKey) {
            list->setFocus(Qt::TabFocusReason);
            QTest::keyClick(list, Qt::Key_Delete);
        } else {
            (sources ? f.ui->BtnClear_CopyFiles : f.ui->BtnClear_PasteFoldas)->click();
        }
        return QStringList() << f.sourceRows() << QStringLiteral("|") << f.destinationRows()
                             << QStringLiteral("|") << f.messages.plainTexts()
                             << QStringLiteral("|") << f.commands() << f.ui->LblTotalSize->text();
    };

    const QStringList byButton = outcome(false);
    QCOMPARE(outcome(true), byButton);
    // And the button did what it is for.
    const QStringList &kept = sources ? files : folders;
    QCOMPARE(byButton.contains(kept.at(1)), !select);
    QCOMPARE(byButton.contains(str(sources ? "登録削除するファイル/フォルダを選択してください。"
                                           : "登録削除するフォルダを選択してください。")),
             !select);
}

void TestKeyboard::focusIsSeen_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("executeTab");
    const auto row = [](const char *name, bool execute) {
        QTest::newRow(name) << QString::fromLatin1(name) << execute;
    };
    row("BtnAddCopyFiles", false);
    row("BtnLoadConfig", false);
    row("CheckBoxCopySelectedFiles", false);
    row("RadioGroupOverWrite_0", false);
    row("RadioGroupCopyFilesItem_0", false);
    row("ListViewCopyFiles", false);
    row("ListBoxPasteFoldas", false);
    row("LESendToName", false);
    row("tab bar", false);
    row("ListViewDoCopy", true);
    row("BtnDeleteConfigWithFile", true);
    row("CheckBoxNoMessage", true);
}

// Every kind of control that takes the focus shows it in the focus colour,
// and only while it has it; empty lists included.
void TestKeyboard::focusIsSeen()
{
    QFETCH(QString, name);
    QFETCH(bool, executeTab);
    FormFixture f;
    f.ui->PageControl1->setCurrentIndex(executeTab ? 1 : 0);
    QVERIFY(showAndActivate(f.form));
    QWidget *w = name == QLatin1String("tab bar") ? f.ui->PageControl1->tabBar()
                                                  : f.form.findChild<QWidget *>(name);
    QVERIFY(w);
    // The focus elsewhere first: the control shows none.
    f.ui->BtnSaveConfig->setEnabled(true);
    f.ui->BtnSaveConfig->setFocus(Qt::TabFocusReason);
    QCOMPARE(focusPixels(w), 0);

    w->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), w);
    // At least a frame of two pixels along most of a short side.
    const int least = 2 * qMin(qMin(w->width(), w->height()), 20);
    QVERIFY2(focusPixels(w) >= least, qPrintable(QString::number(focusPixels(w))));
}

void TestKeyboard::selectionShowsFocus_data()
{
    QTest::addColumn<bool>("sources");
    QTest::newRow("source list") << true;
    QTest::newRow("destination list") << false;
}

// A selected row looks different with and without the focus in its list.
void TestKeyboard::selectionShowsFocus()
{
    QFETCH(bool, sources);
    FormFixture f;
    TestDir dir;
    f.form.AddCopyFiles({dir.file(QStringLiteral("src/一.txt"), "1")});
    f.form.AddPasteFoldas({dir.folder(QStringLiteral("dst"))});
    QVERIFY(showAndActivate(f.form));
    QAbstractItemView *list = sources ? static_cast<QAbstractItemView *>(f.ui->ListViewCopyFiles)
                                      : static_cast<QAbstractItemView *>(f.ui->ListBoxPasteFoldas);
    list->selectionModel()->select(list->model()->index(0, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const QRect row = list->visualRect(list->model()->index(0, 0));
    // A point of the row right of its text (a path, as long as the system's
    // temporary folder makes it): near the row's visible right end.
    const int right = qMin(row.right(), list->viewport()->width()) - 5;
    const QPoint at = list->viewport()->mapTo(list, QPoint(right, row.center().y()));
    const auto colourAt = [&] { return list->grab().toImage().pixelColor(at); };

    f.ui->BtnAddPasteFoldas->setFocus(Qt::TabFocusReason);
    QCOMPARE(colourAt(), QApplication::palette().color(QPalette::Inactive, QPalette::Highlight));
    list->setFocus(Qt::TabFocusReason);
    QCOMPARE(colourAt(), QApplication::palette().color(QPalette::Active, QPalette::Highlight));
    QVERIFY(QApplication::palette().color(QPalette::Inactive, QPalette::Highlight) !=
            QApplication::palette().color(QPalette::Active, QPalette::Highlight));
}

FANFILE_TEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
