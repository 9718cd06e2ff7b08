#include "operations/SaveLoadPanel.h"

#include "ui/EventPump.h"
#include "ui/WindowContext.h"
#include "ui/Messages.h"
#include "copy/OverwriteChoice.h"
#include "editor/CommandButtons.h"
#include "editor/DestinationListPanel.h"
#include "editor/SourceListPanel.h"
#include "operations/ExecuteTab.h"
#include "operations/OperationFile.h"
#include "platform/FileSystem.h"
#include "platform/IniFile.h"

namespace {

const QString IniFilter = QStringLiteral("Iniファイル(.ini) (*.ini)");

} // namespace

SaveLoadPanel::SaveLoadPanel(SourceListPanel &sources, DestinationListPanel &destinations,
                             OverwriteChoice &overwrite, CommandButtons &commands,
                             ExecuteTab &executeTab, const QString &dataFolder,
                             const WindowContext &context, QObject *parent)
    : QObject(parent), m_sources(sources), m_destinations(destinations), m_overwrite(overwrite),
      m_commands(commands), m_executeTab(executeTab), m_dataFolder(dataFolder),
      m_window(context.window), m_messages(context.messages), m_events(context.events)
{
}

Operation SaveLoadPanel::current() const
{
    Operation operation;
    operation.CopyFiles = m_sources.rows();
    operation.PasteFoldas = m_destinations.entries();
    operation.CopySelectedFiles = m_sources.selectedOnly();
    operation.OverWriteMode = itemIndexOf(m_overwrite.mode());
    operation.PasteSelectedFoldas = m_destinations.selectedOnly();
    operation.ShowExplorer = m_destinations.showExplorer();
    return operation;
}

void SaveLoadPanel::save()
{
    // 1 and 2.
    const QString chosen = m_messages.saveFile(
        &m_window, QStringLiteral("名前を付けて設定を保存-Fanfile"), IniFilter, m_dataFolder);
    if (chosen.isEmpty())
        return;
    const QString path = OperationFile::savePath(chosen);

    // 3 and 4.
    if (platform::fileExists(path) &&
        m_messages.messageDlg(
            platform::fileName(path) + QStringLiteral("はすでに存在しますが、上書きしますか?"),
            Messages::DialogKind::Confirmation,
            Messages::Button::Yes | Messages::Button::No) != Messages::Button::Yes)
        return;
    if (path == m_executeTab.operations().configPath()) {
        m_messages.showMessage(
            QStringLiteral("保存しようとしているファイルは設定ファイルの保存先を記"
                           "録したものです。他のファイル名に変更してください。"));
        return;
    }

    // 5. The lists as they are after the questions. A line break cannot be
    // kept on a line of the file.
    const Operation operation = current();
    const QString unstorable = OperationFile::unstorablePath(operation);
    if (!unstorable.isEmpty()) {
        m_messages.showMessage(Messages::quoted(unstorable) +
                               QStringLiteral("は改行を含むため、設定ファイルに保存できません。"));
        return;
    }
    platform::IniFile ini(path);
    OperationFile::write(ini, operation);

    // 6 and 7.
    m_events.pumpNow();
    m_executeTab.recordSaved(path);

    // 8.
    m_executeTab.selectFirstIfNone();
}

void SaveLoadPanel::loadChosen()
{
    const QString path = m_messages.openFile(&m_window, QStringLiteral("設定読み込み-Fanfile"),
                                             IniFilter, QString());
    if (path.isEmpty())
        return;
    if (path == m_executeTab.operations().configPath()) {
        m_messages.showMessage(QStringLiteral("選択したファイルは設定ファイルの保存先を記録したもの"
                                              "です。他のファイルに変更してください。"));
        return;
    }
    load(path);
}

void SaveLoadPanel::load(const QString &path)
{
    // A file too large to be an operation file is refused before the
    // settings tab is emptied.
    platform::IniFile::checkSize(path);

    // 1.
    m_sources.removeAll();
    m_destinations.removeAll();

    // 2 to 4. The file is read once, when first asked.
    platform::IniFile ini(path);
    const QStringList sources = OperationFile::readList(ini, OperationFile::CopyFiles);
    if (!sources.isEmpty())
        m_sources.add(sources);
    const QStringList destinations = OperationFile::readList(ini, OperationFile::PasteFoldas);
    if (!destinations.isEmpty())
        m_destinations.add(destinations);

    // 5 to 8. An older file is rewritten first; if that fails, the error
    // ends the load here.
    m_sources.setSelectedOnly(
        ini.readBool(OperationFile::CopySelectedFiles, OperationFile::Value, false));
    OperationFile::convertOlderOverWrite(ini);
    m_overwrite.setMode(overwriteModeOf(OperationFile::readOverWriteMode(ini)));
    m_destinations.setSelectedOnly(
        ini.readBool(OperationFile::PasteSelectedFoldas, OperationFile::Value, false));
    m_destinations.setShowExplorer(
        ini.readBool(OperationFile::ShowExplorer, OperationFile::Value, false));

    // 9.
    m_commands.selectedOnlySwitched(m_sources);
    m_commands.selectedOnlySwitched(m_destinations);
}
