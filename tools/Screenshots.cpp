// Renders the program's windows into PNG files, offscreen, for the README
// and for looking at layout changes: fanfile_screenshots OUTPUT_FOLDER
#include "app/AppStyle.h"
#include "app/QtMessages.h"
#include "app/TFanfileMainForm.h"
#include "ui_TFanfileMainForm.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Fanfile"));
    applyGraphiteStyle(app);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(out);

    QtMessages messages;
    TFanfileMainForm form(messages);
    form.show();
    QApplication::processEvents();

    auto *ui = form.form();
    ui->PageControl1->setCurrentWidget(ui->TabSheetSetting);
    QApplication::processEvents();
    form.grab().save(out + QStringLiteral("/main-settings.png"));
    ui->PageControl1->setCurrentWidget(ui->TabSheetDoCopy);
    QApplication::processEvents();
    form.grab().save(out + QStringLiteral("/main-execute.png"));
    return 0;
}
