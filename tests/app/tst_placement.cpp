// The main window opens at its designed place when it fits on the screen,
// else the least distance away that keeps it whole on the screen. CTest runs
// this program on offscreen screens of 800x800 (its own), 1024x768 and 1920x1080.
#include "app/ScreenPlacement.h"
#include "support/FormFixture.h"
#include "support/TestMain.h"

#include <QScreen>

class TestPlacement : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void placeWithin_data();
    void placeWithin();
    void mainWindow_data();
    void mainWindow();
};

namespace {
// The screens the main window is tried on, and where it opens there; -1: the
// window's edge on the screen's edge (right, bottom).
const QList<std::pair<QSize, QPoint>> screens = {
    {QSize(800, 800), QPoint(-1, -1)},
    {QSize(1024, 768), QPoint(180, -1)},
    {QSize(1920, 1080), QPoint(180, 197)},
#ifdef Q_OS_WIN
    // The X server's screen under Wine (scripts/test-windows.sh).
    {QSize(1280, 1024), QPoint(180, 197)},
#endif
};
} // namespace

// Each run is on one of the screens tried.
void TestPlacement::initTestCase()
{
    const QSize size = QGuiApplication::primaryScreen()->availableGeometry().size();
    bool known = false;
    for (const auto &screen : screens)
        known = known || screen.first == size;
    QVERIFY2(known,
             qPrintable(QStringLiteral("screen %1x%2").arg(size.width()).arg(size.height())));
}

void TestPlacement::placeWithin_data()
{
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QPoint>("placed");
    const QRect window(180, 197, 618, 672);
    QTest::newRow("fits: stays") << window << QRect(0, 0, 1920, 1080) << QPoint(180, 197);
    QTest::newRow("exactly fits") << QRect(0, 0, 1024, 768) << QRect(0, 0, 1024, 768)
                                  << QPoint(0, 0);
    QTest::newRow("too low: moves up only") << window << QRect(0, 0, 1024, 768) << QPoint(180, 96);
    QTest::newRow("panel at the bottom") << window << QRect(0, 0, 1366, 740) << QPoint(180, 68);
    QTest::newRow("too far right and low") << window << QRect(0, 0, 640, 800) << QPoint(22, 128);
    QTest::newRow("panel at the top, short screen")
        << window << QRect(0, 27, 1024, 573) << QPoint(180, 27);
    QTest::newRow("second screen to the right")
        << QRect(1100, 197, 618, 672) << QRect(1024, 0, 1024, 768) << QPoint(1100, 96);
    QTest::newRow("screen left of the origin")
        << window << QRect(-1280, 0, 1280, 1024) << QPoint(-618, 197);
}

void TestPlacement::placeWithin()
{
    QFETCH(QRect, frame);
    QFETCH(QRect, area);
    QFETCH(QPoint, placed);
    QCOMPARE(::placeWithin(frame, area), placed);
}

void TestPlacement::mainWindow_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QPoint>("placed");
    for (const auto &[size, placed] : screens)
        QTest::addRow("%dx%d", size.width(), size.height()) << size << placed;
}

void TestPlacement::mainWindow()
{
    QFETCH(QSize, screen);
    QFETCH(QPoint, placed);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    if (area.size() != screen)
        QSKIP("another screen size");
    FormFixture f;
    f.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.form));
    const QRect frame = f.form.frameGeometry();
    // The designed client area 618 x 651 and the menu bar.
    QCOMPARE(f.ui->PageControl1->size(), QSize(618, 651));
    QVERIFY2(area.contains(frame), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                  .arg(frame.x())
                                                  .arg(frame.y())
                                                  .arg(frame.width())
                                                  .arg(frame.height())));
    if (placed.x() < 0)
        QCOMPARE(frame.right(), area.right());
    else
        QCOMPARE(frame.x(), placed.x());
    if (placed.y() < 0)
        QCOMPARE(frame.bottom(), area.bottom());
    else
        QCOMPARE(frame.y(), placed.y());
    // Shown again (after a run) it keeps the place the user gave it.
    f.form.hide();
    f.form.move(frame.topLeft() + QPoint(-20, -10));
    f.form.show();
    QCOMPARE(f.form.pos(), frame.topLeft() + QPoint(-20, -10));
}

FANFILE_TEST_MAIN(TestPlacement)
#include "tst_placement.moc"
