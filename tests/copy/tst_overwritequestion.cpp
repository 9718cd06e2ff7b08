// The overwrite question as the user meets it in a run: the real message
// box with Qt's Japanese buttons, answered with the keys and buttons a user
// presses.
#include "CopyFixture.h"
#include "ui/QtMessages.h"
#include "ui/QtTranslation.h"
#include "support/Strings.h"
#include "support/TestDir.h"
#include "support/TestMain.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include <functional>

class TestOverwriteQuestion : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void answers_data();
    void answers();
    void noToAllThroughARun();
};

namespace {

// The main window on a fresh HOME with the program's real boxes.
struct RealBoxes {
    TestHome home;
    QtMessages messages;
    FanfileWindows windows = createWindows(messages);
    TFanfileMainForm &form = *windows.mainForm;
    TFanfileMainFormControls controls{&form};
    TFanfileMainFormControls *ui = &controls;

    int mode() const { return shownMode(controls); }
};

// Answers every message box that opens while it lives with `act`, and
// counts them; closes the run's report, which follows a run that kept a
// file, and counts it apart.
class EveryBox : public QObject {
public:
    explicit EveryBox(std::function<void(QMessageBox *)> act) : m_act(std::move(act))
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (modal && modal->objectName() == QLatin1String("TRunReportForm")) {
                ++reports;
                modal->close();
                return;
            }
            auto *box = qobject_cast<QMessageBox *>(modal);
            if (!box || box == m_last)
                return;
            m_last = box;
            ++count;
            m_act(box);
        });
        m_timer.start(10);
    }
    int count = 0;
    int reports = 0;

private:
    std::function<void(QMessageBox *)> m_act;
    QTimer m_timer;
    QMessageBox *m_last = nullptr;
};

// A button's text as the user reads it: "全ていいえ(&O)" reads "全ていいえ".
QString shown(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("\\(&.\\)$")));
    return text.remove(QLatin1Char('&'));
}

// The button of `box` that reads `text`.
QAbstractButton *buttonReading(QMessageBox *box, const QString &text)
{
    for (QAbstractButton *button : box->buttons()) {
        if (shown(button->text()) == text)
            return button;
    }
    return nullptr;
}

} // namespace

void TestOverwriteQuestion::initTestCase()
{
    QVERIFY(loadQtTranslation(*QCoreApplication::instance()));
}

void TestOverwriteQuestion::answers_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QByteArray>("target"); // afterwards
    QTest::addColumn<bool>("noCopyed");
    QTest::addColumn<int>("modeAfter");
    // Esc and the title bar's close button answer No: nothing changes.
    QTest::newRow("Esc") << "Esc" << QByteArray("old") << true << 0;
    QTest::newRow("close button") << "close" << QByteArray("old") << true << 0;
    QTest::newRow("Enter: the default, Yes") << "Enter" << QByteArray("new") << false << 0;
    QTest::newRow("いいえ") << str("いいえ") << QByteArray("old") << true << 0;
    QTest::newRow("全ていいえ") << str("全ていいえ") << QByteArray("old") << true << 0;
    // Cancel, clicked, overwrites and switches to overwriting without asking.
    QTest::newRow("キャンセル") << str("キャンセル") << QByteArray("new") << false << 1;
}

void TestOverwriteQuestion::answers()
{
    QFETCH(QString, action);
    QFETCH(QByteArray, target);
    QFETCH(bool, noCopyed);
    QFETCH(int, modeAfter);
    RealBoxes f;
    TestDir dir;
    const QString source = dir.file(str("src/報告.txt"), "new");
    const QString dst = dir.folder(QStringLiteral("dst"));
    dir.file(str("dst/報告.txt"), "old");
    f.form.AddCopyFiles({source});
    f.form.AddPasteFoldas({dst});

    QStringList texts;
    QString defaultText;
    EveryBox boxes([&](QMessageBox *box) {
        for (const QMessageBox::StandardButton b :
             {QMessageBox::Yes, QMessageBox::No, QMessageBox::NoToAll, QMessageBox::Cancel})
            if (QAbstractButton *button = box->button(b))
                texts.append(shown(button->text()));
        if (box->buttons().size() != texts.size())
            texts.append(QStringLiteral("<another button>"));
        if (box->defaultButton())
            defaultText = shown(box->defaultButton()->text());
        if (action == QLatin1String("Esc"))
            QTest::keyClick(box, Qt::Key_Escape);
        else if (action == QLatin1String("close"))
            box->close();
        else if (action == QLatin1String("Enter"))
            QTest::keyClick(box, Qt::Key_Return);
        else if (QAbstractButton *button = buttonReading(box, action))
            button->click();
        else
            box->close();
    });
    f.ui->BtnCopy->click();

    QCOMPARE(boxes.count, 1);
    QCOMPARE(texts, strings({"はい", "いいえ", "全ていいえ", "キャンセル"}));
    QCOMPARE(defaultText, str("はい"));
    QCOMPARE(contentOf(dst + str("/報告.txt")), target);
    QCOMPARE(f.form.isNoCopyed(), QList<bool>{noCopyed});
    QCOMPARE(f.mode(), modeAfter);
}

// A move with four targets that are there: 全ていいえ at the first keeps it
// and every later one without another question, copies what is new, keeps
// the rows whose targets were kept, and leaves the option as it was.
void TestOverwriteQuestion::noToAllThroughARun()
{
    RealBoxes f;
    TestDir dir;
    for (const char *name : {"a.txt", "t/b.txt", "t/sub/c.txt", "d.txt"}) {
        dir.file(QStringLiteral("src/") + QLatin1String(name), "new");
        dir.file(QStringLiteral("dst/") + QLatin1String(name), "old");
    }
    const QString fresh = dir.file(QStringLiteral("src/e.txt"), "new");
    const QStringList rows = {dir(QStringLiteral("src/a.txt")), dir(QStringLiteral("src/t")),
                              dir(QStringLiteral("src/d.txt")), fresh};
    const QString dst = dir(QStringLiteral("dst"));
    f.form.AddCopyFiles(rows);
    f.form.AddPasteFoldas({dst});

    bool notDefault = false;
    EveryBox boxes([&](QMessageBox *box) {
        QAbstractButton *noToAll = box->button(QMessageBox::NoToAll);
        notDefault = noToAll && box->defaultButton() != noToAll;
        if (QAbstractButton *button = buttonReading(box, str("全ていいえ")))
            button->click();
        else
            box->close();
    });
    f.ui->BtnMove->click();

    // One question, and no other box.
    QCOMPARE(boxes.count, 1);
    // The files kept are reported, in the real window, once the move is over.
    QCOMPARE(boxes.reports, 1);
    QVERIFY(notDefault);
    QCOMPARE(treeOf(dst), strings({"a.txt = old", "d.txt = old", "e.txt = new", "t/",
                                   "t/b.txt = old", "t/sub/", "t/sub/c.txt = old"}));
    QCOMPARE(f.form.isNoCopyed(), (QList<bool>{true, true, true, false}));
    QCOMPARE(f.mode(), 0);
    QVERIFY(!QFileInfo::exists(fresh));
    QList<QString> left;
    for (int i = 0; i < f.ui->ListViewCopyFiles->topLevelItemCount(); ++i)
        left.append(f.ui->ListViewCopyFiles->topLevelItem(i)->text(0));
    QCOMPARE(left, rows.first(3));
    for (const QString &row : rows.first(3))
        QVERIFY(QFileInfo::exists(row));
}

FANFILE_TEST_MAIN(TestOverwriteQuestion)
#include "tst_overwritequestion.moc"
