/*
 * Builds the main window and wires it up. The constructor loads the designed controls, buildAreas
 * hands groups of them to one object per area, bindHandlers connects their signals to the window's
 * handlers, and FormCreate sets the starting state. The order is fixed: the bindings need the
 * areas, and FormCreate comes last so that the selection it makes in the operation list already
 * reaches the handlers. Most signals pass through m_handlers, which runs the handler. A saved
 * operation goes from the execute tab through callbacks into the settings tab and is run by the
 * same handlers as a click there.
 */
#include "app/TFanfileMainForm.h"

#include "app/AppIcons.h"
#include "app/DataFolder.h"
#include "ui/DesignProperties.h"
#include "ui/Messages.h"
#include "app/ScreenPlacement.h"
#include "app/SystemFont.h"
#include "autocopy/AutoCopyPanel.h"
#include "controls/TFileDropTarget.h"
#include "copy/CopyRunner.h"
#include "editor/OverwriteChoice.h"
#include "editor/SettingsTab.h"
#include "editor/CommandButtons.h"
#include "editor/DestinationListPanel.h"
#include "editor/SourceListPanel.h"
#include "operations/ExecuteTab.h"
#include "operations/SaveLoadPanel.h"
#include "platform/FileSystem.h"
#include "platform/PlatformError.h"
#include "platform/SpecialFolders.h"
#include "shell/SendToPanel.h"
#include "ui_TFanfileMainForm.h"

#include <QScopeGuard>
#include <QCheckBox>
#include <QMouseEvent>
#include <QShortcut>
#include <QTimer>
#include <QCoreApplication>
#include <QPushButton>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>

// The in-class initialisers of m_handlers and m_context use m_messages. Members are initialised in
// declaration order, so m_messages must stay declared above both.
TFanfileMainForm::TFanfileMainForm(Messages &messages, QWidget *parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::TFanfileMainForm>()), m_messages(messages)
{
    ui->setupUi(this);
    applyDesignProperties(this);

    // Fixed frame: minimise, no maximise, not resizable; client area 618 x 651.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    ui->PageControl1->setFixedSize(618, 651);
    // The window takes the size its layout asks for, which follows from the fixed page control
    // plus the menu bar, and the user cannot drag it to another size.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    // At its designed place, unless that runs off the screen.
    new ScreenPlacement(this, QPoint(180, 197));

    // The pictures of the tabs and the large buttons.
    const QList<QIcon> ImageList2 = {AppIcons::settingsTab(), AppIcons::executeTab()};
    // Icons go by tab position: index 0 must stay the settings page and index 1 the execute page
    // if the pages are ever reordered.
    ui->PageControl1->setTabIcon(0, ImageList2.at(0));
    ui->PageControl1->setTabIcon(1, ImageList2.at(1));
    ui->BtnLoadConfig->setIcon(AppIcons::loadConfig());
    ui->BtnLoadDoCopyConfig->setIcon(AppIcons::loadConfig());
    ui->BtnSaveConfig->setIcon(AppIcons::saveConfig());
    ui->BtnCopy->setIcon(AppIcons::copyRun());
    ui->BtnDoCopy->setIcon(AppIcons::copyRun());
    ui->BtnMove->setIcon(AppIcons::moveRun());
    ui->BtnDoMove->setIcon(AppIcons::moveRun());
    // With a buddy, a mnemonic in the label's text moves the focus to the name field.
    ui->LESendToNameLabel->setBuddy(ui->LESendToName);
    // Enter presses the focused button, as Space does.
    for (QPushButton *button : findChildren<QPushButton *>())
        button->setAutoDefault(true);

    // Invisible components.
    DropFileTargetToCopyFiles = new TFileDropTarget(this);
    // setupUi names the designed controls; these two objects are made here, so they get their
    // names by hand.
    DropFileTargetToCopyFiles->setObjectName(QStringLiteral("DropFileTargetToCopyFiles"));
    DropFileTargetToPasteFoldas = new TFileDropTarget(this);
    DropFileTargetToPasteFoldas->setObjectName(QStringLiteral("DropFileTargetToPasteFoldas"));

    // bindHandlers calls m_autoCopy->timer() and reads m_sources while connecting, so the areas
    // must exist before it runs.
    buildAreas();
    bindHandlers();
    FormCreate();
}

