/*
 * Holds the main window to its design and to its behaviour at start. One table describes the
 * controls; layout_data hands it to layout row by row, while the other window tests state their
 * expectations in place. The forms report to a ScriptedMessages that records what would be shown,
 * so an empty record is how a silent start is proved. Widgets are reached by object name or
 * through TFanfileMainFormControls, which is built from a finished form. Tests that look into the
 * data folder create a TestHome before the form, because constructing the form already touches
 * that folder.
 */
#include "ui/HandlerGuard.h"
#include "app/TFanfileMainForm.h"
#include "controls/TFileDropTarget.h"
#include "forms/TFanfileMainFormControls.h"
#include "platform/PlatformError.h"
#include "support/FormFixture.h"
#include "support/ScriptedMessages.h"
#include "support/Strings.h"
#include "support/TestDir.h"
#include "support/TestMain.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QTimer>
#include <QTreeWidget>

namespace {

// One row of the design table, read by layout(). The fields after the name are what the control of
// that object name must show in a freshly built form.
struct Control {
    const char *name;
    // Relative to the control's parent, as QWidget::geometry() is. A negative width means only the
    // position is fixed, and a negative x means nothing about the place is checked.
    QRect geometry;
    // nullptr leaves the caption unchecked, while "" demands an empty one, as for
    // LblAutoCopyResult.
    const char *caption; // text, title or nullptr
    int px;              // font height in pixels
    bool bold;
};

// The controls of both tabs as the window is designed.
const Control Layout[] = {
    {"Label2",
     {8, 8, 264, 41},
     "エクスプローラからドラッグ&ドロップすればファイル・フォルダを同時に追加できます。",
     12,
     false},
    {"BevelLabel1", {8, 50, -1, -1}, "コピー元ファイル/フォルダ", 19, true},
    {"BevelLabel2", {8, 367, -1, -1}, "コピー先フォルダ", 19, true},
    {"ListViewCopyFiles", {8, 79, 570, 193}, nullptr, 12, false},
    {"CheckBoxCopySelectedFiles",
     {8, 275, 373, 17},
     "選択したファイル/フォルダだけをコピー/移動する",
     13,
     true},
    {"LblTotalSize", {537, 278, 28, 14}, "合計:", 12, false},
    {"RadioGroupOverWrite",
     {8, 301, 382, 55},
     "コピー/移動先に同名ファイルがあった場合",
     12,
     false},
    {"RadioGroupOverWrite_0", {-1, -1, -1, -1}, "上書きするか確認する", 12, false},
    {"RadioGroupOverWrite_1", {-1, -1, -1, -1}, "確認せずに上書きする", 12, false},
    {"RadioGroupOverWrite_2", {-1, -1, -1, -1}, "確認せずに連番を付けてコピーする", 12, false},
    {"RadioGroupCopyFilesItem", {396, 298, 183, 43}, "表示する項目", 12, false},
    {"RadioGroupCopyFilesItem_0", {-1, -1, -1, -1}, "更新日時", 12, false},
    {"RadioGroupCopyFilesItem_1", {-1, -1, -1, -1}, "ファイルサイズ", 12, false},
    {"LblGettingFileSize", {400, 347, -1, -1}, "取得中...", 19, true},
    {"LblFileSizeMsg",
     {395, 347, 180, 53},
     "大きなサイズのフォルダを登録するとファイルサイズの表示に時間がかかります。",
     11,
     false},
    {"BtnCancelGettingFileSize", {493, 347, 75, 25}, "キャンセル", 12, false},
    {"ListBoxPasteFoldas", {8, 396, 385, 145}, nullptr, 12, false},
    {"CheckBoxPasteSelectedFoldas",
     {8, 547, 356, 17},
     "選択したフォルダだけにコピー/移動する",
     13,
     true},
    {"CheckBoxShowExplorer",
     {8, 570, 356, 17},
     "コピー/移動実行後にエクスプローラを開く",
     13,
     true},
    {"BtnAddCopyFiles", {278, 17, 83, 25}, "ファイル追加", 12, false},
    {"BtnAllSelect_CopyFiles", {367, 17, 75, 25}, "すべて選択", 12, false},
    {"BtnClear_CopyFiles", {448, 17, 75, 25}, "登録削除", 12, false},
    {"BtnAddCopyFoldas", {278, 48, 83, 25}, "フォルダ追加", 12, false},
    {"BtnClearSelection_CopyFiles", {367, 48, 75, 25}, "選択解除", 12, false},
    {"BtnAllClear_CopyFiles", {448, 48, 120, 25}, "すべて登録削除", 12, false},
    {"BtnAddPasteFoldas", {399, 406, 75, 25}, "追加", 12, false},
    {"BtnAllSelect_PasteFoldas", {399, 437, 75, 25}, "すべて選択", 12, false},
    {"BtnClearSelection_PasteFoldas", {480, 437, 75, 25}, "選択解除", 12, false},
    {"BtnClear_PasteFoldas", {399, 468, 75, 25}, "登録削除", 12, false},
    {"BtnAllClear_PasteFoldas", {480, 468, 94, 25}, "すべて登録削除", 12, false},
    {"BtnAddToSendTo", {399, 500, 175, 25}, "エクスプローラの[送る]に追加", 11, false},
    {"LESendToName", {442, 530, 132, 22}, "", 12, false},
    {"LESendToNameLabel", {399, 534, 40, 14}, "登録名:", 12, false},
    {"BtnDeleteFromSendTo", {399, 560, 175, 25}, "エクスプローラの[送る]から削除", 11, false},
    {"BtnLoadConfig", {8, 600, 135, 40}, "設定読み込み", 13, true},
    {"BtnSaveConfig", {149, 600, 135, 40}, "設定保存", 16, true},
    {"BtnCopy", {298, 600, 135, 40}, "コピー実行", 16, true},
    {"BtnMove", {439, 600, 135, 40}, "移動実行", 16, true},
    {"BtnDeleteConfig", {152, 3, 75, 34}, "登録削除", 12, false},
    {"BtnDeleteAllConfig", {233, 3, 104, 34}, "すべて登録削除", 12, false},
    {"BtnDeleteConfigWithFile", {343, 3, 106, 34}, "設定ファイルも削除して登録削除", 12, false},
    {"BtnDeleteAllConfigWithFile",
     {455, 3, 120, 34},
     "設定ファイルも削除してすべて登録削除",
     12,
     false},
    {"BevelLabel3", {3, 14, -1, -1}, "コピー操作一覧", 19, true},
    {"ListViewDoCopy", {3, 43, 575, 193}, nullptr, 12, false},
    {"CheckBoxAutoCopy", {3, 242, 255, 87}, nullptr, 13, false},
    {"BtnLoadDoCopyConfig", {264, 251, 135, 40}, "設定読み込み", 13, true},
    {"BtnDoCopy", {416, 250, 135, 40}, "コピー実行", 16, true},
    {"BtnDoMove", {416, 296, 135, 40}, "移動実行", 16, true},
    {"CheckBoxNoMessage", {416, 344, 278, 17}, "確認せずに実行する", 13, true},
    {"LblAutoCopyResult", {3, 368, 572, 81}, "", 13, false},
};

// Reads the caption by the widget's kind, since QWidget has no common text property. Check boxes
// and radio buttons are covered by QAbstractButton. A widget of none of these four kinds yields an
// empty string, so a table row with a caption for a new kind needs a branch here.
QString captionOf(QWidget *w)
{
    if (auto *b = qobject_cast<QAbstractButton *>(w))
        return b->text();
    if (auto *l = qobject_cast<QLabel *>(w))
        return l->text();
    if (auto *g = qobject_cast<QGroupBox *>(w))
        return g->title();
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return e->text();
    return {};
}

} // namespace

