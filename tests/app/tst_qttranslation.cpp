// Qt's own texts (the standard buttons, the file dialogs) in Japanese, as the
// program loads them at start.
#include "copy/WindowCopyHost.h"
#include "ui/QtMessages.h"
#include "ui/QtTranslation.h"
#include "support/ModalAnswerer.h"
#include "support/Strings.h"
#include "support/TestMain.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

#include <memory>

namespace {

// A button's text as the user reads it: without the access key, "はい(&Y)"
// reads "はい".
QString shown(QString text)
{
    // Takes off a key in brackets at the end only; the next line removes a bare mark inside the
    // text, so "&OK" reads "OK". `text` is a copy, so the button keeps its own.
    text.remove(QRegularExpression(QStringLiteral("\\(&.\\)$")));
    return text.remove(QLatin1Char('&'));
}

QStringList shownTexts(const QList<QAbstractButton *> &buttons)
{
    QStringList texts;
    for (const QAbstractButton *b : buttons)
        texts.append(shown(b->text()));
    return texts;
}

} // namespace

// Both tests build their dialogs after initTestCase() has loaded the translation into the
// application, and read the texts off the open dialogs.
class TestQtTranslation : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void boxButtons_data();
    void boxButtons();
    void fileDialogs_data();
    void fileDialogs();
};

void TestQtTranslation::initTestCase()
{
    // Runs before the other tests; if it fails, QtTest does not run them, as they would only find
    // untranslated texts.
    QVERIFY(loadQtTranslation(*QCoreApplication::instance()));
}

void TestQtTranslation::boxButtons_data()
{
    QTest::addColumn<QMessageBox::StandardButtons>("buttons");
    QTest::addColumn<QStringList>("texts");
    // The texts stand in the order in which boxButtons() asks for the buttons, not the order on
    // the screen, which differs between platforms.
    QTest::newRow("overwrite question")
        << WindowCopyHost::overwriteButtons()
        << QStringList{str("はい"), str("いいえ"), str("全ていいえ"), str("キャンセル")};
    QTest::newRow("ok") << QMessageBox::StandardButtons(QMessageBox::Ok) << QStringList{str("OK")};
}

// The overwrite question shows the system box with Yes, No, No to All and
// Cancel.
void TestQtTranslation::boxButtons()
{
    QFETCH(QMessageBox::StandardButtons, buttons);
    QFETCH(QStringList, texts);
    QtMessages messages;
    QStringList seen;
    std::unique_ptr<ModalAnswerer> a(new ModalAnswerer([&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        QVERIFY(box);
        // button() returns null for a button the box does not have, so `seen` holds just the
        // buttons present. A missing or additional one among these five changes the list and fails
        // the compare.
        for (const QMessageBox::StandardButton b :
             {QMessageBox::Yes, QMessageBox::No, QMessageBox::NoToAll, QMessageBox::Cancel,
              QMessageBox::Ok})
            if (QAbstractButton *button = box->button(b))
                seen.append(shown(button->text()));
        // A number and its negative share only the lowest set bit, which picks one button that is
        // sure to be in the box: Yes (0x4000) for the overwrite question, Ok for the other row.
        box->button(QMessageBox::StandardButton(int(buttons) & -int(buttons)))->click();
    }));
    QWidget owner;
    messages.messageBox(&owner, str("上書きしますか?"), QMessageBox::Question, buttons);
    QCOMPARE(seen, texts);
}

void TestQtTranslation::fileDialogs_data()
{
    QTest::addColumn<bool>("folders");
    QTest::addColumn<QString>("accept");
    QTest::newRow("folder picker") << true << str("追加");
#ifndef Q_OS_WIN
    // Windows opens files with the system's own dialog.
    QTest::newRow("open file") << false << str("開く");
#endif
}

// Qt's own dialog: the button of the program's choosing, Qt's cancel and the
// field labels in Japanese.
void TestQtTranslation::fileDialogs()
{
    QFETCH(bool, folders);
    QFETCH(QString, accept);
    QtMessages messages;
    QStringList buttons;
    QString lookIn, fileName;
    std::unique_ptr<ModalAnswerer> a(new ModalAnswerer([&](QWidget *w) {
        auto *dialog = qobject_cast<QFileDialog *>(w);
        QVERIFY(dialog);
        // These are the object names inside Qt's own file dialog. If one is not found, its
        // variable stays empty and the checks after the call fail.
        if (auto *box = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox")))
            buttons = shownTexts(box->buttons());
        if (auto *label = dialog->findChild<QLabel *>(QStringLiteral("lookInLabel")))
            lookIn = label->text();
        if (auto *label = dialog->findChild<QLabel *>(QStringLiteral("fileNameLabel")))
            fileName = label->text();
        // Closes the dialog without a choice; the texts have to be read before it.
        dialog->reject();
    }));
    if (folders)
        messages.pickFolders(nullptr, str("コピー先フォルダの追加-Fanfile"));
    else
        messages.openFiles(nullptr, str("ファイルの追加-Fanfile"), str("すべてのファイル (*)"));
    // The accept button is the one that differs by row; cancel is expected in both.
    QVERIFY(buttons.contains(accept));
    QVERIFY(buttons.contains(str("キャンセル")));
    QVERIFY(!lookIn.isEmpty() && !fileName.isEmpty());
    // Two Latin letters in a row mean an untranslated label such as "File name:". A single one is
    // allowed, since a Japanese label can carry its access key as "(&N)".
    for (const QString &label : {lookIn, fileName})
        QVERIFY2(!label.contains(QRegularExpression(QStringLiteral("[A-Za-z]{2}"))),
                 qPrintable(label));
}

FANFILE_TEST_MAIN(TestQtTranslation)
#include "tst_qttranslation.moc"
