#include "copy/TCopyingForm.h"

#include "copy/ProgressTexts.h"
#include "ui/DesignProperties.h"
#include "ui/WindowContext.h"
#include "ui/EventPump.h"
#include "ui/HandlerGuard.h"
#include "ui_TCopyingForm.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QShortcut>

TCopyingForm::TCopyingForm(const WindowContext &context,
                           const std::function<void(QWidget *)> &changeFont)
    : QWidget(&context.window), ui(std::make_unique<Ui::TCopyingForm>()), m_owner(context.window),
      m_events(context.events)
{
    ui->setupUi(this);
    applyDesignProperties(this);
    // A window of its own beside the main window: fixed frame, system menu
    // and minimise only.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(364, 246);
    context.handlers.bind(ui->BtnCancelCopy, &QPushButton::clicked, this,
                          [this] { BtnCancelCopyClick(ui->BtnCancelCopy); });
    // Escape presses Cancel.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated,
            ui->BtnCancelCopy, &QPushButton::click);
    FormCreate(changeFont);
}

TCopyingForm::~TCopyingForm() = default;

void TCopyingForm::FormCreate(const std::function<void(QWidget *)> &changeFont)
{
    if (changeFont)
        changeFont(this);
    // Without a primary screen the window stays where it is.
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void TCopyingForm::startRun(const QString &caption, int maximum)
{
    m_cancelPending = false;
    ui->ProgressBar1->setMaximum(maximum);
    ui->ProgressBar1->setValue(0);
    ui->LblCopying->setText(caption);
    ui->BtnCancelCopy->setEnabled(true);
    setRunTexts({});
    setWritingTo({});
}

void TCopyingForm::setCaption(const QString &caption)
{
    // A Cancel already pressed keeps its caption.
    if (!m_cancelPending)
        ui->LblCopying->setText(caption);
}

void TCopyingForm::setFileName(const QString &name)
{
    // A long path has no blanks to wrap at: shortened in the middle, so that
    // its end, which tells the files apart, stays in sight; whole in the tooltip.
    QLabel *label = ui->LblFileName;
    const QString shown =
        label->fontMetrics().elidedText(name, Qt::ElideMiddle, label->contentsRect().width());
    label->setText(shown);
    label->setToolTip(shown == name ? QString() : name);
}

void TCopyingForm::setProgressText(const QString &text)
{
    ui->LblProgress->setText(text);
}

void TCopyingForm::setPosition(int position)
{
    // Files made while the run goes are copied beyond the count it began
    // with: the bar stays full rather than stopping where it last was.
    ui->ProgressBar1->setValue(qMin(position, ui->ProgressBar1->maximum()));
}

void TCopyingForm::setRunTexts(const RunProgressTexts &texts)
{
    ui->LblRunBytes->setText(texts.bytes);
    ui->LblRunSpeed->setText(texts.speed);
    ui->LblTimeLeft->setText(texts.timeLeft);
}

void TCopyingForm::setWritingTo(const QStringList &destinations)
{
    // Shortened in the middle like the file name; the paths whole in the
    // tooltip.
    QLabel *label = ui->LblWritingTo;
    const QString text = writingToText(destinations);
    const QString shown =
        label->fontMetrics().elidedText(text, Qt::ElideMiddle, label->contentsRect().width());
    label->setText(shown);
    label->setToolTip(shown == text && destinations.size() < 2
                          ? QString()
                          : destinations.join(QLatin1Char('\n')));
}

int TCopyingForm::position() const
{
    return ui->ProgressBar1->value();
}

int TCopyingForm::maximum() const
{
    return ui->ProgressBar1->maximum();
}

bool TCopyingForm::FormCloseQuery()
{
    // Waiting events run before the owner's visibility is read, so the answer reflects what they
    // changed.
    m_events.pumpNow();
    // During a run the main window is hidden and the run closes this window
    // itself once the main window is back.
    return m_owner.isVisible();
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
    if (m_cancelPending)
        return;
    // Set before the signal goes out, so a second click that arrives while it is handled returns
    // early. It stays set until the next startRun.
    m_cancelPending = true;
    ui->BtnCancelCopy->setEnabled(false);
    ui->LblCopying->setText(QStringLiteral("キャンセル処理中..."));
    Q_EMIT cancelRequested();
}
