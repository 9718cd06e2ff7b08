// Renders the overwrite question and the folder picker as the program shows
// them, with Qt's Japanese buttons, into PNG files, offscreen:
// fanfile_dialogshots OUTPUT_FOLDER writes question-box.png, question-box-long.png
// (a target of 300 characters) and folder-dialog.png.
#include "ui/AppStyle.h"
#include "ui/QtMessages.h"
#include "ui/QtTranslation.h"
#include "app/SystemFont.h"
#include "copy/CopyTexts.h"
#include "copy/WindowCopyHost.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Saves a picture of the next modal window once it has settled, then closes it.
void grabNextModal(const QString &file, bool &saved)
{
    auto *timer = new QTimer;
    timer->setInterval(300);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, file, &saved] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        timer->stop();
        saved = modal->grab().save(file);
        modal->close();
        timer->deleteLater();
    });
    timer->start();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const QString out = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    loadQtTranslation(app);
    applyGraphiteStyle(app);
    QApplication::setApplicationName(QStringLiteral("Fanfile"));
    applyApplicationFace();
    QtMessages messages;

    QTemporaryDir sample;
    const QString home = sample.path() + QStringLiteral("/ホーム");
    for (const char *folder : {"バックアップ", "写真", "共有フォルダ", "資料"})
        QDir().mkpath(home + QLatin1Char('/') + QString::fromUtf8(folder));
    QDir::setCurrent(home);

    bool question = false;
    grabNextModal(out + QStringLiteral("/question-box.png"), question);
    QWidget owner;
    messages.messageBox(&owner,
                        CopyTexts::overwriteQuestion(home + QStringLiteral("/バックアップ"),
                                                     QStringLiteral("報告書.txt")),
                        QMessageBox::Question, WindowCopyHost::overwriteButtons());

    // A target folder deep enough that the folder and name make 300 characters.
    QString deep = home + QStringLiteral("/共有フォルダ");
    const QString longName = QStringLiteral("2026Q4_sales_department_monthly_report_final.xlsx");
    for (int i = 1; deep.size() + 1 + longName.size() < 300; ++i)
        deep += QStringLiteral("/project_archive_%1").arg(i, 2, 10, QLatin1Char('0'));
    deep.truncate(300 - 1 - longName.size());
    bool longQuestion = false;
    grabNextModal(out + QStringLiteral("/question-box-long.png"), longQuestion);
    messages.messageBox(&owner,
                        CopyTexts::overwriteQuestion(QDir::toNativeSeparators(deep), longName),
                        QMessageBox::Question, WindowCopyHost::overwriteButtons());

    bool folders = false;
    grabNextModal(out + QStringLiteral("/folder-dialog.png"), folders);
    messages.pickFolders(nullptr, QStringLiteral("コピー先フォルダの追加-Fanfile"));
    return question && longQuestion && folders ? 0 : 1;
}