// Qt Test runs the private slots in the order of declaration and pairs layout_data() with layout()
// by name, so renaming one means renaming the other. Tests share no members: what a test needs, it
// builds on its own stack.
class TestMainWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void firstStart();
    void dataFolderFailureIsSilent();
    void layout_data();
    void layout();
    void listColumns();
    void tabOrder();
    void frameAndTabs();
    void fontRule();
    void handlerErrorsGoToErrorReport();
    void optionsRememberedOverStarts();
    void startedWithPaths();
};

// Starts the program with no earlier data and checks the state the user meets: the folder made,
// the lists empty, the buttons that need entries disabled and no message shown.
void TestMainWindow::firstStart()
{
    // Declared before the form so that it is in place when the constructor looks for the data
    // folder, and is destroyed only after the form.
    TestHome home;
    ScriptedMessages messages;
    TFanfileMainForm form(messages);
    TFanfileMainFormControls controls(&form);
    auto *ui = &controls;

    QVERIFY(QFileInfo(home.dataFolder()).isDir());
    QCOMPARE(form.dataFolda(), home.dataFolder());
    QCOMPARE(ui->PageControl1->currentWidget(), ui->TabSheetSetting);
    // The lists are empty, so there is nothing to copy, move, save or load from. The casts give
    // the braced list a single element type, which a range-for over it requires.
    for (QWidget *button :
         {static_cast<QWidget *>(ui->BtnCopy), static_cast<QWidget *>(ui->BtnMove),
          static_cast<QWidget *>(ui->BtnSaveConfig), static_cast<QWidget *>(ui->BtnDoCopy),
          static_cast<QWidget *>(ui->BtnDoMove), static_cast<QWidget *>(ui->BtnLoadDoCopyConfig)})
        QVERIFY2(!button->isEnabled(), qPrintable(button->objectName()));
    // Loading a settings file needs no entries, so this button is usable from the start.
    QVERIFY(ui->BtnLoadConfig->isEnabled());
    QVERIFY(!ui->CheckBoxAutoCopy->isEnabled());
    QVERIFY(!ui->CheckBoxAutoCopy->isChecked());
    QCOMPARE(ui->CheckBoxAutoCopy->text(),
             QStringLiteral("選択したコピー操作のコピー元ファイルが本ソフト起動中に変更されたら、自"
                            "動的にコピーする。\n"
                            "(選択したコピー操作のコピー元ファイル数合計が100個以下の場合)"));
    QVERIFY(ui->LblAutoCopyResult->text().isEmpty());
    QCOMPARE(ui->ListViewDoCopy->topLevelItemCount(), 0);
    QCOMPARE(ui->ListViewCopyFiles->topLevelItemCount(), 0);
    QCOMPARE(ui->ListBoxPasteFoldas->count(), 0);
    QVERIFY(ui->RadioGroupOverWrite_0->isChecked());
    QVERIFY(ui->RadioGroupCopyFilesItem_0->isChecked());
    // isHidden() and not !isVisible(): the form is never shown here, so isVisible() would be false
    // for its widgets whatever their own state. isHidden() tells whether the widget itself was
    // hidden.
    for (QWidget *hidden :
         {static_cast<QWidget *>(ui->LblTotalSize), static_cast<QWidget *>(ui->LblGettingFileSize),
          static_cast<QWidget *>(ui->BtnCancelGettingFileSize)})
        QVERIFY2(hidden->isHidden(), qPrintable(hidden->objectName()));
    QVERIFY(!ui->LblFileSizeMsg->isHidden());
    // The timer exists from the start but does not run yet. Its interval is in milliseconds, so
    // once started it fires every second.
    QVERIFY(!form.findChild<QTimer *>(QStringLiteral("Timer1"))->isActive());
    QCOMPARE(form.findChild<QTimer *>(QStringLiteral("Timer1"))->interval(), 1000);
    // Each drop target must be tied to its own list; exchanged targets would register dropped
    // sources as destinations.
    QCOMPARE(
        form.findChild<TFileDropTarget *>(QStringLiteral("DropFileTargetToCopyFiles"))->target(),
        ui->ListViewCopyFiles);
    QCOMPARE(
        form.findChild<TFileDropTarget *>(QStringLiteral("DropFileTargetToPasteFoldas"))->target(),
        ui->ListBoxPasteFoldas);
    QVERIFY(messages.entries.isEmpty());

    // A second start finds the folder in place and says nothing either.
    TFanfileMainForm again(messages);
    // The first form is still alive and both write to the same recorder, so this covers the two
    // starts together.
    QVERIFY(messages.entries.isEmpty());
}

