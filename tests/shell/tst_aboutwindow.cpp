// The Help and About commands and the About window.
#include "controls/TBevelLabel.h"
#include "copy/TCopyingForm.h"
#include "forms/TVersionFormControls.h"
#include "shell/TVersionForm.h"
#include "support/FormFixture.h"
#include "support/ModalAnswerer.h"
#include "support/Strings.h"
#include "support/TestDir.h"
#include "support/TestMain.h"

#include <QDesktopServices>
#include <QEnterEvent>
#include <QUrl>

// Takes the addresses the program hands to the desktop instead of opening them.
class UrlCatcher : public QObject {
    Q_OBJECT

public:
    // URL handlers are registered for the whole process and call the slot by its name, so open()
    // has to stay a slot under that name. An address with a scheme not listed here is not caught.
    explicit UrlCatcher(const QStringList &schemes) : m_schemes(schemes)
    {
        for (const QString &scheme : m_schemes)
            QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    // Gives the schemes back, so that later tests do not reach a destroyed object.
    // helpWithNothingToOpenIt() depends on this: a leftover handler for "file" would take the
    // address it expects to fail.
    ~UrlCatcher() override
    {
        for (const QString &scheme : m_schemes)
            QDesktopServices::unsetUrlHandler(scheme);
    }
    QList<QUrl> urls;

public Q_SLOTS:
    void open(const QUrl &url) { urls.append(url); }

private:
    QStringList m_schemes;
};

// Each test builds its own FormFixture, which supplies the main window, the About window and a
// record of the messages shown. Checks that no message appeared, or which one did, read that
// record.
class TestAboutWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void design();
    void widthFollowsTheAddress();
    void linkColourFollowsThePointer();
    void clickOpensTheAddress();
    void menuShowsItModally();
    void helpOpensReadMe();
    void helpWithNothingToOpenIt();
};

namespace {

// Asks for the Active group by name, so the answer is the same whether or not the window has the
// focus.
QColor textColour(const QWidget *w)
{
    return w->palette().color(QPalette::Active, QPalette::WindowText);
}

} // namespace