// The body runs while everything still exists. After it the members go, among them ui,
// m_overwrite, m_settings and m_handlers, and only then does the base class delete the areas as
// child objects. An area's destructor must therefore not use those members.
TFanfileMainForm::~TFanfileMainForm()
{
    FormDestroy();
}

// Later areas take references to earlier ones, so the order of creation is part of the design: the
// settings tab needs the lists, the overwrite choice and the command buttons, the runner needs the
// settings tab, and the save and load panel needs the execute tab.
void TFanfileMainForm::buildAreas()
{
    // The data folder under Documents; a failure is silent.
    DataFolda = fanfileDataFolder();

    // The controls are passed by position. Swapping two of the same class, such as the radio
    // buttons, would still compile.
    m_sources = new SourceListPanel({ui->ListViewCopyFiles, ui->CheckBoxCopySelectedFiles,
                                     ui->RadioGroupCopyFilesItem_0, ui->RadioGroupCopyFilesItem_1,
                                     ui->LblFileSizeMsg, ui->LblGettingFileSize,
                                     ui->BtnCancelGettingFileSize, ui->LblTotalSize},
                                    m_context, this);
    m_destinations = new DestinationListPanel(
        {ui->ListBoxPasteFoldas, ui->CheckBoxPasteSelectedFoldas, ui->CheckBoxShowExplorer},
        m_context, this);
    m_commands = new CommandButtons(ui->BtnCopy, ui->BtnMove, ui->BtnSaveConfig, *m_sources,
                                    *m_destinations, this);
    m_overwrite = std::make_unique<OverwriteChoice>(std::array<QRadioButton *, 3>{
        ui->RadioGroupOverWrite_0, ui->RadioGroupOverWrite_1, ui->RadioGroupOverWrite_2});
    m_settings =
        std::make_unique<SettingsTab>(*m_sources, *m_destinations, *m_overwrite, *m_commands);
    m_runner = new CopyRunner(m_context, *m_settings, this);

    ExecuteTabLinks links;
    // LoadConfig uses m_saveLoad, which is created only after the execute tab because it takes
    // that tab by reference. The lambda captures the window and reads the pointer when called,
    // which breaks the circle; it must not be called before buildAreas has finished.
    links.load = [this](const QString &path) { LoadConfig(path); };
    links.showSettings = [this] { ui->PageControl1->setCurrentWidget(ui->TabSheetSetting); };
    links.canRun = [this] { return m_commands->canRun(); };
    // A run from the execute tab takes the path of a click on the settings tab, with that tab's
    // button as sender. For move = true, BtnMoveClick gets BtnMove, so the move also holds back
    // the auto-copy passes.
    links.run = [this](bool move, const QString &path) {
        // The report and the log name the operation that ran.
        m_runner->setOperationFile(path);
        // Clears the path however the run ends, an exception included, so that a later run started
        // from the settings tab does not carry this operation's file.
        const auto settingsTabAgain = qScopeGuard([this] { m_runner->setOperationFile({}); });
        if (move)
            BtnMoveClick(ui->BtnMove);
        else
            BtnCopyClick(ui->BtnCopy);
    };
    m_executeTab =
        new ExecuteTab({ui->ListViewDoCopy, ui->BtnDoCopy, ui->BtnDoMove, ui->BtnLoadDoCopyConfig,
                        ui->BtnDeleteConfig, ui->BtnDeleteConfigWithFile, ui->BtnDeleteAllConfig,
                        ui->BtnDeleteAllConfigWithFile, ui->CheckBoxNoMessage},
                       std::move(links), m_context, this);
    m_saveLoad = new SaveLoadPanel(*m_settings, *m_executeTab, DataFolda, m_context, this);
    // The panel asks for the selected operation and for a run in progress through callbacks, so it
    // gets the state at the moment of asking.
    m_autoCopy = new AutoCopyPanel(
        {ui->CheckBoxAutoCopy, ui->LblAutoCopyResult}, m_context,
        [this](QString *name, QString *path) {
            return m_executeTab->selectedOperation(name, path);
        },
        [this] { return m_runner->isRunning(); }, this);
    // The execute tab is built before the panel and is handed no link to it; these signals tell
    // the panel of a new selection or a saved operation.
    connect(m_executeTab, &ExecuteTab::operationSelected, m_autoCopy,
            &AutoCopyPanel::operationSelected);
    connect(m_executeTab, &ExecuteTab::selectedOperationSaved, m_autoCopy,
            &AutoCopyPanel::operationSaved);
    m_sendTo = new SendToPanel(
        ui->LESendToName, [this] { return m_destinations->selected(); }, m_context, this);
}

