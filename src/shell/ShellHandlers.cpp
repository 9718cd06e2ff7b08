// The settings tab's Send To buttons and the Help and About commands of the
// menu.
#include "app/HelpFile.h"
#include "app/Messages.h"
#include "app/TFanfileMainForm.h"
#include "platform/PlatformError.h"
#include "platform/ShellLinks.h"
#include "shell/SendTo.h"
#include "shell/TVersionForm.h"
#include "ui_TFanfileMainForm.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QUrl>

QStringList TFanfileMainForm::selectedPasteFoldas() const
{
    QStringList foldas;
    for (int i = 0; i < ui->ListBoxPasteFoldas->count(); ++i) {
        if (ui->ListBoxPasteFoldas->item(i)->isSelected())
            foldas.append(ui->ListBoxPasteFoldas->item(i)->text());
    }
    return foldas;
}

namespace {

// The Send To folder, or the default error report when there is none.
QString sendToFolder()
{
    platform::SystemResult error;
    const QString folder = platform::sendToFolder(&error);
    if (folder.isEmpty())
        throw platform::PlatformError(error, QStringLiteral("[送る]フォルダ"));
    return folder;
}

} // namespace

SendToHost TFanfileMainForm::sendToHost()
{
    return {[this](const QString &text) { m_messages.showMessage(text); },
            [this] { m_events.pumpNow(); }};
}

void TFanfileMainForm::BtnAddToSendToClick(QObject *)
{
    // The folders as selected now: a handler reached while a message is open
    // may change the list.
    const QStringList foldas = selectedPasteFoldas();
    if (foldas.isEmpty()) {
        m_messages.showMessage(QStringLiteral("指定するフォルダを選択してください。"));
        return;
    }
    const QString sendTo = sendToFolder();
    const QString name = trimRegistrationName(ui->LESendToName->text());
    ui->LESendToName->setText(name);
    AddToSendTo(foldas, name, sendTo, sendToHost());
}

void TFanfileMainForm::BtnDeleteFromSendToClick(QObject *)
{
    const QStringList foldas = selectedPasteFoldas();
    if (foldas.isEmpty()) {
        m_messages.showMessage(QStringLiteral("指定するフォルダを選択してください。"));
        return;
    }
    DeleteFromSendTo(foldas, sendToFolder(), sendToHost());
}

void TFanfileMainForm::MenuHelpClick(QObject *)
{
    // Whether it opens is the desktop's to report.
    QDesktopServices::openUrl(
        QUrl::fromLocalFile(helpFilePath(QCoreApplication::applicationDirPath())));
}

void TFanfileMainForm::MenuVersionClick(QObject *)
{
    if (VersionForm)
        VersionForm->exec();
}
