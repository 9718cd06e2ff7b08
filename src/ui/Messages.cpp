/*
 * Holds the rules that every implementation of the interface shares: which caption a dialog kind
 * gets, and which button of an offered set is the default or the answer to Esc. The static
 * functions depend on their arguments alone. The overwrite check asks through the virtual message
 * dialog, so a scripted implementation answers it too.
 */
#include "ui/Messages.h"

#include "platform/FileSystem.h"

QString Messages::dialogCaption(DialogKind kind)
{
    switch (kind) {
    case DialogKind::Confirmation:
        return QStringLiteral("確認");
    case DialogKind::Information:
        return QStringLiteral("情報");
    case DialogKind::Error:
        return QStringLiteral("エラー");
    }
    return {};
}

QString Messages::applicationTitle()
{
    return QStringLiteral("Fanfile");
}

// A set with neither OK nor Yes, such as No and Cancel, gives NoButton.
Messages::Button Messages::dialogDefaultButton(Buttons buttons)
{
    if (buttons.testFlag(QMessageBox::Ok))
        return QMessageBox::Ok;
    if (buttons.testFlag(QMessageBox::Yes))
        return QMessageBox::Yes;
    return QMessageBox::NoButton;
}

Messages::Button Messages::boxDefaultButton(Buttons buttons)
{
    // The order in which the system box lays out its buttons.
    for (Button b : {QMessageBox::Ok, QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel}) {
        if (buttons.testFlag(b))
            return b;
    }
    return QMessageBox::NoButton;
}

Messages::Button Messages::boxEscapeButton(Buttons buttons)
{
    for (Button b : {QMessageBox::No, QMessageBox::Cancel}) {
        if (buttons.testFlag(b))
            return b;
    }
    return QMessageBox::NoButton;
}

QString Messages::quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

bool Messages::mayReplace(const QString &path)
{
    // The question is put only when the file is there; nothing but Yes lets the write go ahead.
    return !platform::fileExists(path) ||
           messageDlg(platform::fileName(path) +
                          QStringLiteral("はすでに存在しますが、上書きしますか?"),
                      DialogKind::Confirmation, Button::Yes | Button::No) == Button::Yes;
}
