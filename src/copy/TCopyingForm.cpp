#include "copy/TCopyingForm.h"

#include "app/DesignProperties.h"
#include "app/TFanfileMainForm.h"
#include "ui_TCopyingForm.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

TCopyingForm::TCopyingForm(TFanfileMainForm &mainForm)
    : QWidget(&mainForm), ui(std::make_unique<Ui::TCopyingForm>()), m_mainForm(mainForm)
{
    ui->setupUi(this);
    applyDesignProperties(this);
    // A window of its own beside the main window: fixed frame, system menu
    // and minimise only.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(364, 246);
    connect(ui->BtnCancelCopy, &QPushButton::clicked, this, [this] {
        TFanfileMainForm::runHandler(m_mainForm.messages(),
                                     [this] { BtnCancelCopyClick(ui->BtnCancelCopy); });
    });
    FormCreate();
}

TCopyingForm::~TCopyingForm() = default;

void TCopyingForm::FormCreate()
{
    m_mainForm.ChangeFont(this);
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

bool TCopyingForm::FormCloseQuery()
{
    QCoreApplication::processEvents();
    // During a run the main window is hidden and the run closes this window
    // itself once the main window is back.
    return m_mainForm.isVisible();
}

void TCopyingForm::closeEvent(QCloseEvent *event)
{
    if (FormCloseQuery())
        event->accept();
    else
        event->ignore();
}

void TCopyingForm::BtnCancelCopyClick(QObject *)
{
    if (m_mainForm.StopCopy)
        return;
    m_mainForm.StopCopy = true;
    ui->BtnCancelCopy->setEnabled(false);
    ui->LblCopying->setText(QStringLiteral("キャンセル処理中..."));
}
