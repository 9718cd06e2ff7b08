/*
 * Checks a bevelled text label mostly by its pixels. A helper builds a label whose layers each
 * have one flat colour, the label is grabbed into an image, and the image is reduced either to one
 * bounding box per colour or to a mask of a single colour. The tests then compare the offsets
 * between those boxes, or whole masks, so no reference pictures are needed. The rest checks
 * defaults, colour mixing, automatic sizing, and that a property repaints the label only when its
 * value changes.
 */
#include "controls/TBevelLabel.h"
#include "support/TestMain.h"

#include <QImage>
#include <QMap>

namespace {

const QColor Background(0, 0, 255);
const QColor Lime(0, 255, 0);

// A label drawn without antialiasing on an opaque blue background, so that
// every pixel has exactly one of the layer colours.
std::unique_ptr<TBevelLabel> makeLabel(const QString &caption)
{
    auto label = std::make_unique<TBevelLabel>();
    // Must be off, or the caption set below could replace the fixed 160 x 60 size.
    label->setAutoSize(false);
    QFont f = label->font();
    // Pixels rather than points, so the glyph size doesn't depend on the screen's resolution.
    f.setPixelSize(30);
    f.setStyleStrategy(QFont::NoAntialias);
    label->setFont(f);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, Lime);
    p.setColor(QPalette::Window, Background);
    label->setPalette(p);
    label->setAutoFillBackground(true);
    label->setText(caption);
    label->resize(160, 60);
    return label;
}

// The bounding box of the pixels of each colour.
QMap<QRgb, QRect> boxes(const QImage &image)
{
    QMap<QRgb, QRect> result;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // The alpha byte is forced to ff so that the keys equal what QColor::rgb() returns.
            const QRgb c = image.pixel(x, y) | 0xff000000u;
            // A colour seen for the first time gets a null rectangle, and uniting with that yields
            // the single pixel. Pixels (3,5) and (7,2) give left 3, top 2, right 7, bottom 5.
            result[c] = result[c].united(QRect(x, y, 1, 1));
        }
    }
    return result;
}

QImage render(TBevelLabel &label)
{
    return label.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Keeps the exact shape of one colour, where boxes() keeps only its extents.
QImage mask(const QImage &image, const QColor &colour)
{
    QImage m(image.size(), QImage::Format_Mono);
    // QImage leaves new pixel data uninitialised, so the unset pixels need clearing.
    m.fill(0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) | 0xff000000u) == colour.rgb())
                m.setPixel(x, y, 1);
    return m;
}

class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // False lets the event go on to the label, which still paints as usual.
        return false;
    }
};

} // namespace

// Qt Test runs the private slots in order of declaration. A slot ending in _data fills the table
// for its namesake, which then runs once per row.
class TestBevelLabel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void defaults();
    void blend_data();
    void blend();
    void layers_data();
    void layers();
    void noneShowsOnlyFace();
    void disabledLook();
    void ampersands();
    void setterRepaintsOnlyOnChange_data();
    void setterRepaintsOnlyOnChange();
    void autoSizeFollowsCaption();
};

void TestBevelLabel::defaults()
{
    TBevelLabel label;
    QCOMPARE(label.size(), QSize(125, 26));
    QCOMPARE(label.HighLightColor(), QColor(Qt::white));
    QCOMPARE(label.ShadowColor(), QColor(Qt::black));
    QCOMPARE(label.BevelType(), TBevelLabel::btRightBottom);
    QCOMPARE(label.BevelWidth(), 2u);
    QVERIFY(label.ColorBrend());
    QVERIFY(label.font().bold());
    QCOMPARE(label.font().pointSize(), 20);
    QCOMPARE(label.palette().color(QPalette::WindowText), QColor(0, 128, 128));

    // Zero is raised to 1, not stored.
    label.setBevelWidth(0);
    QCOMPARE(label.BevelWidth(), 1u);
}

void TestBevelLabel::blend_data()
{
    QTest::addColumn<QColor>("a");
    QTest::addColumn<QColor>("b");
    QTest::addColumn<QColor>("expected");
    // The channels are added before halving: 255 + 255 gives 255, while halving each first would
    // give 127 + 127 = 254.
    QTest::newRow("lime+white") << Lime << QColor(Qt::white) << QColor(127, 255, 127);
    QTest::newRow("lime+black") << Lime << QColor(Qt::black) << QColor(0, 127, 0);
    QTest::newRow("rounds down") << QColor(1, 3, 255) << QColor(0, 0, 0) << QColor(0, 1, 127);
}

void TestBevelLabel::blend()
{
    QFETCH(QColor, a);
    QFETCH(QColor, b);
    QFETCH(QColor, expected);
    QCOMPARE(TBevelLabel::blend(a, b), expected);
}

