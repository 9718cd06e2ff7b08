#include "shell/TVersionForm.h"

#include "ui/DesignProperties.h"
#include "ui/WindowContext.h"
#include "ui/EventPump.h"
#include "ui/HandlerGuard.h"
#include "ui_TVersionForm.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QUrl>

TVersionForm::TVersionForm(const WindowContext &context,
                           const std::function<void(QWidget *)> &changeFont)
    : QDialog(&context.window), ui(std::make_unique<Ui::TVersionForm>()),
      m_handlers(context.handlers), m_events(context.events)
{
    // The emblem lives in a static library, which keeps a resource only when asked.
    Q_INIT_RESOURCE(Emblem);
    ui->setupUi(this);
    applyDesignProperties(this);
    // Fixed frame with the close button only.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(size());
    ui->LblURL->installEventFilter(this);
    FormCreate(changeFont);
}

// Defined here because unique_ptr needs the complete Ui::TVersionForm to delete it, and the header
// only declares it.
TVersionForm::~TVersionForm() = default;

void TVersionForm::FormCreate(const std::function<void(QWidget *)> &changeFont)
{
    if (changeFont)
        changeFont(this);
    // The address takes the size of its text in the new face first.
    m_events.pumpNow();
    const QRect url = ui->LblURL->geometry();
    // A label at 20 that is 150 wide gives 180. This replaces only the width locked by the
    // constructor, and comes before centring, which depends on it.
    setFixedWidth(url.left() + url.width() + 10);
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

bool TVersionForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->LblURL) {
        switch (event->type()) {
        case QEvent::Enter:
            m_handlers.run([this] { LblURLMouseEnter(ui->LblURL); });
            break;
        case QEvent::Leave:
            m_handlers.run([this] { LblURLMouseLeave(ui->LblURL); });
            break;
        case QEvent::MouseButtonRelease:
            // A press dragged off the label still delivers its release here, so the position,
            // relative to the label, is checked.
            if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton &&
                ui->LblURL->rect().contains(
                    static_cast<QMouseEvent *>(event)->position().toPoint()))
                m_handlers.run([this] { LblURLClick(ui->LblURL); });
            break;
        default:
            break;
        }
    }
    // The event is passed on, so the label still handles it itself.
    return QDialog::eventFilter(watched, event);
}

void TVersionForm::setURLColour(const QColor &colour)
{
    QPalette p = ui->LblURL->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive})
        p.setColor(group, QPalette::WindowText, colour);
    ui->LblURL->setPalette(p);
}

void TVersionForm::LblURLMouseEnter(QObject *)
{
    setURLColour(Qt::red);
}

void TVersionForm::LblURLMouseLeave(QObject *)
{
    setURLColour(Qt::yellow);
}

// The label's text is itself the target, so changing the caption changes the page opened.
void TVersionForm::LblURLClick(QObject *)
{
    // The result is not examined: the desktop reports its own failures.
    QDesktopServices::openUrl(QUrl(ui->LblURL->text()));
}