// A start without a data folder must still give a usable window with the settings tab in front,
// and must not trouble the user with a message.
void TestMainWindow::dataFolderFailureIsSilent()
{
    TestHome home;
    TestDir dir;
    // Documents is a file, so the data folder cannot be made.
    QFile blocker(home.path() + QStringLiteral("/Documents"));
    // Opening for writing creates the file, and an empty one is enough to block a folder of that
    // name. This must happen before the form is constructed.
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ScriptedMessages messages;
    TFanfileMainForm form(messages);
    QVERIFY(!QFileInfo(home.dataFolder()).exists());
    QVERIFY(messages.entries.isEmpty());
    QCOMPARE(TFanfileMainFormControls(&form).PageControl1->currentWidget(),
             TFanfileMainFormControls(&form).TabSheetSetting);
}

void TestMainWindow::layout_data()
{
    QTest::addColumn<int>("index");
    // The row carries an index into the table, so an int column is enough, and the control's name
    // as row name shows in the output which control failed.
    for (int i = 0; i < int(std::size(Layout)); ++i)
        QTest::newRow(Layout[i].name) << i;
}

// Checks one control in a new form. At the end, the width a caption asks for may exceed the
// control's by up to 6 pixels: a button 75 wide passes with a hint of 81 and fails with 82.
// isVisibleTo() works without showing the form, but is false for controls on the tab page that is
// not in front, so those skip this last check. Labels, group boxes and word-wrapping buttons skip
// it too, as their size hint does not tell whether a wrapped text or a title fits.
void TestMainWindow::layout()
{
    QFETCH(int, index);
    const Control &c = Layout[index];
    ScriptedMessages messages;
    TFanfileMainForm form(messages);
    auto *w = form.findChild<QWidget *>(QLatin1String(c.name));
    // Stops here when no widget has the name, before the pointer is used below.
    QVERIFY(w);
    // Three cases: Label2 has width 264, so its whole rectangle must match; BevelLabel1 is {8, 50,
    // -1, -1}, so only the position (8, 50) counts; RadioGroupOverWrite_0 has x = -1 and is left
    // to its group's layout.
    if (c.geometry.width() >= 0)
        QCOMPARE(w->geometry(), c.geometry);
    else if (c.geometry.x() >= 0)
        QCOMPARE(w->pos(), c.geometry.topLeft()); // sized by its caption
    if (c.caption)
        QCOMPARE(captionOf(w), QString::fromUtf8(c.caption));
    // pixelSize() is -1 for a font set in points, so this also requires the size to have been
    // given in pixels.
    QCOMPARE(w->font().pixelSize(), c.px);
    QCOMPARE(w->font().bold(), c.bold);
    QCOMPARE(w->font().family(), form.systemFontName());
    // Every caption fits its control: nothing is clipped.
    if (c.caption && !QString::fromUtf8(c.caption).isEmpty() && w->isVisibleTo(&form) &&
        !qobject_cast<QGroupBox *>(w) && !w->inherits("TWordWrapButton") &&
        !qobject_cast<QLabel *>(w))
        QVERIFY2(w->sizeHint().width() <= w->width() + 6,
                 qPrintable(QStringLiteral("%1 wants %2")
                                .arg(QLatin1String(c.name))
                                .arg(w->sizeHint().width())));
}