void TestBevelLabel::layers_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("brend");
    for (bool brend : {true, false}) {
        // At width 1 both layers have the same offset; width 3 tells the dark one, which moves by
        // the width, from the light one, which stays at one pixel.
        for (int w : {1, 3}) {
            const char *suffix = brend ? "blend" : "plain";
            QTest::addRow("LeftTop W%d %s", w, suffix) << int(TBevelLabel::btLeftTop) << w << brend;
            QTest::addRow("RightBottom W%d %s", w, suffix)
                << int(TBevelLabel::btRightBottom) << w << brend;
            QTest::addRow("RightTop W%d %s", w, suffix)
                << int(TBevelLabel::btRightTop) << w << brend;
            QTest::addRow("LeftBottom W%d %s", w, suffix)
                << int(TBevelLabel::btLeftBottom) << w << brend;
        }
    }
}

void TestBevelLabel::layers()
{
    QFETCH(int, type);
    QFETCH(int, width);
    QFETCH(bool, brend);
    // The leading space leaves blank width before the H for a layer that reaches up to 3 pixels to
    // its left.
    auto label = makeLabel(QStringLiteral(" HIT"));
    label->setBevelType(TBevelLabel::BevelTypeValue(type));
    label->setBevelWidth(uint(width));
    label->setColorBrend(brend);
    label->setHighLightColor(QColor(255, 255, 255));
    label->setShadowColor(QColor(0, 0, 0));

    const QColor light = brend ? QColor(127, 255, 127) : QColor(255, 255, 255);
    const QColor dark = brend ? QColor(0, 127, 0) : QColor(0, 0, 0);
    const QMap<QRgb, QRect> b = boxes(render(*label));
    // Exactly these four colours may occur. This also guards the lookups below, since value()
    // returns a null rectangle for a missing colour.
    QCOMPARE(QSet<QRgb>(b.keyBegin(), b.keyEnd()),
             (QSet<QRgb>{Background.rgb(), Lime.rgb(), light.rgb(), dark.rgb()}));

    const QRect face = b.value(Lime.rgb());
    const QRect l = b.value(light.rgb());
    const QRect d = b.value(dark.rgb());
    // The one-pixel light edge and the W-deep dark layer, each on its side.
    switch (type) {
    case TBevelLabel::btLeftTop:
        // With width 3 and a face starting at (20,15), the dark layer starts at (17,12).
        QCOMPARE(d.topLeft(), face.topLeft() - QPoint(width, width));
        QCOMPARE(l.bottomRight(), face.bottomRight() + QPoint(1, 1));
        // The dark layer is the caption moved up and left, so it must end short of the face on the
        // other two sides.
        QVERIFY(d.right() < face.right() && d.bottom() < face.bottom());
        break;
    case TBevelLabel::btRightBottom:
        QCOMPARE(l.topLeft(), face.topLeft() - QPoint(1, 1));
        QCOMPARE(d.bottomRight(), face.bottomRight() + QPoint(width, width));
        QVERIFY(l.right() < face.right() && l.bottom() < face.bottom());
        break;
    case TBevelLabel::btRightTop:
        QCOMPARE(d.right(), face.right() + width);
        QCOMPARE(d.top(), face.top() - width);
        QCOMPARE(l.left(), face.left() - 1);
        QCOMPARE(l.bottom(), face.bottom() + 1);
        break;
    case TBevelLabel::btLeftBottom:
        QCOMPARE(d.left(), face.left() - width);
        QCOMPARE(d.bottom(), face.bottom() + width);
        QCOMPARE(l.right(), face.right() + 1);
        QCOMPARE(l.top(), face.top() - 1);
        break;
    }
}

void TestBevelLabel::noneShowsOnlyFace()
{
    auto label = makeLabel(QStringLiteral(" HIT"));
    label->setBevelType(TBevelLabel::btNone);
    // Width and red highlight are set to be conspicuous: any layer still drawn would add a third
    // colour.
    label->setBevelWidth(4);
    label->setHighLightColor(QColor(255, 0, 0));
    const QMap<QRgb, QRect> b = boxes(render(*label));
    QCOMPARE(QSet<QRgb>(b.keyBegin(), b.keyEnd()), (QSet<QRgb>{Background.rgb(), Lime.rgb()}));
}

