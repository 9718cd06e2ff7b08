/*
 * Declares the implementation that puts messages and pickers on the screen through Qt's widgets.
 * It has no fields, so one object can serve any number of calls, and the caption and button rules
 * are inherited.
 */
#pragma once

#include "ui/Messages.h"

// The real boxes and dialogs on QMessageBox and QFileDialog.
class QtMessages : public Messages {
public:
    void showMessage(const QString &text) override;
    // Also carries showErrorReport(), which is this dialog with the error kind and OK.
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
};
