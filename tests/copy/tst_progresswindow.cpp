#include "CopyFixture.h"
#include "support/Strings.h"
#include "support/TestMain.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>

// The progress window as designed, its Cancel button and its refusal to
// close during a run.
class TestProgressWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void layout_data();
    void layout();
    void window();
    void cancelButton();
    void escapeCancelsLikeTheButton();
    void closeOnlyWithMainWindowShown();
    void barFullPastItsCount();
    void longNameShortenedInTheMiddle();
};

void TestProgressWindow::layout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry"); // width -1: sized by its caption
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("px");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QColor>("colour");
    const auto row = [](const char *name, QRect g, const char *text, int px, bool bold, QColor c) {
        QTest::newRow(name) << QString(QLatin1String(name)) << g << str(text) << px << bold << c;
    };
    row("LblCopying", {14, 11, -1, -1}, "コピー中...", 37, true, Qt::red);
    row("LblFileName", {14, 62, 330, 31}, "FileName", 12, false, Qt::white);
    row("LblProgress", {14, 99, 330, 31}, "0/0 バイト", 12, false, Qt::white);
    row("BtnCancelCopy", {265, 140, 85, 32}, "キャンセル", 15, true, QColor(255, 0, 255));
    row("LblCopyingMsg", {14, 193, 330, 53},
        "キャンセルボタンをクリックしてもコピーが中断するのに時間がかかる場合があります。", 12,
        false, Qt::white);
}

void TestProgressWindow::layout()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    QFETCH(int, px);
    QFETCH(bool, bold);
    QFETCH(QColor, colour);
    CopyFixture f;
    auto *w = f.form.copyingForm()->findChild<QWidget *>(name);
    QVERIFY(w);
    QCOMPARE(w->parentWidget()->objectName(), QStringLiteral("PanelCopying"));
    if (geometry.width() >= 0)
        QCOMPARE(w->geometry(), geometry);
    else
        QCOMPARE(w->pos(), geometry.topLeft());
    if (auto *label = qobject_cast<QLabel *>(w)) {
        QCOMPARE(label->text(), text);
        QCOMPARE(label->palette().color(QPalette::WindowText), colour);
        // The caption fits, even the longest one a run sets.
        if (name == QLatin1String("LblCopying")) {
            label->setText(QStringLiteral("キャンセル処理中..."));
            QVERIFY(label->geometry().right() < 364);
        }
    } else {
        auto *button = qobject_cast<QPushButton *>(w);
        QCOMPARE(button->text(), text);
        QCOMPARE(button->palette().color(QPalette::ButtonText), colour);
        QVERIFY(button->sizeHint().width() <= button->width() + 6);
    }
    QCOMPARE(w->font().pixelSize(), px);
    QCOMPARE(w->font().bold(), bold);
    QCOMPARE(w->font().family(), f.form.systemFontName());
}

void TestProgressWindow::window()
{
    CopyFixture f;
    TCopyingForm *w = f.form.copyingForm();
    QCOMPARE(w->objectName(), QStringLiteral("TCopyingForm"));
    QVERIFY(w->isWindow());
    QVERIFY(!w->isVisible());
    QCOMPARE(w->windowTitle(), QStringLiteral("Fanfile"));
    QCOMPARE(w->size(), QSize(364, 246));
    QCOMPARE(w->minimumSize(), w->maximumSize());
    QVERIFY(!(w->windowFlags() & Qt::WindowMaximizeButtonHint));
    QCOMPARE(w->font().pixelSize(), 11);
    QCOMPARE(w->font().family(), f.form.systemFontName());

    auto *panel = w->findChild<QWidget *>(QStringLiteral("PanelCopying"));
    QCOMPARE(panel->geometry(), QRect(0, 0, 364, 246));
    QVERIFY(panel->autoFillBackground());
    QCOMPARE(panel->palette().color(QPalette::Window), QColor(Qt::black));

    QProgressBar *bar = f.progress->ProgressBar1;
    QCOMPARE(bar->geometry(), QRect(14, 155, 243, 17));
    QCOMPARE(bar->minimum(), 0);
    QVERIFY(!bar->isTextVisible());
    QCOMPARE(bar->palette().color(QPalette::Highlight), QColor(0, 255, 0));
    QCOMPARE(bar->palette().color(QPalette::Base), QColor(Qt::black));
}