// Checks captions, starting widths and the widest each column may be dragged, for the two lists
// that have columns.
void TestMainWindow::listColumns()
{
    ScriptedMessages messages;
    TFanfileMainForm form(messages);
    TFanfileMainFormControls controls(&form);
    auto *ui = &controls;
    // widths and limits run parallel to captions, one entry for each column, and are indexed
    // together below.
    const struct {
        QTreeWidget *list;
        QStringList captions;
        QList<int> widths;
        QList<int> limits;
    } lists[] = {
        {ui->ListViewCopyFiles,
         {QStringLiteral("パス"), QStringLiteral("更新日時")},
         {420, 150},
         {470, 200}},
        {ui->ListViewDoCopy,
         {QStringLiteral("名前"), QStringLiteral("ファイル名"), QStringLiteral("作成日時")},
         {150, 285, 140},
         {300, 500, 200}},
    };
    for (const auto &l : lists) {
        QCOMPARE(l.list->columnCount(), l.captions.size());
        for (int i = 0; i < l.captions.size(); ++i) {
            QCOMPARE(l.list->headerItem()->text(i), l.captions.at(i));
            QCOMPARE(l.list->columnWidth(i), l.widths.at(i));
            // Asks for far more than any limit, so the width that results is the limit itself: the
            // first column goes from 420 to 470, not to 2000. The starting width has to be read
            // before this. The next column must still have its own starting width after its
            // neighbour has grown.
            l.list->header()->resizeSection(i, 2000);
            QCOMPARE(l.list->columnWidth(i), l.limits.at(i));
        }
    }
    QCOMPARE(ui->ListViewCopyFiles->selectionMode(), QAbstractItemView::ExtendedSelection);
    QCOMPARE(ui->ListViewDoCopy->selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(ui->ListBoxPasteFoldas->selectionMode(), QAbstractItemView::ExtendedSelection);
}

// Follows the focus chain once around from the source list and compares the order of the names in
// it. The chain also contains disabled and hidden widgets, so BtnSaveConfig and
// BtnCancelGettingFileSize are met although neither can take the focus at first.
void TestMainWindow::tabOrder()
{
    ScriptedMessages messages;
    TFanfileMainForm form(messages);
    TFanfileMainFormControls controls(&form);
    auto *ui = &controls;
    const QStringList expected = {QStringLiteral("ListViewCopyFiles"),
                                  QStringLiteral("ListBoxPasteFoldas"),
                                  QStringLiteral("CheckBoxPasteSelectedFoldas"),
                                  QStringLiteral("CheckBoxCopySelectedFiles"),
                                  QStringLiteral("BtnSaveConfig"),
                                  QStringLiteral("BtnMove"),
                                  QStringLiteral("BtnLoadConfig"),
                                  QStringLiteral("BtnCopy"),
                                  QStringLiteral("BtnClearSelection_PasteFoldas"),
                                  QStringLiteral("BtnClearSelection_CopyFiles"),
                                  QStringLiteral("BtnClear_PasteFoldas"),
                                  QStringLiteral("BtnClear_CopyFiles"),
                                  QStringLiteral("BtnAllSelect_PasteFoldas"),
                                  QStringLiteral("BtnAllSelect_CopyFiles"),
                                  QStringLiteral("BtnAllClear_PasteFoldas"),
                                  QStringLiteral("BtnAllClear_CopyFiles"),
                                  QStringLiteral("BtnAddPasteFoldas"),
                                  QStringLiteral("BtnAddCopyFoldas"),
                                  QStringLiteral("BtnAddCopyFiles"),
                                  QStringLiteral("RadioGroupCopyFilesItem_0"),
                                  QStringLiteral("BtnCancelGettingFileSize"),
                                  QStringLiteral("BtnAddToSendTo"),
                                  QStringLiteral("BtnDeleteFromSendTo"),
                                  QStringLiteral("LESendToName"),
                                  QStringLiteral("CheckBoxShowExplorer"),
                                  QStringLiteral("RadioGroupOverWrite_0")};
    QStringList chain;
    QWidget *w = ui->ListViewCopyFiles;
    // The chain is a ring that ends where it began, so the body must run once before the end is
    // tested; a plain while would stop at once.
    do {
        // Widgets not listed, such as the inner parts of lists, are passed over, and a name counts
        // where it is first met. A listed control that is absent from the chain leaves the result
        // shorter and fails the comparison.
        if (expected.contains(w->objectName()) && !chain.contains(w->objectName()))
            chain.append(w->objectName());
        w = w->nextInFocusChain();
    } while (w != ui->ListViewCopyFiles);
    QCOMPARE(chain, expected);
}

// Checks what surrounds the controls: window frame, tabs at the right edge, menu bar and tool
// tips.
void TestMainWindow::frameAndTabs()
{
    ScriptedMessages messages;
    TFanfileMainForm form(messages);
    TFanfileMainFormControls controls(&form);
    auto *ui = &controls;
    form.show();
    // The central widget gets its final size from the window's layout when the window is shown, so
    // the sizes below are read only after that.
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.windowTitle(), QStringLiteral("Fanfile"));
    QCOMPARE(form.centralWidget(), ui->PageControl1);
    QCOMPARE(ui->PageControl1->size(), QSize(618, 651));
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    QCOMPARE(form.minimumSize(), form.maximumSize());
    QVERIFY(form.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!form.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));

    QCOMPARE(ui->PageControl1->tabPosition(), QTabWidget::East);
    QCOMPARE(ui->PageControl1->tabText(0), QStringLiteral("設定"));
    QCOMPARE(ui->PageControl1->tabText(1), QStringLiteral("実行"));
    // The tabs stand at the side, so a tab is narrow and tall: 25 wide and 70 high.
    QCOMPARE(ui->PageControl1->tabBar()->tabRect(0).size(), QSize(25, 70));
    QVERIFY(!ui->PageControl1->tabIcon(0).isNull());
    QVERIFY(!ui->PageControl1->tabIcon(1).isNull());

    // Entries are compared by position, so their order counts. The & in a text marks the letter
    // that opens the entry with Alt and is part of what text() returns.
    const QList<QAction *> menu = ui->MainMenu1->actions();
    QCOMPARE(menu.size(), 3);
    QCOMPARE(menu.at(0)->objectName(), QStringLiteral("MenuHelp"));
    QCOMPARE(menu.at(0)->text(), QStringLiteral("ヘルプ(&H)"));
    QCOMPARE(menu.at(1)->objectName(), QStringLiteral("MenuVersion"));
    QCOMPARE(menu.at(1)->text(), QStringLiteral("バージョン情報(&V)"));
    QCOMPARE(menu.at(2)->text(), QStringLiteral("オプション(&O)"));
    const QList<QAction *> options = ui->MenuOptions->actions();
    QCOMPARE(options.size(), 2);
    QCOMPARE(options.at(0), ui->MenuVerify);
    QCOMPARE(options.at(0)->text(), QStringLiteral("コピーの後に読み直して確かめる(&V)"));
    QCOMPARE(options.at(1), ui->MenuWriteChecksums);
    QCOMPARE(options.at(1)->text(), QStringLiteral("コピー先にチェックサム一覧を書く(&C)"));
    for (QAction *option : options) {
        QVERIFY(option->isCheckable());
        QVERIFY(!option->isChecked()); // off at first
    }

    QCOMPARE(ui->BtnCopy->toolTip(), QStringLiteral("現在の設定でファイルコピーを実行します。"));
    QCOMPARE(ui->BtnDoMove->toolTip(),
             QStringLiteral("選択されているコピー操作の設定でファイル移動を実行します。"));
}