// bind passes the connected object to the handler as Sender. Handlers shared by several buttons
// rely on it to tell which list or which variant is meant.
void TFanfileMainForm::bindHandlers()
{
    bind(ui->BtnAddCopyFiles, &QPushButton::clicked, &TFanfileMainForm::BtnAddCopyFilesClick);
    bind(ui->BtnAddCopyFoldas, &QPushButton::clicked, &TFanfileMainForm::BtnAddCopyFoldasClick);
    // clicked comes from the user's click and not from setChecked, so a change made by the program
    // does not run this handler.
    bind(ui->CheckBoxCopySelectedFiles, &QCheckBox::clicked,
         &TFanfileMainForm::CheckBoxCopySelectedFilesClick);
    for (QPushButton *b : {ui->BtnAllSelect_CopyFiles, ui->BtnAllSelect_PasteFoldas})
        bind(b, &QPushButton::clicked, &TFanfileMainForm::BtnAllSelect_CopyFilesClick);
    for (QPushButton *b : {ui->BtnClearSelection_CopyFiles, ui->BtnClearSelection_PasteFoldas})
        bind(b, &QPushButton::clicked, &TFanfileMainForm::BtnClearSelection_CopyFilesClick);
    for (QPushButton *b : {ui->BtnClear_CopyFiles, ui->BtnClear_PasteFoldas})
        bind(b, &QPushButton::clicked, &TFanfileMainForm::BtnClear_CopyFilesClick);
    for (QPushButton *b : {ui->BtnAllClear_CopyFiles, ui->BtnAllClear_PasteFoldas})
        bind(b, &QPushButton::clicked, &TFanfileMainForm::BtnAllClear_CopyFilesClick);
    bind(ui->BtnAddPasteFoldas, &QPushButton::clicked, &TFanfileMainForm::BtnAddPasteFoldasClick);
    // Both boxes lead to the same call on the destination list; the handler does not look at which
    // one was clicked.
    for (QCheckBox *b : {ui->CheckBoxPasteSelectedFoldas, ui->CheckBoxShowExplorer})
        bind(b, &QCheckBox::clicked, &TFanfileMainForm::CheckBoxPasteSelectedFoldasClick);
    bind(ui->BtnCopy, &QPushButton::clicked, &TFanfileMainForm::BtnCopyClick);
    bind(ui->BtnMove, &QPushButton::clicked, &TFanfileMainForm::BtnMoveClick);
    bind(ui->BtnAddToSendTo, &QPushButton::clicked, &TFanfileMainForm::BtnAddToSendToClick);
    bind(ui->BtnDeleteFromSendTo, &QPushButton::clicked,
         &TFanfileMainForm::BtnDeleteFromSendToClick);
    bind(ui->MenuHelp, &QAction::triggered, &TFanfileMainForm::MenuHelpClick);
    bind(ui->MenuVersion, &QAction::triggered, &TFanfileMainForm::MenuVersionClick);
    // triggered is not emitted by setChecked, so restoring the menu in FormCreate does not write
    // the options back to the file.
    for (QAction *option : {ui->MenuVerify, ui->MenuWriteChecksums})
        bind(option, &QAction::triggered, &TFanfileMainForm::MenuOptionsClick);

    // The lists: each row whose selected state changes reaches the
    // selection handler; drops; the size view's radio group reports a
    // change of its item, whoever makes it.
    m_handlers.bind(ui->ListViewCopyFiles->selectionModel(), &QItemSelectionModel::selectionChanged,
                    this, [this](const QItemSelection &selected, const QItemSelection &deselected) {
                        m_sources->rowSelectionChanged(selected, deselected);
                    });
    m_handlers.bind(DropFileTargetToCopyFiles, &TFileDropTarget::dropped, this,
                    [this](const QStringList &paths) { DropFileTargetToCopyFilesDrop(paths); });
    m_handlers.bind(DropFileTargetToPasteFoldas, &TFileDropTarget::dropped, this,
                    [this](const QStringList &paths) { DropFileTargetToPasteFoldasDrop(paths); });
    bind(ui->ListBoxPasteFoldas, &QListWidget::itemSelectionChanged,
         &TFanfileMainForm::ListBoxPasteFoldasClick);
    for (QRadioButton *item : {ui->RadioGroupCopyFilesItem_0, ui->RadioGroupCopyFilesItem_1}) {
        // A switch makes both buttons report: going from item 0 to item 1 gives toggled(true) for
        // item 1 and toggled(false) for item 0. Only the button turned on is passed on, so the
        // handler runs once per switch.
        m_handlers.bind(item, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                RadioGroupCopyFilesItemClick(ui->RadioGroupCopyFilesItem);
        });
    }
    bind(ui->BtnCancelGettingFileSize, &QPushButton::clicked,
         &TFanfileMainForm::BtnCancelGettingFileSizeClick);
    // Delete in a list does what the list's "登録削除" button does.
    const auto deleteKey = [this](QAbstractItemView *list, QPushButton *button) {
        auto *key = new QShortcut(QKeySequence(Qt::Key_Delete), list);
        // The key works only while its own list has the focus. With the default window-wide
        // context the two Delete shortcuts would be ambiguous and neither would fire activated.
        key->setContext(Qt::WidgetShortcut);
        // The button goes along as sender because listOf picks the list by button.
        m_handlers.bind(key, &QShortcut::activated, this,
                        [this, button] { BtnClear_CopyFilesClick(button); });
    };
    deleteKey(ui->ListViewCopyFiles, ui->BtnClear_CopyFiles);
    deleteKey(ui->ListBoxPasteFoldas, ui->BtnClear_PasteFoldas);
    // A scroll area receives its mouse events on the viewport, so a filter on the list itself
    // would not see the presses.
    ui->ListBoxPasteFoldas->viewport()->installEventFilter(this);

    // The execute tab.
    bind(ui->BtnSaveConfig, &QPushButton::clicked, &TFanfileMainForm::BtnSaveConfigClick);
    bind(ui->BtnLoadConfig, &QPushButton::clicked, &TFanfileMainForm::BtnLoadConfigClick);
    for (QPushButton *b : {ui->BtnDoCopy, ui->BtnDoMove})
        bind(b, &QPushButton::clicked, &TFanfileMainForm::BtnDoCopyClick);
    bind(ui->BtnLoadDoCopyConfig, &QPushButton::clicked,
         &TFanfileMainForm::BtnLoadDoCopyConfigClick);
    // The element type is written out so that the two pointers may differ in class; a bare brace
    // list needs both to be of one type.
    for (QPushButton *b :
         std::initializer_list<QPushButton *>{ui->BtnDeleteConfig, ui->BtnDeleteConfigWithFile})
        bind(b, &QPushButton::clicked, &TFanfileMainForm::BtnDeleteConfigClick);
    for (QPushButton *b : std::initializer_list<QPushButton *>{ui->BtnDeleteAllConfig,
                                                               ui->BtnDeleteAllConfigWithFile})
        bind(b, &QPushButton::clicked, &TFanfileMainForm::BtnDeleteAllConfigClick);
    m_handlers.bind(
        ui->ListViewDoCopy->selectionModel(), &QItemSelectionModel::selectionChanged, this,
        [this](const QItemSelection &selected, const QItemSelection &deselected) {
            // The selection lists an index for each column, so only column 0 counts, giving one
            // call per row. Deselected rows are reported first: moving from row 2 to row 4 reports
            // row 2 as false, then row 4 as true.
            for (const QModelIndex &index : deselected.indexes())
                if (index.column() == 0)
                    ListViewDoCopySelectItem(ui->ListViewDoCopy->topLevelItem(index.row()), false);
            for (const QModelIndex &index : selected.indexes())
                if (index.column() == 0)
                    ListViewDoCopySelectItem(ui->ListViewDoCopy->topLevelItem(index.row()), true);
        });

    // The auto-copy watch, whenever its box changes state, by the user or
    // by the program.
    bind(ui->CheckBoxAutoCopy, &QCheckBox::toggled, &TFanfileMainForm::CheckBoxAutoCopyClick);
    bind(m_autoCopy->timer(), &QTimer::timeout, &TFanfileMainForm::Timer1Timer);
}