void TestProgressWindow::cancelButton()
{
    CopyFixture f;
    QPushButton *cancel = f.progress->BtnCancelCopy;
    QSignalSpy cancels(f.form.copyingForm(), &TCopyingForm::cancelRequested);
    cancel->click();
    QCOMPARE(cancels.size(), 1);
    QVERIFY(!cancel->isEnabled());
    QCOMPARE(f.progress->LblCopying->text(), QStringLiteral("キャンセル処理中..."));

    // A press while a cancel is pending changes nothing.
    f.progress->LblCopying->setText(QStringLiteral("x"));
    f.form.copyingForm()->BtnCancelCopyClick(cancel);
    QCOMPARE(f.progress->LblCopying->text(), QStringLiteral("x"));
    QCOMPARE(cancels.size(), 1);
}

// Escape in the progress window during a move: the run stops as after a
// press of Cancel (the row in hand and the later ones stay), and a second
// Escape changes nothing.
void TestProgressWindow::escapeCancelsLikeTheButton()
{
    CopyFixture f;
    TestDir dir;
    QStringList sources;
    for (int i = 1; i <= 3; ++i)
        sources << dir.file(QStringLiteral("src/%1.txt").arg(i), QByteArray::number(i));
    const QString dst = dir.folder(QStringLiteral("dst"));
    dir.file(QStringLiteral("dst/2.txt"), "old");
    f.form.AddCopyFiles(sources);
    f.form.AddPasteFoldas({dst});
    QString caption;
    bool enabled = true;
    int cancels = 0;
    connect(f.form.copyingForm(), &TCopyingForm::cancelRequested, this, [&] { ++cancels; });
    f.messages.onShow = [&](const ScriptedMessages::Entry &) {
        if (!QTest::qWaitForWindowActive(f.form.copyingForm()))
            return;
        QTest::keyClick(f.form.copyingForm(), Qt::Key_Escape);
        caption = f.progress->LblCopying->text();
        enabled = f.progress->BtnCancelCopy->isEnabled();
        QTest::keyClick(f.form.copyingForm(), Qt::Key_Escape);
    };
    f.messages.buttonAnswers.enqueue(QMessageBox::Yes);
    f.ui->BtnMove->click();

    QCOMPARE(cancels, 1);
    QCOMPARE(caption, QStringLiteral("キャンセル処理中..."));
    QVERIFY(!enabled);
    QCOMPARE(treeOf(dst), strings({"1.txt = 1", "2.txt = 2"}));
    QCOMPARE(f.form.isNoCopyed(), QList<bool>({false, true, true}));
    QCOMPARE(f.sourceRows(), sources.mid(1));
    QVERIFY(f.idle());
}

void TestProgressWindow::closeOnlyWithMainWindowShown()
{
    CopyFixture f;
    TCopyingForm *w = f.form.copyingForm();
    w->show();
    QVERIFY(!w->close()); // the main window is hidden, as during a run
    QVERIFY(w->isVisible());
    f.form.show();
    QVERIFY(w->close());
    QVERIFY(!w->isVisible());
}

// Files made during a run are copied beyond the count it began with; the
// bar then stays full instead of stopping short where it last was.
void TestProgressWindow::barFullPastItsCount()
{
    CopyFixture f;
    TCopyingForm *w = f.form.copyingForm();
    w->startRun(QStringLiteral("コピー中..."), 4);
    w->setPosition(3);
    w->setPosition(6);
    QCOMPARE(f.progress->ProgressBar1->value(), 4);
}

// A path of 300 characters keeps its start and its end in sight, and is
// whole in the tooltip; a short one is shown as it is.
void TestProgressWindow::longNameShortenedInTheMiddle()
{
    CopyFixture f;
    TCopyingForm *w = f.form.copyingForm();
    QLabel *label = f.progress->LblFileName;
    QString path = QStringLiteral("C:\\Users\\taro");
    while (path.size() < 290)
        path += QStringLiteral("\\project_archive");
    path = path.left(290) + QStringLiteral("\\last.docx");
    w->setFileName(path);
    const QString shown = label->text();
    QVERIFY(shown.size() < path.size());
    QVERIFY(shown.startsWith(QStringLiteral("C:\\Users")));
    QVERIFY(shown.endsWith(QStringLiteral("\\last.docx")));
    QVERIFY(label->fontMetrics().horizontalAdvance(shown) <= label->contentsRect().width());
    QCOMPARE(label->toolTip(), path);

    w->setFileName(str("報告.txt"));
    QCOMPARE(label->text(), str("報告.txt"));
    QVERIFY(label->toolTip().isEmpty());
}

FANFILE_TEST_MAIN(TestProgressWindow)
#include "tst_progresswindow.moc"
