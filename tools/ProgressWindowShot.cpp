// Renders the progress window in the middle of a copy run, while a move
// waits for the disk and while a copy's copies are read back, and the
// Options menu, into PNG files, offscreen: fanfile_progressshot OUTPUT.png
// (the others go to OUTPUT-disk.png, OUTPUT-verify.png, OUTPUT-menu.png).
// Run it with a HOME of its own: it turns the check on in Config.ini.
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
    // A box the runs show (a move that kept its rows says so) is answered.
    QTimer boxes;
    boxes.setInterval(50);
    QObject::connect(&boxes, &QTimer::timeout, &boxes, [] {
        if (QWidget *box = QApplication::activeModalWidget())
            box->close();
    });
    boxes.start();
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

    // The Options menu with the check on, then a copy of the video while
    // its copies are read back.
    const auto beside = [&](const char *suffix) {
        QString path = out;
        path.insert(out.endsWith(QLatin1String(".png")) ? out.size() - 4 : out.size(),
                    QString::fromLatin1(suffix));
        return path;
    };
    TFanfileMainFormControls main(&form);
    main.MenuVerify->trigger();
    main.MenuOptions->popup(form.mapToGlobal(QPoint(0, 0)));
    QApplication::processEvents();
    const bool menuSaved = main.MenuOptions->grab().save(beside("-menu"));
    main.MenuOptions->close();
    bool verifySaved = false;
    main.BtnAllClear_CopyFiles->click();
    form.AddCopyFiles({video});
    form.events().setTurnHook([&] {
        const QString bytes = progress->LblProgress->text();
        if (verifySaved || progress->LblCopying->text() != QStringLiteral("検証中...") ||
            bytes.isEmpty() || bytes.startsWith(QLatin1String("0/0")) ||
            progress->ProgressBar1->value() == 0)
            return;
        verifySaved = form.copyingForm()->grab().save(beside("-verify"));
    });
    main.BtnCopy->click();
    return saved && diskSaved && menuSaved && verifySaved ? 0 : 1;
}