void TestBevelLabel::disabledLook()
{
    auto plain = makeLabel(QStringLiteral(" HIT"));
    plain->setBevelType(TBevelLabel::btNone);
    // Same caption and font as the disabled label, so this box serves as its reference position.
    const QRect face = boxes(render(*plain)).value(Lime.rgb());

    auto label = makeLabel(QStringLiteral(" HIT"));
    label->setBevelType(TBevelLabel::btLeftTop);
    label->setBevelWidth(3);
    label->setEnabled(false);
    const QColor grey = label->palette().color(QPalette::Disabled, QPalette::Text);
    const QMap<QRgb, QRect> b = boxes(render(*label));
    // Lime is absent from the set: a disabled label doesn't show its normal face.
    QCOMPARE(QSet<QRgb>(b.keyBegin(), b.keyEnd()),
             (QSet<QRgb>{Background.rgb(), QColor(Qt::white).rgb(), grey.rgb()}));
    // The offset is 1 although the width is 3, so the bevel width plays no part here.
    QCOMPARE(b.value(grey.rgb()).topLeft(), face.topLeft() - QPoint(1, 1));
    QCOMPARE(b.value(QColor(Qt::white).rgb()).bottomRight(), face.bottomRight());
}

void TestBevelLabel::ampersands()
{
    // A single "&" is dropped from the layers...
    auto single = makeLabel(QStringLiteral("a&b"));
    auto reference = makeLabel(QStringLiteral("ab"));
    // makeLabel() keeps the default bevel: black mixed with lime gives (0,127,0), at an offset of
    // 2.
    const QColor dark(0, 127, 0);
    QCOMPARE(mask(render(*single), dark), mask(render(*reference), dark));

    // ...and so a lone "&" leaves no layer at all, while "&&" shows one "&".
    auto lone = makeLabel(QStringLiteral("&"));
    QCOMPARE(boxes(render(*lone)).keys(), QList<QRgb>{Background.rgb()});
    auto doubled = makeLabel(QStringLiteral("&&"));
    const QMap<QRgb, QRect> b = boxes(render(*doubled));
    QVERIFY(b.contains(dark.rgb()));
    QCOMPARE(b.value(dark.rgb()).bottomRight(), b.value(Lime.rgb()).bottomRight() + QPoint(2, 2));
}

void TestBevelLabel::setterRepaintsOnlyOnChange_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<QVariant>("same");
    QTest::addColumn<QVariant>("other");
    // "same" has to equal the label's default, because makeLabel() doesn't set these properties. A
    // changed default must be changed here too.
    QTest::newRow("HighLightColor")
        << "HighLightColor" << QVariant(QColor(Qt::white)) << QVariant(QColor(Qt::red));
    QTest::newRow("ShadowColor") << "ShadowColor" << QVariant(QColor(Qt::black))
                                 << QVariant(QColor(Qt::gray));
    QTest::newRow("BevelType") << "BevelType" << QVariant::fromValue(TBevelLabel::btRightBottom)
                               << QVariant::fromValue(TBevelLabel::btLeftTop);
    QTest::newRow("BevelWidth") << "BevelWidth" << QVariant(2u) << QVariant(5u);
    QTest::newRow("ColorBrend") << "ColorBrend" << QVariant(true) << QVariant(false);
}

void TestBevelLabel::setterRepaintsOnlyOnChange()
{
    QFETCH(QString, property);
    QFETCH(QVariant, same);
    QFETCH(QVariant, other);
    auto label = makeLabel(QStringLiteral("Fanfile"));
    // A hidden widget gets no paint events, so the label must really be on screen.
    label->show();
    QVERIFY(QTest::qWaitForWindowExposed(label.get()));
    PaintCounter counter;
    label->installEventFilter(&counter);
    // Delivers paints left over from showing the window; the count is reset only afterwards, or
    // they would be blamed on the first setter.
    QCoreApplication::processEvents();
    counter.paints = 0;

    const QByteArray name = property.toLatin1();
    // setProperty() returns false for an undeclared name, so a misspelt row fails here.
    QVERIFY(label->setProperty(name.constData(), same));
    // A repaint request is only queued, so events must be processed before a count of 0 means
    // anything.
    QCoreApplication::processEvents();
    QCOMPARE(counter.paints, 0);

    QVERIFY(label->setProperty(name.constData(), other));
    // Keeps processing events until the paint arrives or the time runs out.
    QTRY_VERIFY(counter.paints > 0);
    QCOMPARE(label->property(name.constData()), other);
}

void TestBevelLabel::autoSizeFollowsCaption()
{
    TBevelLabel label;
    label.setText(QStringLiteral("コピー中..."));
    const QSize shortSize = label.size();
    // The same text twice on one line: wider, but no taller.
    label.setText(QStringLiteral("コピー中...コピー中..."));
    QVERIFY(label.width() > shortSize.width());
    QCOMPARE(label.height(), shortSize.height());

    label.setAutoSize(false);
    label.resize(300, 80);
    // Much shorter than the previous caption, so a label still sizing itself would shrink.
    label.setText(QStringLiteral("x"));
    QCOMPARE(label.size(), QSize(300, 80));
}

FANFILE_TEST_MAIN(TestBevelLabel)
#include "tst_bevellabel.moc"
