#pragma once

#include "ui/Messages.h"

#include <QList>
#include <QQueue>

#include <functional>

// Records every box and dialog the program opens and answers from a script.
// Questions without a scripted answer get their default button; dialogs
// without a scripted answer are cancelled.
class ScriptedMessages : public Messages {
public:
    enum class Kind {
        Plain,
        Dialog,
        SystemBox,
        ErrorReport,
        OpenFiles,
        OpenFile,
        PickFolders,
        SaveFile
    };

    struct Entry {
        Kind kind = Kind::Plain;
        QString caption; // box caption or dialog title
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        Buttons buttons;
        Button defaultButton = QMessageBox::NoButton;
        Button escapeButton = QMessageBox::NoButton; // system boxes: what Esc answers
        Button answer = QMessageBox::NoButton;
        QWidget *owner = nullptr;
        QString filter;
        QString folder;
    };

    // Answers, consumed in order.
    QQueue<Button> buttonAnswers;
    QQueue<QStringList> fileAnswers; // for openFiles, openFile, pickFolders, saveFile

    QList<Entry> entries;

    // The program's own windows shown (showWindow), by objectName, in order;
    // kept apart from the boxes. `onWindow` runs while one is shown (not
    // modal: the test reads and clicks it); it is then closed unless the
    // test closed it, answering Rejected unless the test answered.
    QStringList windows;
    std::function<void(QDialog &)> onWindow;

    // The texts of all plain messages, in order.
    QStringList plainTexts() const;
    // Every recorded text, whatever the kind.
    QStringList texts() const;
    void clear() { entries.clear(); }

    // Runs at every box, before it is answered (a test can act "while the box
    // is open").
    std::function<void(const Entry &)> onShow;

    void showMessage(const QString &text) override;
    Button messageDlg(const QString &text, DialogKind kind, Buttons buttons) override;
    Button messageBox(QWidget *owner, const QString &text, QMessageBox::Icon icon,
                      Buttons buttons) override;
    void showErrorReport(const QString &text) override;
    QStringList openFiles(QWidget *owner, const QString &title, const QString &filter) override;
    QString openFile(QWidget *owner, const QString &title, const QString &filter,
                     const QString &folder) override;
    QStringList pickFolders(QWidget *owner, const QString &title) override;
    QString saveFile(QWidget *owner, const QString &title, const QString &filter,
                     const QString &folder) override;
    int showWindow(QDialog &window) override;

private:
    Button answer(Entry &entry, Button fallback);
    QStringList fileAnswer(Entry &entry);
};
