// Renders the progress window in the middle of a copy run, and while a move
// waits for the disk, into PNG files, offscreen:
// fanfile_progressshot OUTPUT.png (the second picture goes to OUTPUT-disk.png).
// The video file has a long name, at a path of 300 characters.
#include "ui/AppStyle.h"
#include "ui/QtMessages.h"
#include "app/TFanfileMainForm.h"
#include "app/Windows.h"
#include "copy/TCopyingForm.h"
#include "forms/TCopyingFormControls.h"
#include "forms/TFanfileMainFormControls.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Fanfile"));
    applyGraphiteStyle(app);
    const QString out =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("progress-window.png");

    QTemporaryDir data;
    // Photos, a large video file and documents, into three folders.
    const auto folderOfFiles = [&](const QString &name, const QString &pattern) {
        const QString folder = data.path() + QLatin1Char('/') + name;
        QDir().mkpath(folder);
        for (int i = 1; i <= 20; ++i) {
            QFile f(folder + QLatin1Char('/') + pattern.arg(i));
            if (f.open(QIODevice::WriteOnly))
                f.write(QByteArray(4096, 'x'));
        }
        return folder;
    };
    const QString photos = folderOfFiles(QStringLiteral("写真"), QStringLiteral("旅行_%1.jpg"));
    const QString papers = folderOfFiles(QStringLiteral("書類"), QStringLiteral("見積書_%1.pdf"));
    QString videoFolder = data.path() + QStringLiteral("/動画");
    QString videoName = QStringLiteral("家族旅行_2026年12月_京都");
    while (videoName.size() < 150)
        videoName += QStringLiteral("_clip_%1").arg(videoName.size());
    videoName += QStringLiteral("_嵐山.mp4");
    while (videoFolder.size() + 1 + videoName.size() < 300)
        videoFolder += QStringLiteral("/archive_%1").arg(videoFolder.size());
    videoFolder.truncate(300 - 1 - videoName.size());
    QDir().mkpath(videoFolder);
    const QString video = videoFolder + QLatin1Char('/') + videoName;
    {
        // Written out: a file of holes is copied at once.
        QFile f(video);
        if (f.open(QIODevice::WriteOnly)) {
            const QByteArray block(1024 * 1024, 'v');
            for (int i = 0; i < 96; ++i)
                f.write(block);
        }
    }
    QStringList foldas;
    for (const QString &name :
         {QStringLiteral("バックアップ"), QStringLiteral("共有"), QStringLiteral("USB")}) {
        foldas << data.path() + QLatin1Char('/') + name;
        QDir().mkpath(foldas.last());
    }

    QtMessages messages;
    const FanfileWindows windows = createWindows(messages);
    TFanfileMainForm &form = *windows.mainForm;
    form.show();
    QApplication::processEvents();
    TFanfileMainFormControls(&form).RadioGroupOverWrite_1->setChecked(true);
    form.AddCopyFiles({photos, video, papers});
    form.AddPasteFoldas(foldas);

    // What follows each cancelled run (its report, the move's message that
    // no row was copied) is closed at once.
    QTimer closeReports;
    QObject::connect(&closeReports, &QTimer::timeout, &form, [] {
        if (auto *box = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            box->reject();
    });
    closeReports.start(10);

    // Taken at the first turn of events inside the video file, then cancelled.
    TCopyingFormControls progressControls(form.copyingForm());
    TCopyingFormControls *progress = &progressControls;
    bool saved = false;
    QTimer shot;
    shot.setInterval(0);
    QObject::connect(&shot, &QTimer::timeout, &form, [&] {
        const QString bytes = progress->LblProgress->text();
        if (saved || !progress->LblFileName->text().endsWith(QLatin1String(".mp4")) ||
            bytes.isEmpty() || bytes.startsWith(QLatin1String("0/0")))
            return;
        saved = form.copyingForm()->grab().save(out);
        progress->BtnCancelCopy->click();
    });
    shot.start();
    TFanfileMainFormControls(&form).BtnCopy->click();

    // A move of the documents, at its first turn waiting for the disk.
    QString diskOut = out;
    diskOut.insert(out.endsWith(QLatin1String(".png")) ? out.size() - 4 : out.size(),
                   QStringLiteral("-disk"));
    bool diskSaved = false;
    TFanfileMainFormControls(&form).BtnAllClear_CopyFiles->click();
    form.AddCopyFiles({papers});
    form.events().setTurnHook([&] {
        if (diskSaved || !progress->LblFileName->text().startsWith(QStringLiteral("ディスク")))
            return;
        diskSaved = form.copyingForm()->grab().save(diskOut);
        progress->BtnCancelCopy->click(); // keeps the documents
    });
    TFanfileMainFormControls(&form).BtnMove->click();
    return saved && diskSaved ? 0 : 1;
}
