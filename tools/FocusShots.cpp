// Pictures of the keyboard focus and of the tight captions, taken from a real
// X display (Xvfb): fanfile_focusshots OUTPUT_FOLDER (run with DISPLAY set;
// scripts/focus-shots.sh starts the display).
#include "ui/AppStyle.h"
#include "ui/QtMessages.h"
#include "app/SystemFont.h"
#include "app/TFanfileMainForm.h"
#include "app/Windows.h"
#include "copy/TCopyingForm.h"
#include "operations/OperationFile.h"
#include "platform/IniFile.h"
#include "forms/TCopyingFormControls.h"
#include "forms/TFanfileMainFormControls.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>
#include <QScreen>
#include <QTabBar>
#include <QTemporaryDir>
#include <QThread>

namespace {

// Runs the event loop for the whole of `ms`, in steps of about 10 ms, and never ends early.
// Painting and focus changes reach the X server through events, so a picture taken without this
// wait could show the state before them.
void settle(int ms = 150)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QApplication::processEvents();
        QThread::msleep(10);
    }
}

// Activation is granted asynchronously, so this polls in slices of 20 ms for up to 3 seconds. The
// result is the state at the end: false means the time ran out.
bool activate(QWidget &window)
{
    window.show();
    window.activateWindow();
    QDeadlineTimer deadline(3000);
    while (!window.isActiveWindow() && !deadline.hasExpired())
        settle(20);
    return window.isActiveWindow();
}

// What the X server shows of `window`.
QPixmap shot(QWidget &window)
{
    // This reads pixels from the screen rather than rendering the widget anew, so the window must
    // be shown and painted first; callers run settle() before it.
    return QGuiApplication::primaryScreen()->grabWindow(window.winId());
}

