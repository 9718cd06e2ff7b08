#include "shell/SendToPanel.h"

#include "ui/EventPump.h"
#include "ui/WindowContext.h"
#include "ui/Messages.h"
#include "platform/PlatformError.h"
#include "platform/ShellLinks.h"
#include "shell/SendTo.h"

#include <QLineEdit>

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

SendToPanel::SendToPanel(QLineEdit *name, std::function<QStringList()> selectedFolders,
                         const WindowContext &context, QObject *parent)
    : QObject(parent), m_name(name), m_selectedFolders(std::move(selectedFolders)),
      m_messages(context.messages), m_events(context.events)
{
}

SendToHost SendToPanel::host()
{
    return {[this](const QString &text) { m_messages.showMessage(text); },
            [this] { m_events.pumpNow(); }};
}

void SendToPanel::add()
{
    // The folders as selected now: a handler reached while a message is open
    // may change the list.
    const QStringList foldas = m_selectedFolders();
    if (foldas.isEmpty()) {
        m_messages.showMessage(QStringLiteral("指定するフォルダを選択してください。"));
        return;
    }
    const QString sendTo = sendToFolder();
    const QString name = trimRegistrationName(m_name->text());
    m_name->setText(name);
    AddToSendTo(foldas, name, sendTo, host());
}

void SendToPanel::remove()
{
    const QStringList foldas = m_selectedFolders();
    if (foldas.isEmpty()) {
        m_messages.showMessage(QStringLiteral("指定するフォルダを選択してください。"));
        return;
    }
    DeleteFromSendTo(foldas, sendToFolder(), host());
}