// One face is used throughout the window while sizes, weights and special colours stay as
// designed. The last part applies the same rule to a foreign widget through ChangeFont().
void TestMainWindow::fontRule()
{
    ScriptedMessages messages;
    TFanfileMainForm form(messages);
    TFanfileMainFormControls controls(&form);
    auto *ui = &controls;
    const QString face = form.systemFontName();
    QVERIFY(!face.isEmpty());
    QVERIFY(face.size() <= 31);
    // The captions are Japanese, so a face without those characters would not do.
    QVERIFY(QFontDatabase::writingSystems(face).contains(QFontDatabase::Japanese));

    // Every control draws with the face, at the size and weight it was designed with.
    for (QWidget *w : form.findChildren<QWidget *>()) {
        // Menus and other windows inside the form may have a font of their own. findChildren()
        // returns a flat list of all descendants, so only the window itself is skipped here, not
        // the widgets in it.
        if (w->isWindow())
            continue;
        QVERIFY2(w->font().family() == face, qPrintable(w->objectName()));
    }
    QCOMPARE(form.font().pixelSize(), 11);
    QCOMPARE(ui->PageControl1->font().pixelSize(), 13);
    QVERIFY(ui->PageControl1->font().bold());
    // On Windows a leading @ names the variant of a face whose characters are turned for vertical
    // writing.
    QCOMPARE(ui->PageControl1->property("verticalFontFace").toString(), QStringLiteral("@") + face);

    // Colours of their own stay.
    const struct {
        QWidget *w;
        QPalette::ColorRole role;
        QColor colour;
    } own[] = {
        {ui->Label2, QPalette::WindowText, QColor(255, 0, 0)},
        {ui->LblFileSizeMsg, QPalette::WindowText, QColor(255, 0, 0)},
        {ui->LblAutoCopyResult, QPalette::WindowText, QColor(255, 0, 0)},
        {ui->LblAutoCopyResult, QPalette::Window, QColor(255, 251, 240)},
        {ui->BtnAddToSendTo, QPalette::ButtonText, QColor(255, 255, 0)},
        {ui->BtnDeleteFromSendTo, QPalette::ButtonText, QColor(255, 255, 0)},
        {ui->ListViewCopyFiles, QPalette::Base, QColor(128, 0, 128)},
        {ui->ListViewDoCopy, QPalette::Base, QColor(128, 0, 128)},
        {ui->ListBoxPasteFoldas, QPalette::Base, QColor(0, 255, 0)},
        {ui->BevelLabel1, QPalette::WindowText, QColor(255, 0, 255)},
        {ui->BevelLabel2, QPalette::WindowText, QColor(0, 255, 0)},
        {ui->BevelLabel3, QPalette::WindowText, QColor(255, 0, 255)},
        {ui->LblGettingFileSize, QPalette::WindowText, QColor(255, 0, 0)},
    };
    for (const auto &o : own)
        QVERIFY2(o.w->palette().color(o.role) == o.colour, qPrintable(o.w->objectName()));

    // The font rule on a window created later reaches its labels too.
    QWidget other;
    // Owned by `other`, which deletes it. It has to be a child before ChangeFont() runs in order
    // to be reached.
    auto *label = new QLabel(QStringLiteral("テスト"), &other);
    QFont f(QStringLiteral("Tahoma"));
    // A size that no control in the table has, so finding 37 afterwards shows that the size was
    // kept and not replaced by one from the form.
    f.setPixelSize(37);
    f.setBold(true);
    label->setFont(f);
    form.ChangeFont(&other);
    QCOMPARE(label->font().family(), face);
    QCOMPARE(label->font().pixelSize(), 37);
    QVERIFY(label->font().bold());
}