// The part of `picture` (of `window`) around `first` to `last`, with a margin
// of 4 pixels, three times enlarged.
QPixmap enlarged(const QPixmap &picture, QWidget &window, QWidget *first, QWidget *last)
{
    // mapTo() needs `window` to be an ancestor of the widget. The result is in window coordinates,
    // which serve as picture coordinates below.
    const auto place = [&](QWidget *w) { return QRect(w->mapTo(&window, QPoint()), w->size()); };
    // Two 80 x 24 widgets at (10, 20) and (100, 20) unite to 170 x 24; the margin makes that 178 x
    // 32 at (6, 16), and the saved picture is 534 x 96.
    const QRect area = place(first).united(place(last)).adjusted(-4, -4, 4, 4);
    return picture.copy(area).scaled(area.size() * 3, Qt::IgnoreAspectRatio,
                                     Qt::FastTransformation);
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    // Both variables are set before the application object and the windows exist, so paths derived
    // from them lead into the temporary folder. `home` is declared first and therefore removed
    // last.
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/.config")));
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Fanfile"));
    applyGraphiteStyle(app);
    applyApplicationFace();
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(out);
    // A failed save only prints a warning; the remaining pictures are still taken and the exit
    // code stays the same.
    const auto save = [&](const QPixmap &picture, const char *name) {
        const QString path = out + QLatin1Char('/') + QLatin1String(name);
        if (!picture.save(path))
            qWarning("cannot save %s", qPrintable(path));
    };

    // Sample sources, destinations and one saved operation.
    QTemporaryDir sample;
    const auto file = [&](const QString &name) {
        const QString path = sample.path() + QLatin1Char('/') + name;
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write("sample");
        return path;
    };
    const QString notes = file(QStringLiteral("メモ.txt"));
    const QString sheet = file(QStringLiteral("見積書 2026.xlsx"));
    const QString backup = sample.path() + QStringLiteral("/バックアップ");
    const QString usb = sample.path() + QStringLiteral("/USBメモリ");
    QDir().mkpath(backup);
    QDir().mkpath(usb);
    const QString data = home.path() + QStringLiteral("/Documents/Quillmere/FanfileData");
    QDir().mkpath(data);
    {
        // The list file names the operation by its full path, with entries counted from 0: Count 1
        // goes with FileName0. This scope closes before createWindows(), as the first picture
        // expects the operation in the list.
        Operation operation;
        operation.CopyFiles = {notes};
        operation.PasteFoldas = {backup};
        const QString path = data + QStringLiteral("/毎日のバックアップ.ini");
        platform::IniFile ini(path);
        OperationFile::write(ini, operation);
        platform::IniFile list(data + QStringLiteral("/Config.ini"));
        list.writeInteger(QStringLiteral("DoCopy"), QStringLiteral("Count"), 1);
        list.writeString(QStringLiteral("DoCopy"), QStringLiteral("FileName0"), path);
    }

    QtMessages messages;
    const FanfileWindows windows = createWindows(messages);
    TFanfileMainForm &form = *windows.mainForm;
    TFanfileMainFormControls controls(&form);
    TFanfileMainFormControls *ui = &controls;
    // Keyboard focus belongs to the active window, so without activation the focus pictures would
    // be pointless and the run stops with 1.
    if (!activate(form)) {
        qWarning("the main window did not become active");
        return 1;
    }

    // The first focus: the execute tab's list, its operation selected.
    settle();
    const QPixmap execute = shot(form);
    save(execute, "focus-first-execute.png");
    save(enlarged(execute, form, ui->BtnDeleteConfigWithFile, ui->BtnDeleteAllConfigWithFile),
         "caption-wrapped-buttons.png");

    // The page has to be current before the list on it can take the focus.
    ui->PageControl1->setCurrentWidget(ui->TabSheetSetting);
    // An empty source list with the focus.
    ui->ListViewCopyFiles->setFocus(Qt::TabFocusReason);
    settle();
    save(shot(form), "focus-empty-source-list.png");

    form.AddCopyFiles({notes, sheet});
    form.AddPasteFoldas({backup, usb});
    // The selected rows exist only after the two calls above; item(1) is the second destination.
    ui->ListViewCopyFiles->topLevelItem(0)->setSelected(true);
    ui->ListBoxPasteFoldas->item(1)->setSelected(true);

    const struct {
        QWidget *widget;
        const char *file;
    } focused[] = {
        {ui->BtnAddCopyFiles, "focus-button.png"},
        {ui->CheckBoxCopySelectedFiles, "focus-check-box.png"},
        {ui->RadioGroupOverWrite_0, "focus-radio-button.png"},
        {ui->ListViewCopyFiles, "focus-source-list.png"},
        {ui->ListBoxPasteFoldas, "focus-destination-list.png"},
        {ui->PageControl1->tabBar(), "focus-tab-bar.png"},
    };
    for (const auto &f : focused) {
        // The Tab reason marks this as a keyboard focus change, which a style may draw differently
        // from a mouse click.
        f.widget->setFocus(Qt::TabFocusReason);
        settle();
        save(shot(form), f.file);
    }
    // The loop ended on the tab bar, so the focus is there and not on the name field being
    // enlarged.
    const QPixmap settings = shot(form);
    save(enlarged(settings, form, ui->LESendToNameLabel, ui->LESendToName),
         "caption-sendto-name.png");
    // The date column: its header and the first rows.
    QWidget *dates = ui->ListViewCopyFiles;
    // Cuts the rightmost 200 pixels of the list, 60 high, and enlarges them three times: a list
    // 640 wide is cut from x = 440.
    save(settings.copy(QRect(dates->mapTo(&form, QPoint(dates->width() - 200, 0)), QSize(200, 60)))
             .scaled(600, 180),
         "caption-date-column.png");

    ui->PageControl1->setCurrentWidget(ui->TabSheetDoCopy);
    ui->ListViewDoCopy->setFocus(Qt::TabFocusReason);
    settle();
    dates = ui->ListViewDoCopy;
    save(shot(form)
             .copy(QRect(dates->mapTo(&form, QPoint(dates->width() - 200, 0)), QSize(200, 50)))
             .scaled(600, 150),
         "caption-created-column.png");

    // The progress window with the focus on Cancel.
    TCopyingForm &progress = *windows.copyingForm;
    progress.startRun(QStringLiteral("コピー中..."), 10);
    progress.setFileName(QStringLiteral("見積書 2026.xlsx"));
    // Unlike the main window, a progress window that stays inactive only costs its picture; the
    // run still returns 0.
    if (activate(progress)) {
        TCopyingFormControls(&progress).BtnCancelCopy->setFocus(Qt::TabFocusReason);
        settle();
        save(shot(progress), "focus-progress-cancel.png");
    }
    return 0;
}
