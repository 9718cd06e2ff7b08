// Draws the program's emblem, a fan of file sheets, as a 256 x 256 PNG with
// transparency: fanfile_emblem OUTPUT.png (src/shell/Emblem.png is its output).
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace {

// One sheet, standing on the pivot at (0, 0), its folded corner top right.
void drawSheet(QPainter &p, const QColor &colour, bool front)
{
    const QRectF sheet(-35, -190, 70, 150);
    const qreal fold = 22;
    QPainterPath outline;
    outline.moveTo(sheet.topLeft());
    outline.lineTo(sheet.right() - fold, sheet.top());
    outline.lineTo(sheet.right(), sheet.top() + fold);
    outline.lineTo(sheet.bottomRight());
    outline.lineTo(sheet.bottomLeft());
    outline.closeSubpath();

    QLinearGradient fill(sheet.topLeft(), sheet.bottomRight());
    fill.setColorAt(0, colour.lighter(135));
    fill.setColorAt(1, colour.darker(115));
    p.setPen(QPen(QColor(30, 32, 36), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(fill);
    p.drawPath(outline);

    QPainterPath corner;
    corner.moveTo(sheet.right() - fold, sheet.top());
    corner.lineTo(sheet.right() - fold, sheet.top() + fold);
    corner.lineTo(sheet.right(), sheet.top() + fold);
    corner.closeSubpath();
    p.setBrush(colour.lighter(170));
    p.drawPath(corner);

    if (front) {
        // Lines of text on the front sheet.
        p.setPen(QPen(QColor(30, 32, 36, 170), 5, Qt::SolidLine, Qt::RoundCap));
        for (int i = 0; i < 6; ++i) {
            const qreal y = sheet.top() + 36 + i * 15;
            p.drawLine(QPointF(sheet.left() + 13, y),
                       QPointF(sheet.right() - (i == 5 ? 30 : 12), y));
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    // No application object: drawing paths into an image needs none.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("Emblem.png");

    QImage image(256, 256, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    // The pivot of the fan.
    p.translate(128, 236);
    const QColor colours[] = {QColor(255, 0, 255), QColor(255, 140, 0), QColor(255, 220, 0),
                              QColor(0, 200, 255), QColor(0, 230, 0)};
    const qreal angles[] = {-28, -14, 28, 14, 0};
    for (int i = 0; i < 5; ++i) {
        p.save();
        p.rotate(angles[i]);
        drawSheet(p, colours[i], i == 4);
        p.restore();
    }
    // The rivet that holds the fan.
    p.setPen(QPen(QColor(30, 32, 36), 4));
    p.setBrush(QColor(200, 200, 205));
    p.drawEllipse(QPointF(0, -58), 12, 12);
    p.end();
    return image.save(out) ? 0 : 1;
}
