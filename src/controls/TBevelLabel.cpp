/*
 * Paints the caption several times at small offsets to give it a raised or sunken look. The colour
 * and bevel setters store a value and ask for a repaint only when it changed; paintEvent reads
 * them all afresh. Text, font and AutoSize changes go through adjustToText, which resizes the
 * label to sizeHint while FAutoSize is set. QLabel's own painting is not called, so only what
 * paintEvent draws appears.
 */
#include "controls/TBevelLabel.h"

#include <QEvent>
#include <QPainter>

TBevelLabel::TBevelLabel(QWidget *parent) : QLabel(parent)
{
    QFont f = font();
    f.setPointSize(20);
    f.setBold(true);
    setFont(f);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, QColor(0, 128, 128)); // teal
    setPalette(p);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTextFormat(Qt::PlainText);
    // Comes last: setFont above triggers changeEvent, which with FAutoSize already on sizes the
    // label to its still empty text.
    resize(125, 26);
}

QColor TBevelLabel::blend(const QColor &a, const QColor &b)
{
    return QColor((a.red() + b.red()) / 2, (a.green() + b.green()) / 2, (a.blue() + b.blue()) / 2);
}

void TBevelLabel::setHighLightColor(const QColor &value)
{
    if (value == FHighLight)
        return;
    FHighLight = value;
    update();
}

void TBevelLabel::setShadowColor(const QColor &value)
{
    if (value == FShadow)
        return;
    FShadow = value;
    update();
}

void TBevelLabel::setBevelType(BevelTypeValue value)
{
    if (value == FBevelType)
        return;
    FBevelType = value;
    update();
}

void TBevelLabel::setBevelWidth(uint value)
{
    // Raised before the comparison, so passing 0 to a label already at 1 causes no repaint.
    if (value == 0)
        value = 1;
    if (value == FBevelWidth)
        return;
    FBevelWidth = value;
    update();
}

void TBevelLabel::setColorBrend(bool value)
{
    if (value == FColorBrend)
        return;
    FColorBrend = value;
    update();
}

void TBevelLabel::setAutoSize(bool value)
{
    if (value == FAutoSize)
        return;
    FAutoSize = value;
    adjustToText();
}

void TBevelLabel::setText(const QString &text)
{
    QLabel::setText(text);
    adjustToText();
    update();
}

QSize TBevelLabel::sizeHint() const
{
    // The size of the caption as the plain label shows it, mnemonics resolved.
    const QRect r = fontMetrics().boundingRect(QRect(), Qt::TextShowMnemonic, text());
    return QSize(r.width(), fontMetrics().height());
}

QSize TBevelLabel::minimumSizeHint() const
{
    return FAutoSize ? sizeHint() : QSize(0, 0);
}

void TBevelLabel::adjustToText()
{
    if (FAutoSize)
        resize(sizeHint());
}

void TBevelLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        adjustToText();
}

void TBevelLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor face = palette().color(QPalette::Active, QPalette::WindowText);

    // The plain label: background when opaque, then the caption in the
    // label's usual drawing (a doubled "&" shows as one, a single one marks
    // the access key).
    if (autoFillBackground())
        painter.fillRect(rect(), palette().color(backgroundRole()));
    painter.setFont(font());
    const int plainFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic;
    painter.setPen(isEnabled() ? face : palette().color(QPalette::Disabled, QPalette::WindowText));
    painter.drawText(rect(), plainFlags, text());

    // The layers show the caption with only its first "&" removed.
    QString caption = text();
    if (const qsizetype amp = caption.indexOf(QLatin1Char('&')); amp >= 0)
        caption.remove(amp, 1);
    // Drawing at a point places the baseline, drawing in a rectangle the top; adding the ascent
    // lays offset (0, 0) over the plain caption.
    const int ascent = painter.fontMetrics().ascent();
    const auto out = [&](const QColor &colour, int x, int y) {
        painter.setPen(colour);
        painter.drawText(QPoint(x, y + ascent), caption);
    };

    if (!isEnabled()) {
        // The disabled look ignores the bevel settings: white in place, then the disabled text
        // colour over it, one pixel up and left.
        out(Qt::white, 0, 0);
        out(palette().color(QPalette::Disabled, QPalette::Text), -1, -1);
        return;
    }

    // With the default colours, teal (0, 128, 128) and white blend to (127, 191, 191), teal and
    // black to (0, 64, 64).
    const QColor light = FColorBrend ? blend(face, FHighLight) : FHighLight;
    const QColor dark = FColorBrend ? blend(face, FShadow) : FShadow;
    const int w = static_cast<int>(FBevelWidth);
    // Later layers cover earlier ones, so the order decides which colour wins where they overlap.
    // btRightBottom at width 2 draws light at (-1, -1), then dark at (1, 1) and (2, 2).
    switch (FBevelType) {
    case btLeftTop:
        for (int i = w; i >= 1; --i)
            out(dark, -i, -i);
        out(light, 1, 1);
        break;
    case btRightBottom:
        out(light, -1, -1);
        for (int i = 1; i <= w; ++i)
            out(dark, i, i);
        break;
    case btRightTop:
        for (int i = w; i >= 1; --i)
            out(dark, i, -i);
        out(light, -1, 1);
        break;
    case btLeftBottom:
        out(light, 1, -1);
        for (int i = 1; i <= w; ++i)
            out(dark, -i, i);
        break;
    case btNone:
        break;
    }
    // Drawn last to keep the caption's own colour on top; with btNone it is the only layer.
    out(face, 0, 0);
}
