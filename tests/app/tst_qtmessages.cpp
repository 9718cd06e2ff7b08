/*
 * Checks the boxes and the folder picker that QtMessages opens, with a ModalAnswerer acting as the
 * user. A test sets up the answerer first and then makes the call that opens the dialog. The
 * answerer's callback copies what the dialog shows into the test's locals and presses a button or
 * rejects the dialog, so that the call can return. The compares come after that and use the
 * copies, not the dialog.
 */
#include "ui/QtMessages.h"
#include "support/ModalAnswerer.h"
#include "support/TestMain.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QPushButton>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

namespace {

// What a box looked like while it was open, held by value so that it can be compared once the box
// is gone. The defaults stay if the callback never ran: plainMessage() expects NoIcon, which is
// also the default, so there it is the caption that proves a box was read.
struct Seen {
    QString objectName;
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    QMessageBox::StandardButton escapeButton = QMessageBox::NoButton;
    bool onTop = false;
    QString family;
};

// Reads the box that opens and presses `press` on it.
ModalAnswerer *answer(Seen &seen, QMessageBox::StandardButton press)
{
    // `seen` is captured by reference and has to outlive the answerer, so the tests declare it
    // before the unique_ptr that takes ownership of this pointer. `press` is copied, as it is gone
    // when answer() returns.
    return new ModalAnswerer([&seen, press](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        // A failed check leaves only the callback, so a window that is not a message box is
        // neither read nor clicked.
        QVERIFY(box);
        seen.objectName = box->objectName();
        seen.caption = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        seen.buttons = box->standardButtons();
        // The box hands out its default button as a pointer, null if there is none;
        // standardButton() turns it back into the enum value the tests compare.
        seen.defaultButton = box->defaultButton() ? box->standardButton(box->defaultButton())
                                                  : QMessageBox::NoButton;
        seen.escapeButton =
            box->escapeButton() ? box->standardButton(box->escapeButton()) : QMessageBox::NoButton;
        seen.onTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        // QFontInfo tells the family really used for drawing, where the label's QFont only tells
        // the one asked for. The name is the one Qt gives the text label of its box; if it is not
        // found, the family stays empty.
        if (auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label")))
            seen.family = QFontInfo(label->font()).family();
        // The click comes last because it closes the box. `press` has to be one of the box's
        // buttons, since button() returns null for any other.
        box->button(press)->click();
    });
}

} // namespace

class TestQtMessages : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void plainMessage();
    void messageDialog_data();
    void messageDialog();
    void systemBox();
    void longPathShownWhole_data();
    void longPathShownWhole();
    void folderPicker();
};

