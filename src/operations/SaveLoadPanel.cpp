#include "operations/SaveLoadPanel.h"

#include "ui/EventPump.h"
#include "ui/WindowContext.h"
#include "ui/Messages.h"
#include "editor/SettingsTab.h"
#include "operations/ExecuteTab.h"
#include "operations/OperationFile.h"
#include "platform/FileSystem.h"
#include "platform/IniFile.h"

namespace {

const QString IniFilter = QStringLiteral("Iniファイル(.ini) (*.ini)");

// An operation file as the settings tab takes it, each part read when asked.
// An older file is rewritten when its overwrite mode is first asked for; if
// that fails, the error ends the load there.
class FileReader : public OperationReader {
public:
    explicit FileReader(const QString &path) : m_ini(path) {}

    QStringList sources() override
    {
        return OperationFile::readList(m_ini, OperationFile::CopyFiles);
    }
    QStringList destinations() override
    {
        return OperationFile::readList(m_ini, OperationFile::PasteFoldas);
    }
    bool copySelectedFiles() override { return flag(OperationFile::CopySelectedFiles); }
    OverwriteMode overwriteMode() override
    {
        OperationFile::convertOlderOverWrite(m_ini);
        return overwriteModeOf(OperationFile::readOverWriteMode(m_ini));
    }
    bool pasteSelectedFoldas() override { return flag(OperationFile::PasteSelectedFoldas); }
    bool showExplorer() override { return flag(OperationFile::ShowExplorer); }

private:
    bool flag(const QString &section)
    {
        return m_ini.readBool(section, OperationFile::Value, false);
    }

    platform::IniFile m_ini;
};

} // namespace

SaveLoadPanel::SaveLoadPanel(SettingsTab &settings, ExecuteTab &executeTab,
                             const QString &dataFolder, const WindowContext &context,
                             QObject *parent)
    : QObject(parent), m_settings(settings), m_executeTab(executeTab), m_dataFolder(dataFolder),
      m_window(context.window), m_messages(context.messages), m_events(context.events)
{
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
    if (!m_messages.mayReplace(path))
        return;
    if (path == m_executeTab.operations().configPath()) {
        m_messages.showMessage(
            QStringLiteral("保存しようとしているファイルは設定ファイルの保存先を記"
                           "録したものです。他のファイル名に変更してください。"));
        return;
    }

    // 5. The lists as they are after the questions. A line break cannot be
    // kept on a line of the file.
    const Operation operation = m_settings.operation();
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

    // 1 to 9: the lists emptied, then filled from the file, which is read
    // once, when first asked; the options; the commands.
    FileReader reader(path);
    m_settings.apply(reader);
}
