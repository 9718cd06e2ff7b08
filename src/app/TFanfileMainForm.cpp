#include "app/TFanfileMainForm.h"

#include "app/AppIcons.h"
#include "app/DesignProperties.h"
#include "app/Messages.h"
#include "app/ScreenPlacement.h"
#include "app/SystemFont.h"
#include "controls/TFileDropTarget.h"
#include "editor/PasteFoldaDelegate.h"
#include "platform/FileSystem.h"
#include "platform/PlatformError.h"
#include "platform/SpecialFolders.h"
#include "ui_TFanfileMainForm.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>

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
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    // At its designed place, unless that runs off the screen.
    new ScreenPlacement(this, QPoint(180, 197));

    // The pictures of the tabs and the large buttons.
    ImageList2 = {AppIcons::settingsTab(), AppIcons::executeTab()};
    ui->PageControl1->setTabIcon(0, ImageList2.at(0));
    ui->PageControl1->setTabIcon(1, ImageList2.at(1));
    ui->BtnLoadConfig->setIcon(AppIcons::loadConfig());
    ui->BtnLoadDoCopyConfig->setIcon(AppIcons::loadConfig());
    ui->BtnSaveConfig->setIcon(AppIcons::saveConfig());
    ui->BtnCopy->setIcon(AppIcons::copyRun());
    ui->BtnDoCopy->setIcon(AppIcons::copyRun());
    ui->BtnMove->setIcon(AppIcons::moveRun());
    ui->BtnDoMove->setIcon(AppIcons::moveRun());
    ui->LESendToNameLabel->setBuddy(ui->LESendToName);
    // Enter presses the focused button, as Space does.
    for (QPushButton *button : findChildren<QPushButton *>())
        button->setAutoDefault(true);

    // Invisible components.
    DropFileTargetToCopyFiles = new TFileDropTarget(this);
    DropFileTargetToCopyFiles->setObjectName(QStringLiteral("DropFileTargetToCopyFiles"));
    DropFileTargetToPasteFoldas = new TFileDropTarget(this);
    DropFileTargetToPasteFoldas->setObjectName(QStringLiteral("DropFileTargetToPasteFoldas"));
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);

    bindHandlers();
    FormCreate();
}

TFanfileMainForm::~TFanfileMainForm()
{
    FormDestroy();
}

void TFanfileMainForm::bindHandlers()
{
    bind(ui->BtnAddCopyFiles, &QPushButton::clicked, &TFanfileMainForm::BtnAddCopyFilesClick);
    bind(ui->BtnAddCopyFoldas, &QPushButton::clicked, &TFanfileMainForm::BtnAddCopyFoldasClick);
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
    for (QCheckBox *b : {ui->CheckBoxPasteSelectedFoldas, ui->CheckBoxShowExplorer})
        bind(b, &QCheckBox::clicked, &TFanfileMainForm::CheckBoxPasteSelectedFoldasClick);
    bind(ui->BtnCopy, &QPushButton::clicked, &TFanfileMainForm::BtnCopyClick);
    bind(ui->BtnMove, &QPushButton::clicked, &TFanfileMainForm::BtnMoveClick);
    bind(ui->BtnAddToSendTo, &QPushButton::clicked, &TFanfileMainForm::BtnAddToSendToClick);
    bind(ui->BtnDeleteFromSendTo, &QPushButton::clicked,
         &TFanfileMainForm::BtnDeleteFromSendToClick);
    bind(ui->MenuHelp, &QAction::triggered, &TFanfileMainForm::MenuHelpClick);
    bind(ui->MenuVersion, &QAction::triggered, &TFanfileMainForm::MenuVersionClick);
    bindEditorHandlers();
    bindOperationHandlers();
    bindAutoCopyHandlers();
}

void TFanfileMainForm::FormCreate()
{
    // 1. The data folder under Documents; a failure is silent.
    const QString documents = platform::documentsFolder();
    if (!documents.isEmpty()) {
        const QChar sep = platform::pathSeparator();
        DataFolda =
            documents + sep + QStringLiteral("Quillmere") + sep + QStringLiteral("FanfileData");
        if (!platform::directoryExists(DataFolda))
            platform::forceDirectories(DataFolda);
    }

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
    ui->CheckBoxAutoCopy->setText(
        QStringLiteral("選択したコピー操作のコピー元ファイルが本ソフト起動中に変更されたら、自動的"
                       "にコピーする。") +
        QLatin1Char('\n') +
        QStringLiteral("(選択したコピー操作のコピー元ファイル数合計が100個以下の場合)"));

    // 6 to 8. The system's face everywhere; the tabs read it vertically.
    SystemFontName = desktopFontFace();
    ChangeFont(this);
    // The destination list draws its rows in its own design font.
    if (auto *rows = qobject_cast<PasteFoldaDelegate *>(ui->ListBoxPasteFoldas->itemDelegate()))
        rows->setFallbackFamily(SystemFontName);
    ui->PageControl1->setProperty("verticalFontFace",
                                  QString(QStringLiteral("@") + ui->PageControl1->font().family()));

    // 9 and 10. The saved operations; the first one selected, its tab in front.
    LoadOperationList();

    // The keyboard starts on the list of the tab in front.
    if (ui->PageControl1->currentWidget() == ui->TabSheetDoCopy)
        ui->ListViewDoCopy->setFocus();
    else
        ui->ListViewCopyFiles->setFocus();
}

namespace {

void replaceFace(QWidget *w, const QString &face)
{
    QFont f = w->font();
    f.setFamilies({face});
    w->setFont(f);
}

} // namespace

void TFanfileMainForm::ChangeFont(QWidget *Ctrl)
{
    if (!Ctrl)
        return;
    replaceFace(Ctrl, SystemFontName);
    const QList<QWidget *> children = Ctrl->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *child : children) {
        if (child->isWindow())
            continue;
        if (!child->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).isEmpty()) {
            // Let pending paints run before descending into a container.
            m_events.pumpNow();
            ChangeFont(child);
        } else {
            replaceFace(child, SystemFontName);
        }
    }
}

void TFanfileMainForm::FormDestroy()
{
    FileIcons.clear();
    FileIconsCount = 0;
}