// run() returns true when the handler came to its end and false when an exception ended it, and
// lets neither of the two exceptions here escape. A PlatformError becomes an error report with its
// text, whereas Shown adds nothing.
void TestMainWindow::handlerErrorsGoToErrorReport()
{
    ScriptedMessages messages;
    HandlerGuard handlers(messages);
    bool after = false;
    QVERIFY(!handlers.run([&] {
        throw platform::PlatformError(QStringLiteral("/x: 許可がありません"));
        after = true;
    }));
    QVERIFY(!after);
    // An error the handler has shown itself still ends it, without a report.
    QVERIFY(!handlers.run([] { throw HandlerGuard::Shown(); }));
    QVERIFY(handlers.run([] {}));
    // Three runs leave one entry: the PlatformError's. The count is checked first because a failed
    // QCOMPARE returns, which keeps at(0) from reading an empty list.
    QCOMPARE(messages.entries.size(), 1);
    QCOMPARE(messages.entries.at(0).kind, ScriptedMessages::Kind::ErrorReport);
    QCOMPARE(messages.entries.at(0).caption, QStringLiteral("エラー"));
    QCOMPARE(messages.entries.at(0).text, QStringLiteral("/x: 許可がありません"));
}

// The Options menu's choices are written to Config.ini as they are made
// (section Options, "1"/"0"), every other line of the file kept as it was,
// and a later start shows them again.
void TestMainWindow::optionsRememberedOverStarts()
{
    TestHome home;
    // Opening a file does not create its folder, and no form has run yet to make it.
    QDir().mkpath(home.dataFolder());
    const QString config = home.dataFolder() + QStringLiteral("/Config.ini");
    // The spaces around the equals sign, the unknown section and the CRLF line ends would be lost
    // if the file were parsed and written out anew, so they show that the old lines are left
    // alone.
    const QByteArray before = "[DoCopy]\r\nCount=0\r\n[Other]\r\nkey = kept as it is\r\n";
    {
        // Opened without the Text flag, so the bytes reach the disk as given. The block closes the
        // file, and so flushes it, before the first form reads it.
        QFile file(config);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(before);
    }
    ScriptedMessages messages;
    {
        TFanfileMainForm form(messages);
        TFanfileMainFormControls ui(&form);
        QVERIFY(!ui.MenuVerify->isChecked());
        QVERIFY(!ui.MenuWriteChecksums->isChecked());
        // trigger() acts like a click on the entry: it flips the check mark and runs what is
        // connected to it.
        ui.MenuVerify->trigger();
    }
    QFile file(config);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray after = file.readAll();
    file.close();
    // The old content must come first, byte for byte, so the new section can only follow it.
    QVERIFY2(after.startsWith(before), after.constData());
    QVERIFY(after.contains("[Options]"));
    QVERIFY(after.contains("Verify=1"));
    // Only Verify was switched, yet Checksums is there as well: making one choice writes both.
    QVERIFY(after.contains("Checksums=0"));
    {
        TFanfileMainForm form(messages);
        TFanfileMainFormControls ui(&form);
        // Read back from the file by a new form. Switching both now turns Verify from 1 to 0 and
        // Checksums from 0 to 1.
        QVERIFY(ui.MenuVerify->isChecked());
        QVERIFY(!ui.MenuWriteChecksums->isChecked());
        ui.MenuVerify->trigger();
        ui.MenuWriteChecksums->trigger();
    }
    // Shows that an existing Options section is updated too, that a stored 0 counts as off, and
    // that the two choices are not mixed up.
    TFanfileMainForm third(messages);
    TFanfileMainFormControls ui(&third);
    QVERIFY(!ui.MenuVerify->isChecked());
    QVERIFY(ui.MenuWriteChecksums->isChecked());
    QVERIFY(messages.entries.isEmpty());
}

