// Renders the main window and the About window into PNG files, offscreen, for the README
// and for looking at layout changes: fanfile_screenshots OUTPUT_FOLDER
#include "ui/AppStyle.h"
#include "ui/QtMessages.h"
#include "app/TFanfileMainForm.h"
#include "app/Windows.h"
#include "autocopy/AutoCopyWatch.h"
#include "forms/TFanfileMainFormControls.h"
#include "operations/OperationFile.h"
#include "platform/IniFile.h"
#include "shell/TVersionForm.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QPixmap>
#include <QTemporaryDir>

namespace {

// Three saved operations in the data folder under `home`, listed in its
// operation list, as the execute tab shows them at start.
void saveOperations(const QString &home, const QString &sample)
{
    const QString data = home + QStringLiteral("/Documents/Quillmere/FanfileData");
    QDir().mkpath(data);
    platform::IniFile list(data + QStringLiteral("/Config.ini"));
    const QStringList names = {QStringLiteral("毎日のバックアップ"), QStringLiteral("写真の整理"),
                               QStringLiteral("週次.共有フォルダ")};
    list.writeInteger(QStringLiteral("DoCopy"), QStringLiteral("Count"), int(names.size()));
    for (int i = 0; i < names.size(); ++i) {
        Operation operation;
        operation.CopyFiles = {sample + QStringLiteral("/資料")};
        operation.PasteFoldas = {sample + QStringLiteral("/バックアップ")};
        const QString path = data + QLatin1Char('/') + names.at(i) + QStringLiteral(".ini");
        platform::IniFile ini(path);
        OperationFile::write(ini, operation);
        list.writeString(QStringLiteral("DoCopy"), QStringLiteral("FileName") + QString::number(i),
                         path);
    }
}

} // namespace

int main(int argc, char **argv)
{
    // A home of its own: the shots show sample operations, never the user's.
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/.config")));
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Fanfile"));
    applyGraphiteStyle(app);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(out);

    // Sample files, folders and operations.
    QTemporaryDir sample;
    const auto file = [&](const QString &name, qint64 size) {
        QDir().mkpath(QFileInfo(sample.path() + QLatin1Char('/') + name).path());
        QFile f(sample.path() + QLatin1Char('/') + name);
        if (f.open(QIODevice::WriteOnly))
            f.resize(size);
        return f.fileName();
    };
    const QString docs = file(QStringLiteral("資料/報告書.docx"), 48213);
    file(QStringLiteral("資料/図/グラフ.png"), 1203344);
    const QString photos = QFileInfo(docs).path();
    const QString notes = file(QStringLiteral("メモ.txt"), 912);
    const QString sheet = file(QStringLiteral("見積書 2026.xlsx"), 30567);
    const QString backup = sample.path() + QStringLiteral("/バックアップ");
    const QString usb = sample.path() + QStringLiteral("/USBメモリ/共有");
    QDir().mkpath(backup);
    QDir().mkpath(usb);
    saveOperations(home.path(), sample.path());

    QtMessages messages;
    const FanfileWindows windows = createWindows(messages);
    TFanfileMainForm &form = *windows.mainForm;
    form.show();
    QApplication::processEvents();

    // The execute tab in front, its first operation selected.
    TFanfileMainFormControls controls(&form);
    auto *ui = &controls;
    form.grab().save(out + QStringLiteral("/main-execute.png"));
    ui->PageControl1->setCurrentWidget(ui->TabSheetSetting);
    QApplication::processEvents();
    form.grab().save(out + QStringLiteral("/main-settings.png"));

    // The settings tab with a few sources and destinations, then in the size view.
    form.AddCopyFiles({photos, notes, sheet});
    form.AddPasteFoldas({backup, usb});
    ui->ListBoxPasteFoldas->item(1)->setSelected(true);
    QApplication::processEvents();
    form.grab().save(out + QStringLiteral("/main-settings-rows.png"));
    ui->RadioGroupCopyFilesItem_1->setChecked(true);
    QApplication::processEvents();
    form.grab().save(out + QStringLiteral("/main-size-view.png"));

    // The About window as it first shows.
    windows.versionForm->show();
    QApplication::processEvents();
    windows.versionForm->grab().save(out + QStringLiteral("/about.png"));
    // The execute tab as a watch pass leaves it after copying a file.
    ui->PageControl1->setCurrentWidget(ui->TabSheetDoCopy);
    ui->LblAutoCopyResult->setText(
        AutoCopyWatch::resultText(docs, false, QDateTime(QDate(2026, 3, 14), QTime(9, 41, 7))));
    QApplication::processEvents();
    form.grab().save(out + QStringLiteral("/main-autocopy-result.png"));
    return 0;
}
