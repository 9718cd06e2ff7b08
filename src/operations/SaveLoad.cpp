// Saving the settings tab as an operation file and loading one into it.
#include "app/Messages.h"
#include "app/TFanfileMainForm.h"
#include "operations/OperationFile.h"
#include "platform/FileSystem.h"
#include "platform/IniFile.h"
#include "ui_TFanfileMainForm.h"

namespace {

const QString IniFilter = QStringLiteral("Iniファイル(.ini) (*.ini)");

} // namespace

// Taken from the controls as they stand, rows in display order. Nothing is checked here, so
// BtnSaveConfigClick tests the result with unstorablePath before writing it.
Operation TFanfileMainForm::currentOperation() const
{
    Operation operation;
    for (int i = 0; i < ui->ListViewCopyFiles->topLevelItemCount(); ++i)
        operation.CopyFiles.append(ui->ListViewCopyFiles->topLevelItem(i)->text(0));
    for (int i = 0; i < ui->ListBoxPasteFoldas->count(); ++i)
        operation.PasteFoldas.append(ui->ListBoxPasteFoldas->item(i)->text());
    operation.CopySelectedFiles = ui->CheckBoxCopySelectedFiles->isChecked();
    operation.OverWriteMode = OverWriteMode();
    operation.PasteSelectedFoldas = ui->CheckBoxPasteSelectedFoldas->isChecked();
    operation.ShowExplorer = ui->CheckBoxShowExplorer->isChecked();
    return operation;
}

void TFanfileMainForm::setOverWriteMode(int mode)
{
    // -1 leaves every choice unchecked, which exclusive buttons refuse.
    int i = 0;
    // `i` numbers the buttons 0 to 2: mode 2 gives unchecked, unchecked, checked, and a mode
    // outside that range checks none.
    for (QRadioButton *choice :
         {ui->RadioGroupOverWrite_0, ui->RadioGroupOverWrite_1, ui->RadioGroupOverWrite_2}) {
        // With exclusion off, checking this button does not uncheck the others; the loop sets each
        // of them itself. It is turned on again so that the user's clicks stay exclusive.
        choice->setAutoExclusive(false);
        choice->setChecked(i++ == mode);
        choice->setAutoExclusive(true);
    }
}

void TFanfileMainForm::BtnSaveConfigClick(QObject *)
{
    // 1 and 2.
    const QString chosen = m_messages.saveFile(
        this, QStringLiteral("名前を付けて設定を保存-Fanfile"), IniFilter, DataFolda);
    // An empty path ends the command before anything is asked or written.
    if (chosen.isEmpty())
        return;
    // The path can differ from the one chosen in the dialog: "job.txt" is saved as "job.ini". The
    // question about an existing file is therefore asked here, for the final name.
    const QString path = OperationFile::savePath(chosen);

    // 3 and 4.
    if (platform::fileExists(path) &&
        m_messages.messageDlg(
            platform::fileName(path) + QStringLiteral("はすでに存在しますが、上書きしますか?"),
            Messages::DialogKind::Confirmation,
            Messages::Button::Yes | Messages::Button::No) != Messages::Button::Yes)
        return;
    // The operation list's own file is refused as a target, because write would put an operation's
    // sections into it. The two paths are compared as exact text.
    if (path == m_operations.configPath()) {
        m_messages.showMessage(
            QStringLiteral("保存しようとしているファイルは設定ファイルの保存先を記"
                           "録したものです。他のファイル名に変更してください。"));
        return;
    }

    // 5. The lists as they are after the questions. A line break cannot be
    // kept on a line of the file.
    const Operation operation = currentOperation();
    // Tested before the file is opened for writing, so a refused operation leaves an existing file
    // unchanged.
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
    // Comes after the write, which throws on failure, so a file that could not be written is not
    // recorded.
    RecordSavedOperation(path);

    // 8.
    if (ui->ListViewDoCopy->selectedItems().isEmpty() &&
        ui->ListViewDoCopy->topLevelItemCount() > 0)
        ui->ListViewDoCopy->setCurrentItem(ui->ListViewDoCopy->topLevelItem(0));
}

void TFanfileMainForm::BtnLoadConfigClick(QObject *)
{
    const QString path =
        m_messages.openFile(this, QStringLiteral("設定読み込み-Fanfile"), IniFilter, QString());
    if (path.isEmpty())
        return;
    // Refused here, before LoadConfig, which empties the lists before it reads the file.
    if (path == m_operations.configPath()) {
        m_messages.showMessage(QStringLiteral("選択したファイルは設定ファイルの保存先を記録したもの"
                                              "です。他のファイルに変更してください。"));
        return;
    }
    LoadConfig(path);
}

void TFanfileMainForm::LoadConfig(const QString &FileName)
{
    // A file too large to be an operation file is refused before the
    // settings tab is emptied.
    platform::IniFile::checkSize(FileName);

    // 1.
    BtnAllClear_CopyFilesClick(ui->BtnAllClear_CopyFiles);
    {
        // Silences selection changes for the clear alone; the scope ends before the new folders
        // are added.
        const QSignalBlocker quiet(ui->ListBoxPasteFoldas->selectionModel());
        ui->ListBoxPasteFoldas->clear();
    }

    // 2 to 4. The file is read once, when first asked.
    platform::IniFile ini(FileName);
    const QStringList sources = OperationFile::readList(ini, OperationFile::CopyFiles);
    if (!sources.isEmpty())
        AddCopyFiles(sources);
    const QStringList destinations = OperationFile::readList(ini, OperationFile::PasteFoldas);
    if (!destinations.isEmpty())
        AddPasteFoldas(destinations);

    // 5 to 8. An older file is rewritten first; if that fails, the error
    // ends the load here.
    ui->CheckBoxCopySelectedFiles->setChecked(
        ini.readBool(OperationFile::CopySelectedFiles, OperationFile::Value, false));
    // Has to come before readOverWriteMode, which looks at "Mode" only: an older file with a true
    // "value" and no "Mode" would otherwise load as 0 (ask) instead of 1 (overwrite). Both calls
    // use the same `ini`, so the mode just written is the one read.
    OperationFile::convertOlderOverWrite(ini);
    setOverWriteMode(OperationFile::readOverWriteMode(ini));
    ui->CheckBoxPasteSelectedFoldas->setChecked(
        ini.readBool(OperationFile::PasteSelectedFoldas, OperationFile::Value, false));
    ui->CheckBoxShowExplorer->setChecked(
        ini.readBool(OperationFile::ShowExplorer, OperationFile::Value, false));

    // 9.
    CheckBoxCopySelectedFilesClick(ui->CheckBoxCopySelectedFiles);
    // setChecked does not emit clicked, so both click handlers are called directly, after the
    // boxes have their loaded state and the lists are filled.
    CheckBoxPasteSelectedFoldasClick(ui->CheckBoxPasteSelectedFoldas);
}
