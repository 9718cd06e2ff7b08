#include "ui/QtMessages.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QListView>
#include <QScreen>
#include <QTreeView>

namespace {

// Paths as the system writes them ("\\" on Windows); Qt's dialogs give "/".
QStringList nativePaths(const QStringList &paths)
{
    QStringList native;
    for (const QString &path : paths)
        native.append(QDir::toNativeSeparators(path));
    return native;
}

QMessageBox::Icon dialogIcon(Messages::DialogKind kind)
{
    switch (kind) {
    case Messages::DialogKind::Confirmation:
        return QMessageBox::Question;
    case Messages::DialogKind::Information:
        return QMessageBox::Information;
    case Messages::DialogKind::Error:
        return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

Messages::Button runBox(QMessageBox &box, Messages::Button fallback)
{
    const int result = box.exec();
    const auto button = static_cast<Messages::Button>(result);
    return button == QMessageBox::NoButton ? fallback : button;
}

void centreOnScreen(QWidget &w)
{
    w.adjustSize();
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = w.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        w.move(frame.topLeft());
    }
}

} // namespace

void QtMessages::showMessage(const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, applicationTitle(), text, QMessageBox::Ok);
    box.setObjectName(QStringLiteral("PlainMessage"));
    centreOnScreen(box);
    box.exec();
}

Messages::Button QtMessages::messageDlg(const QString &text, DialogKind kind, Buttons buttons)
{
    QMessageBox box(dialogIcon(kind), dialogCaption(kind), text, buttons,
                    QApplication::activeWindow());
    box.setObjectName(QStringLiteral("MessageDialog"));
    box.setDefaultButton(dialogDefaultButton(buttons));
    return runBox(box, buttons.testFlag(QMessageBox::Cancel) ? QMessageBox::Cancel
                                                             : dialogDefaultButton(buttons));
}

Messages::Button QtMessages::messageBox(QWidget *owner, const QString &text, QMessageBox::Icon icon,
                                        Buttons buttons)
{
    QMessageBox box(icon, applicationTitle(), text, buttons, owner);
    box.setObjectName(QStringLiteral("SystemMessageBox"));
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    box.setDefaultButton(boxDefaultButton(buttons));
    // Set, not left to Qt, which would take Cancel where both are offered.
    const Button escape = boxEscapeButton(buttons);
    if (escape != QMessageBox::NoButton)
        box.setEscapeButton(escape);
    return runBox(box, escape);
}

void QtMessages::showErrorReport(const QString &text)
{
    messageDlg(text, DialogKind::Error, QMessageBox::Ok);
}

QStringList QtMessages::openFiles(QWidget *owner, const QString &title, const QString &filter)
{
    QFileDialog dialog(owner, title, QString(), filter);
    dialog.setObjectName(QStringLiteral("OpenDialog1"));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setOption(QFileDialog::DontResolveSymlinks, true);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return nativePaths(dialog.selectedFiles());
}

QString QtMessages::openFile(QWidget *owner, const QString &title, const QString &filter,
                             const QString &folder)
{
    QFileDialog dialog(owner, title, folder, filter);
    dialog.setObjectName(QStringLiteral("OpenDialog1"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontResolveSymlinks, true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return QDir::toNativeSeparators(dialog.selectedFiles().constFirst());
}

QStringList QtMessages::pickFolders(QWidget *owner, const QString &title)
{
    QFileDialog dialog(owner, title);
    dialog.setObjectName(QStringLiteral("DirSelectDialog"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    // Qt's own dialog, so that several folders can be picked at once.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("追加"));
    for (auto *view : dialog.findChildren<QListView *>(QStringLiteral("listView")))
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    for (auto *view : dialog.findChildren<QTreeView *>())
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return nativePaths(dialog.selectedFiles());
}

QString QtMessages::saveFile(QWidget *owner, const QString &title, const QString &filter,
                             const QString &folder)
{
    QFileDialog dialog(owner, title, folder, filter);
    dialog.setObjectName(QStringLiteral("SaveDialog1"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The program asks its own overwrite question.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return QDir::toNativeSeparators(dialog.selectedFiles().constFirst());
}