void TestAboutWindow::design()
{
    FormFixture f;
    TVersionForm *about = f.windows.versionForm;
    QVERIFY(about);
    QCOMPARE(f.form.versionForm(), about);
    QVERIFY(about->isHidden());
    // Made after the main window and before the progress window.
    const QObjectList owned = f.form.children();
    QVERIFY(owned.indexOf(about) < owned.indexOf(f.windows.copyingForm));

    QCOMPARE(about->objectName(), str("TVersionForm"));
    QCOMPARE(about->windowTitle(), str("Fanfileのバージョン情報"));
    QVERIFY(
        !(about->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QCOMPARE(about->palette().color(QPalette::Window), QColor(160, 160, 164));
    QCOMPARE(about->height(), 223);

    TVersionFormControls controls(about);
    auto *ui = &controls;
    // One row per label, so the loop below checks the same five properties on all four.
    struct Label {
        TBevelLabel *label;
        QString text;
        QColor colour;
        int px;
        bool bold;
    };
    const Label labels[] = {
        {ui->BevelLabel2, str("Fanfile"), QColor(0, 255, 0), 64, true},
        {ui->LblVer, str("Ver 1.15"), QColor(255, 0, 0), 32, true},
        {ui->BevelLabel1, str("Copyright (C) 2026 Quillmere"), QColor(128, 0, 128), 21, true},
        {ui->LblURL, ui->LblURL->text(), QColor(255, 255, 0), 13, false},
    };
    for (const Label &l : labels) {
        QCOMPARE(l.label->text(), l.text);
        QCOMPARE(textColour(l.label), l.colour);
        QCOMPARE(l.label->font().pixelSize(), l.px);
        QCOMPARE(l.label->font().bold(), l.bold);
        QCOMPARE(l.label->font().family(), f.form.systemFontName());
    }
    QCOMPARE(ui->BevelLabel2->BevelWidth(), 4u);
    QCOMPARE(ui->BevelLabel2->geometry(), QRect(15, 1, 296, 81));
    QCOMPARE(ui->LblVer->geometry(), QRect(140, 88, 172, 50));
    QCOMPARE(ui->BevelLabel1->geometry(), QRect(8, 164, 305, 37));
    QVERIFY(ui->LblURL->text().startsWith(str("https://")));
    QCOMPARE(ui->LblURL->BevelType(), TBevelLabel::btNone);
    QCOMPARE(ui->LblURL->BevelWidth(), 1u);
    QCOMPARE(ui->LblURL->ColorBrend(), false);
    QCOMPARE(ui->LblURL->ShadowColor(), QColor(128, 128, 128));
    // The pointer stays an arrow over the address although it can be clicked; the colour change is
    // what marks it as a link.
    QCOMPARE(ui->LblURL->cursor().shape(), Qt::ArrowCursor);

    // The emblem: 256 x 256 with transparency, stretched over its control.
    QCOMPARE(ui->Image1->geometry(), QRect(8, 88, 71, 73));
    QVERIFY(ui->Image1->hasScaledContents());
    // The pixmap keeps its full 256 x 256 size while the control is 71 x 73, so the scaling
    // happens when it is drawn.
    const QImage emblem = ui->Image1->pixmap().toImage();
    QCOMPARE(emblem.size(), QSize(256, 256));
    QVERIFY(emblem.hasAlphaChannel());
    // An alpha channel alone could still be opaque throughout; a clear corner pixel shows that the
    // transparency is really there.
    QCOMPARE(emblem.pixelColor(0, 0).alpha(), 0);
}

// The client width is the address label's right edge plus 10, the label as
// wide as its text in the system face.
void TestAboutWindow::widthFollowsTheAddress()
{
    FormFixture f;
    TVersionForm *about = f.windows.versionForm;
    TBevelLabel *url = TVersionFormControls(about).LblURL;
    QCOMPARE(url->pos(), QPoint(8, 199));
    // The text is measured with the label's own font, so the expected width follows whatever
    // system face the machine has.
    QCOMPARE(url->width(), url->fontMetrics().horizontalAdvance(url->text()));
    // With a text 300 pixels wide the window is 8 + 300 + 10 = 318 wide. BevelLabel1 ends at pixel
    // 8 + 305 - 1 = 312, so the address must be at least 295 wide for the check below to pass.
    QCOMPARE(about->width(), 8 + url->width() + 10);
    // Nothing of the window's other captions is cut off by the new width.
    for (QWidget *w : about->findChildren<QWidget *>())
        QVERIFY2(w->geometry().right() < about->width(), qPrintable(w->objectName()));
}

void TestAboutWindow::linkColourFollowsThePointer()
{
    FormFixture f;
    TBevelLabel *url = TVersionFormControls(f.windows.versionForm).LblURL;
    // The events are sent straight to the label, so the test needs neither a visible window nor a
    // real pointer.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(url, &enter);
    QCOMPARE(textColour(url), QColor(255, 0, 0));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(url, &leave);
    QCOMPARE(textColour(url), QColor(255, 255, 0));
    // A second enter shows that the colour changes each time, not just on the first visit.
    QCoreApplication::sendEvent(url, &enter);
    QCOMPARE(textColour(url), QColor(255, 0, 0));
}

void TestAboutWindow::clickOpensTheAddress()
{
    FormFixture f;
    UrlCatcher catcher({str("https")});
    TVersionForm *about = f.windows.versionForm;
    about->show();
    // The click is simulated on a real window, so wait until it is on the screen.
    QVERIFY(QTest::qWaitForWindowExposed(about));
    TBevelLabel *url = TVersionFormControls(about).LblURL;
    // Clicking another label first shows that the address does not open from just anywhere in the
    // window.
    QTest::mouseClick(TVersionFormControls(about).LblVer, Qt::LeftButton);
    QVERIFY(catcher.urls.isEmpty());
    QTest::mouseClick(url, Qt::LeftButton, {}, QPoint(5, 5));
    // Comparing the whole list also proves that one click opens the address exactly once.
    QCOMPARE(catcher.urls, QList<QUrl>{QUrl(url->text())});
    QVERIFY(f.messages.entries.isEmpty());
}

// The menu command shows the window modally until it is closed, as often
// as asked.
void TestAboutWindow::menuShowsItModally()
{
    FormFixture f;
    f.form.show();
    // The second round shows that closing only hides the window, and that the same object can be
    // shown again.
    for (int i = 0; i < 2; ++i) {
        QWidget *shown = nullptr;
        // Has to exist before the command is triggered: trigger() does not return while the modal
        // window is open, so the closing must come from inside that wait.
        ModalAnswerer close([&](QWidget *modal) {
            shown = modal;
            modal->close();
        });
        f.ui->MenuVersion->trigger();
        // If no modal window had appeared, shown would still be null and this would fail.
        QCOMPARE(shown, f.windows.versionForm);
        QVERIFY(f.windows.versionForm->isHidden());
    }
}

// Help hands ReadMe.txt beside the program file to the desktop; whether it
// exists is the desktop's to report, so the program shows nothing itself.
void TestAboutWindow::helpOpensReadMe()
{
    FormFixture f;
    UrlCatcher catcher({str("file")});
    f.ui->MenuHelp->trigger();
    QCOMPARE(catcher.urls, QList<QUrl>{QUrl::fromLocalFile(QCoreApplication::applicationDirPath() +
                                                           str("/ReadMe.txt"))});
    QVERIFY(f.messages.entries.isEmpty());
}

void TestAboutWindow::helpWithNothingToOpenIt()
{
    // No opener on the system (xdg-utils missing, no browser; the offscreen
    // platform has none at all): help says so.
    TestDir empty;
    // The environment belongs to the whole process, so both values are saved before they are
    // changed.
    const QByteArray path = qgetenv("PATH"), browser = qgetenv("BROWSER");
    // An empty folder as the whole search path means that no opener program can be found by name.
    qputenv("PATH", empty.path().toLocal8Bit());
    qunsetenv("BROWSER");
    FormFixture f;
    f.form.MenuHelpClick(nullptr);
    // Restored before the comparison, because a failing QCOMPARE returns at once and would leave
    // the later code with the empty PATH.
    qputenv("PATH", path);
    // qgetenv() gives an empty value for a variable that is not set. In that case BROWSER stays
    // unset instead of being set to nothing.
    if (!browser.isEmpty())
        qputenv("BROWSER", browser);
    const QString help =
        QDir::toNativeSeparators(QCoreApplication::applicationDirPath() + str("/ReadMe.txt"));
    QCOMPARE(
        f.messages.plainTexts(),
        QStringList{QLatin1Char('"') + help +
                    str("\"を開くプログラムが見つかりません。テキストエディタで開いてください。")});
}

FANFILE_TEST_MAIN(TestAboutWindow)
#include "tst_aboutwindow.moc"