void TestMainWindow::startedWithPaths()
{
    // The paths the program was started with arrive as a drop: each once,
    // only what exists, with the drop's messages; the settings tab comes
    // to the front (a listed operation puts the execute tab there).
    TestDir dir;
    const QString file = dir.file(str("メモ.txt"), "m");
    const QString folder = dir.folder(str("束"));
    FormFixture f;
    // A start without a listed operation already has the settings tab in front. Going to the other
    // tab first makes the final index 0 prove that openPaths() switched back.
    f.ui->PageControl1->setCurrentIndex(1);
    // Traced in order: the file is added, the missing path gives the first message, the folder is
    // added, and the file's second mention gives the other message. One bad path does not stop
    // those after it.
    f.form.openPaths({file, dir(str("ない")), folder, file});
    QCOMPARE(f.sourceRows(), (QStringList{file, folder}));
    QCOMPARE(f.messages.plainTexts(),
             (QStringList{QLatin1Char('"') + dir(str("ない")) + str("\"は存在しません。"),
                          QLatin1Char('"') + file + str("\"は既に登録されています。")}));
    QCOMPARE(f.ui->PageControl1->currentIndex(), 0);
}

// The moc include that follows is needed because the Q_OBJECT class is defined in this source file
// and not in a header; without it the class's meta-object code would be missing at link time.
FANFILE_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
