/*
 * Shows the program's questions and notices as modal Qt boxes and its pickers as Qt file dialogs,
 * each built on the stack for one call. A box gets its text and buttons first, then its long lines
 * are broken, then it runs and its result becomes a button. Captions and button rules come from
 * the base class. The file dialogs answer an empty value when cancelled, else paths with native
 * separators. No state is kept between calls.
 */
#include "ui/QtMessages.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QListView>
#include <QScreen>
#include <QTextLayout>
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

// Turns the number from exec() back into a button; 0 equals NoButton and gives `fallback` instead.
Messages::Button runBox(QMessageBox &box, Messages::Button fallback)
{
    const int result = box.exec();
    const auto button = static_cast<Messages::Button>(result);
    return button == QMessageBox::NoButton ? fallback : button;
}

// `text` broken into lines no wider than `width`: at blanks where it can,
// anywhere in a run too long for a line (a path has no blanks).
QString brokenLines(const QString &text, const QFont &font, int width)
{
    QStringList lines;
    // QTextLayout takes one paragraph at a time, so the text's own line breaks are split off first
    // and put back by the join.
    for (const QString &paragraph : text.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The width must be set before the next createLine(): it decides where this line ends
            // and the next one starts.
            line.setLineWidth(width);
            lines.append(paragraph.mid(line.textStart(), line.textLength()));
        }
        layout.endLayout();
        if (paragraph.isEmpty())
            lines.append(QString());
    }
    return lines.join(QLatin1Char('\n'));
}

// Qt's box widens to its longest line and runs off the screen with a long
// path. Such a text is shown in lines that fit, in a label of the box's own
// look; the box's text (read, and copied with Ctrl+C) stays whole.
void fitLongLines(QMessageBox &box)
{
    // The name Qt gives the label of the box's text. Should it or the grid not be found, the box
    // stays as Qt laid it out.
    auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    if (!label || !grid || grid->indexOf(label) < 0)
        return;
    // At most 600 pixels, less on a small screen: 1920 available gives 600 (half is 960), 1000
    // gives 500.
    int width = 600;
    if (QScreen *screen = QGuiApplication::primaryScreen())
        width = qMin(width, screen->availableGeometry().width() / 2);
    const QString text = box.text();
    const QString shown = brokenLines(text, label->font(), width);
    if (shown == text)
        return; // every line fits
    int row = 0, column = 0, rows = 0, columns = 0;
    // The new label takes over the cell and span of Qt's label, which is only hidden and so keeps
    // the whole text for box.text().
    grid->getItemPosition(grid->indexOf(label), &row, &column, &rows, &columns);
    auto *lines = new QLabel(shown, &box);
    lines->setObjectName(QStringLiteral("MessageLines"));
    // Plain text, so that a name with something like <b> in it is shown letter for letter.
    lines->setTextFormat(Qt::PlainText);
    lines->setFont(label->font());
    lines->setAlignment(label->alignment());
    lines->setContentsMargins(label->contentsMargins());
    lines->setIndent(label->indent());
    lines->setTextInteractionFlags(label->textInteractionFlags());
    label->hide();
    grid->addWidget(lines, row, column, rows, columns);
}

void centreOnScreen(QWidget &w)
{
    // The size has to be settled first, as the centring is reckoned from it: a frame of 400 x 200
    // on an available area of 1920 x 1040 at the origin goes to (760, 420).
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
    fitLongLines(box);
    // After the lines are broken, since that changes the size of the box.
    centreOnScreen(box);
    box.exec();
}

// With Yes, No and Cancel offered, Enter takes Yes, while a result that names no button becomes
// Cancel.
Messages::Button QtMessages::messageDlg(const QString &text, DialogKind kind, Buttons buttons)
{
    QMessageBox box(dialogIcon(kind), dialogCaption(kind), text, buttons,
                    QApplication::activeWindow());
    box.setObjectName(QStringLiteral("MessageDialog"));
    fitLongLines(box);
    box.setDefaultButton(dialogDefaultButton(buttons));
    return runBox(box, buttons.testFlag(QMessageBox::Cancel) ? QMessageBox::Cancel
                                                             : dialogDefaultButton(buttons));
}

Messages::Button QtMessages::messageBox(QWidget *owner, const QString &text, QMessageBox::Icon icon,
                                        Buttons buttons)
{
    QMessageBox box(icon, applicationTitle(), text, buttons, owner);
    box.setObjectName(QStringLiteral("SystemMessageBox"));
    fitLongLines(box);
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    box.setDefaultButton(boxDefaultButton(buttons));
    // Set, not left to Qt, which would take Cancel where both are offered.
    const Button escape = boxEscapeButton(buttons);
    // With neither No nor Cancel offered, the escape button is left to Qt's own choice. With Yes,
    // No and Cancel, Esc answers No although Yes is the default.
    if (escape != QMessageBox::NoButton)
        box.setEscapeButton(escape);
    return runBox(box, escape);
}

void QtMessages::showErrorReport(const QString &text)
{
    // OK is the only button, so the answer tells nothing and is dropped.
    messageDlg(text, DialogKind::Error, QMessageBox::Ok);
}

QStringList QtMessages::openFiles(QWidget *owner, const QString &title, const QString &filter)
{
    QFileDialog dialog(owner, title, QString(), filter);
    dialog.setObjectName(QStringLiteral("OpenDialog1"));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    // Without this a picked link would come back as the file it points to.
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
    // The check for an empty selection guards constFirst(), which needs at least one element.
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
    // These views exist only in Qt's own dialog, hence after the option above. The name leaves out
    // its other list views, such as the sidebar; the tree view is the detail view, and both need
    // the mode because the user can switch between them.
    for (auto *view : dialog.findChildren<QListView *>(QStringLiteral("listView")))
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    for (auto *view : dialog.findChildren<QTreeView *>())
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return nativePaths(dialog.selectedFiles());
}

// The path returned may name an existing file; it is for the caller to ask, as mayReplace() does.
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

// Blocks in the window's own event loop until it closes; the window remains the caller's.
int QtMessages::showWindow(QDialog &window)
{
    return window.exec();
}