void TestQtMessages::plainMessage()
{
    QtMessages messages;
    Seen seen;
    std::unique_ptr<ModalAnswerer> a(answer(seen, QMessageBox::Ok));
    messages.showMessage(QStringLiteral("\"/tmp/a\"は存在しません。"));
    QCOMPARE(seen.caption, QStringLiteral("Fanfile"));
    QCOMPARE(seen.text, QStringLiteral("\"/tmp/a\"は存在しません。"));
    QCOMPARE(seen.icon, QMessageBox::NoIcon);
    QCOMPARE(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // Japanese in the boxes is drawn with the Japanese face.
    QVERIFY(QFontDatabase::writingSystems(seen.family).contains(QFontDatabase::Japanese));
}

void TestQtMessages::messageDialog_data()
{
    // The enum values travel through the table as int and are cast back in messageDialog().
    QTest::addColumn<int>("kind");
    QTest::addColumn<QMessageBox::StandardButtons>("buttons");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("icon");
    QTest::addColumn<int>("defaultButton");
    QTest::addColumn<int>("press");
    // Presses No while Yes is the default, so a result of No can only come from the click.
    QTest::newRow("confirmation yes/no")
        << int(Messages::DialogKind::Confirmation) << (QMessageBox::Yes | QMessageBox::No) << "確認"
        << int(QMessageBox::Question) << int(QMessageBox::Yes) << int(QMessageBox::No);
    QTest::newRow("information ok")
        << int(Messages::DialogKind::Information) << QMessageBox::StandardButtons(QMessageBox::Ok)
        << "情報" << int(QMessageBox::Information) << int(QMessageBox::Ok) << int(QMessageBox::Ok);
    QTest::newRow("error ok") << int(Messages::DialogKind::Error)
                              << QMessageBox::StandardButtons(QMessageBox::Ok) << "エラー"
                              << int(QMessageBox::Critical) << int(QMessageBox::Ok)
                              << int(QMessageBox::Ok);
}

void TestQtMessages::messageDialog()
{
    QFETCH(int, kind);
    QFETCH(QMessageBox::StandardButtons, buttons);
    QFETCH(QString, caption);
    QFETCH(int, icon);
    QFETCH(int, defaultButton);
    QFETCH(int, press);
    QtMessages messages;
    Seen seen;
    std::unique_ptr<ModalAnswerer> a(answer(seen, QMessageBox::StandardButton(press)));
    const auto result =
        messages.messageDlg(QStringLiteral("本文"), Messages::DialogKind(kind), buttons);
    QCOMPARE(int(result), press);
    QCOMPARE(seen.caption, caption);
    QCOMPARE(int(seen.icon), icon);
    QCOMPARE(seen.buttons, buttons);
    QCOMPARE(int(seen.defaultButton), defaultButton);
}

void TestQtMessages::systemBox()
{
    QtMessages messages;
    Seen seen;
    // Cancel is neither the default (Yes) nor the Esc answer (No), so getting it back shows that
    // the pressed button is what is returned.
    std::unique_ptr<ModalAnswerer> a(answer(seen, QMessageBox::Cancel));
    QWidget owner;
    const auto result =
        messages.messageBox(&owner, QStringLiteral("上書きしますか?"), QMessageBox::Question,
                            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    QCOMPARE(result, QMessageBox::Cancel);
    QCOMPARE(seen.caption, QStringLiteral("Fanfile"));
    QCOMPARE(seen.icon, QMessageBox::Question);
    QCOMPARE(seen.defaultButton, QMessageBox::Yes);
    // Esc answers No, the answer that changes nothing, where Cancel is offered too.
    QCOMPARE(seen.escapeButton, QMessageBox::No);
    QVERIFY(seen.onTop);
}

void TestQtMessages::longPathShownWhole_data()
{
    QTest::addColumn<bool>("systemBox");
    QTest::newRow("question box") << true;
    QTest::newRow("failure message") << false;
}

// A path of 300 characters with no place to break at: the box keeps its
// text whole and shows all of it, in lines that fit on the screen.
void TestQtMessages::longPathShownWhole()
{
    QFETCH(bool, systemBox);
    QString path = QStringLiteral("C:\\Users\\taro\\Documents");
    // The start has 23 characters and each folder adds 19. After 14 folders the path has 289, so a
    // 15th is added, which makes 308, and the cut below leaves exactly 300.
    for (int i = 1; path.size() < 300; ++i)
        path += QStringLiteral("\\project_archive_%1").arg(i, 2, 10, QLatin1Char('0'));
    path.truncate(300);
    const QString text =
        QLatin1Char('"') + path + QStringLiteral("\"にはすでに\"a.txt\"があります");
    QtMessages messages;
    QString seenText, shownText;
    int boxWidth = 0, shownWidth = 0;
    std::unique_ptr<ModalAnswerer> a(new ModalAnswerer([&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        QVERIFY(box);
        seenText = box->text();
        boxWidth = box->width();
        for (auto *label : box->findChildren<QLabel *>()) {
            // The label that draws the text is found by a piece of the path, as its text may hold
            // line breaks that box->text() does not.
            if (label->isVisible() && label->text().contains(QLatin1String("project_archive"))) {
                shownText = label->text();
                shownWidth = label->sizeHint().width();
            }
        }
        box->button(QMessageBox::Ok)->click();
    }));
    if (systemBox)
        messages.messageBox(nullptr, text, QMessageBox::Critical, QMessageBox::Ok);
    else
        messages.showErrorReport(text);
    QCOMPARE(seenText, text);
    // Two breaks make at least three lines. They are counted first, because the remove() below
    // takes them out of shownText itself.
    QVERIFY(shownText.count(QLatin1Char('\n')) >= 2);
    // Without the breaks the text has to be the original again: wrapping may only add line breaks,
    // not drop or replace characters.
    QCOMPARE(shownText.remove(QLatin1Char('\n')), text);
    // The size hint of the label is as wide as its longest line, so a line wider than the box
    // would be caught here.
    QVERIFY2(shownWidth <= boxWidth, qPrintable(QString::number(shownWidth)));
    QVERIFY(boxWidth <= QGuiApplication::primaryScreen()->availableGeometry().width());
}

void TestQtMessages::folderPicker()
{
    QtMessages messages;
    QString title, accept;
    bool multi = false;
    std::unique_ptr<ModalAnswerer> a(new ModalAnswerer([&](QWidget *w) {
        auto *dialog = qobject_cast<QFileDialog *>(w);
        QVERIFY(dialog);
        title = dialog->windowTitle();
        accept = dialog->labelText(QFileDialog::Accept);
        // One view with extended selection is enough; the dialog holds several item views, and not
        // all of them list the folders.
        for (auto *view : dialog->findChildren<QAbstractItemView *>())
            multi = multi || view->selectionMode() == QAbstractItemView::ExtendedSelection;
        // Rejecting is the user's cancel, which has to come back as an empty list.
        dialog->reject();
    }));
    const QStringList picked =
        messages.pickFolders(nullptr, QStringLiteral("コピー先フォルダの追加-Fanfile"));
    QVERIFY(picked.isEmpty());
    QCOMPARE(title, QStringLiteral("コピー先フォルダの追加-Fanfile"));
    QCOMPARE(accept, QStringLiteral("追加"));
    QVERIFY(multi);
}

FANFILE_TEST_MAIN(TestQtMessages)
#include "tst_qtmessages.moc"