// The press is handled here before the list itself sees it, so the handler finds the selection as
// it was. The event is then passed on, and the list still selects as usual.
bool TFanfileMainForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->ListBoxPasteFoldas->viewport() &&
        event->type() == QEvent::MouseButtonPress) {
        const auto *press = static_cast<QMouseEvent *>(event);
        const QPoint at = press->position().toPoint();
        // This call does not come through bind, so it enters the handler guard itself.
        m_handlers.run([&] {
            ListBoxPasteFoldasMouseDown(press->button(), press->modifiers(), at.x(), at.y());
        });
    }
    return QMainWindow::eventFilter(watched, event);
}

void TFanfileMainForm::FormCreate()
{
    // 1. The data folder under Documents; a failure is silent.
    if (!DataFolda.isEmpty() && !platform::directoryExists(DataFolda))
        platform::forceDirectories(DataFolda);

    // 2. The run and load buttons wait for their lists.
    for (QWidget *button :
         {static_cast<QWidget *>(ui->BtnCopy), static_cast<QWidget *>(ui->BtnMove),
          static_cast<QWidget *>(ui->BtnSaveConfig), static_cast<QWidget *>(ui->BtnDoCopy),
          static_cast<QWidget *>(ui->BtnDoMove), static_cast<QWidget *>(ui->BtnLoadDoCopyConfig)})
        button->setEnabled(false);

    // 3. Drops on the two lists.
    DropFileTargetToCopyFiles->bind(ui->ListViewCopyFiles);
    DropFileTargetToPasteFoldas->bind(ui->ListBoxPasteFoldas);

    // 4. The settings tab in front.
    ui->PageControl1->setCurrentWidget(ui->TabSheetSetting);

    // 5. The general caption of the auto-copy box.
    m_autoCopy->showGeneralCaption();

    // 6 to 8. The system's face everywhere; the tabs read it vertically.
    SystemFontName = desktopFontFace();
    // Needs SystemFontName, set just above, because replaceFace is given that name.
    ChangeFont(this);
    // The destination list draws its rows in its own design font.
    m_destinations->setFallbackFamily(SystemFontName);
    // A leading @ names the vertical variant of a face on Windows: "Sans" becomes "@Sans". It is
    // read after ChangeFont so that it follows the system face.
    ui->PageControl1->setProperty("verticalFontFace",
                                  QString(QStringLiteral("@") + ui->PageControl1->font().family()));

    // The Options menu as the last start left it.
    const QString config = DataFolda + platform::pathSeparator() + QStringLiteral("Config.ini");
    const RunOptions options = RunOptions::read(config);
    ui->MenuVerify->setChecked(options.verify);
    ui->MenuWriteChecksums->setChecked(options.checksums);
    // Passed on by hand, since setting the check marks above does not run MenuOptionsClick.
    m_runner->setOptions(options);

    // 9 and 10. The saved operations; the first one selected, its tab in front.
    if (m_executeTab->loadList(config))
        ui->PageControl1->setCurrentWidget(ui->TabSheetDoCopy);

    // The keyboard starts on the list of the tab in front.
    if (ui->PageControl1->currentWidget() == ui->TabSheetDoCopy)
        ui->ListViewDoCopy->setFocus();
    else
        ui->ListViewCopyFiles->setFocus();
}

namespace {

// Changes a copy of the widget's own font, so the other attributes stay. setFamilies replaces the
// whole list, leaving no earlier family as a fallback.
void replaceFace(QWidget *w, const QString &face)
{
    QFont f = w->font();
    f.setFamilies({face});
    w->setFont(f);
}

} // namespace

// Walks the tree level by level. Setting the face on the parent alone would not do, because a
// child with a family of its own does not inherit it.
void TFanfileMainForm::ChangeFont(QWidget *Ctrl)
{
    if (!Ctrl)
        return;
    replaceFace(Ctrl, SystemFontName);
    const QList<QWidget *> children = Ctrl->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *child : children) {
        // A child that is a window of its own, such as a dialog, is left out together with
        // everything in it.
        if (child->isWindow())
            continue;
        if (!child->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).isEmpty()) {
            // Let pending paints run before descending into a container.
            m_events.pumpNow();
            // The recursive call sets the container's own face first, then those of its children;
            // a widget without children gets its face directly below.
            ChangeFont(child);
        } else {
            replaceFace(child, SystemFontName);
        }
    }
}

void TFanfileMainForm::FormDestroy()
{
    m_sources->dropIcons();
}
