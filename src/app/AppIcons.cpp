/*
 * Draws small toolbar and tab pictures with QPainter instead of loading image files. Each public
 * function hands a drawing function to paint(), which prepares a transparent square pixmap, runs
 * the drawing on it and wraps the result in an icon. The coordinates are pixels of that square, so
 * they have to change together with the size passed to paint(). Shapes drawn later cover earlier
 * ones, which makes the order of the calls part of the picture.
 */
#include "app/AppIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>
#include <functional>

namespace {

QIcon paint(int size, const std::function<void(QPainter &)> &draw)
{
    QPixmap pixmap(size, size);
    // A new pixmap has undefined contents, so it is cleared before anything is drawn.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    return QIcon(pixmap);
}

// A sheet of paper with a folded corner.
void sheet(QPainter &p, const QRectF &r, const QColor &fill)
{
    QPainterPath path;
    // The cut corner takes 30% of the width in both directions: a sheet 14 wide at (3, 2) has its
    // slanted edge from (12.8, 2) to (17, 6.2).
    const qreal fold = r.width() * 0.3;
    path.moveTo(r.topLeft());
    path.lineTo(r.right() - fold, r.top());
    path.lineTo(r.right(), r.top() + fold);
    path.lineTo(r.bottomRight());
    path.lineTo(r.bottomLeft());
    path.closeSubpath();
    p.setPen(QPen(QColor(70, 70, 80), 1));
    p.setBrush(fill);
    p.drawPath(path);
}

void arrow(QPainter &p, QPointF from, QPointF to, const QColor &colour)
{
    p.setPen(QPen(colour, 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(from, to);
    // d is the unit vector along the arrow and n the one across it. The two points must differ, or
    // the division is by zero. From (2, 12) to (8, 12), d is (1, 0) and n is (0, 1), so the head
    // has its tip at (10, 12), 2 beyond the end, and its back corners at (4, 16) and (4, 8).
    const QPointF d = (to - from) / std::hypot(to.x() - from.x(), to.y() - from.y());
    const QPointF n(-d.y(), d.x());
    QPolygonF head{to + d * 2, to - d * 4 + n * 4, to - d * 4 - n * 4};
    // Without this the wide pen of the shaft would also outline the head and enlarge it.
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPolygon(head);
}

} // namespace

namespace AppIcons {

QIcon settingsTab()
{
    return paint(20, [](QPainter &p) {
        // Sliders of a settings panel.
        p.setPen(QPen(QColor(60, 60, 70), 1.5));
        for (int i = 0; i < 3; ++i)
            p.drawLine(QPointF(3, 5 + i * 5), QPointF(17, 5 + i * 5));
        p.setBrush(QColor(0, 128, 128));
        p.setPen(QPen(QColor(30, 30, 40), 1));
        // The knobs sit on the lines above, at heights 5, 10 and 15; moving a line means moving
        // its knob.
        p.drawEllipse(QPointF(7, 5), 2.5, 2.5);
        p.drawEllipse(QPointF(13, 10), 2.5, 2.5);
        p.drawEllipse(QPointF(9, 15), 2.5, 2.5);
    });
}

QIcon executeTab()
{
    return paint(20, [](QPainter &p) {
        p.setPen(QPen(QColor(30, 30, 40), 1));
        p.setBrush(QColor(220, 40, 40));
        p.drawPolygon(QPolygonF{QPointF(5, 3), QPointF(17, 10), QPointF(5, 17)});
    });
}

QIcon loadConfig()
{
    return paint(24, [](QPainter &p) {
        sheet(p, QRectF(3, 2, 14, 18), QColor(245, 240, 255));
        arrow(p, QPointF(20, 6), QPointF(12, 14), QColor(128, 0, 128));
    });
}

QIcon saveConfig()
{
    return paint(24, [](QPainter &p) {
        p.setPen(QPen(QColor(40, 40, 60), 1));
        p.setBrush(QColor(40, 80, 200));
        p.drawRoundedRect(QRectF(3, 3, 18, 18), 2, 2);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(7, 3, 10, 7));
        p.setBrush(QColor(200, 210, 230));
        p.drawRect(QRectF(6, 13, 12, 8));
    });
}

QIcon copyRun()
{
    return paint(24, [](QPainter &p) {
        sheet(p, QRectF(2, 2, 11, 14), QColor(255, 255, 255));
        // Drawn second, so it covers the strip from x = 11 to 13 where the sheets overlap.
        sheet(p, QRectF(11, 8, 11, 14), QColor(255, 230, 230));
        // The shaft is only 2 long while the head reaches 4 back from the end point, so just the
        // head is seen.
        arrow(p, QPointF(7, 19), QPointF(9, 19), QColor(220, 0, 0));
    });
}

QIcon moveRun()
{
    return paint(24, [](QPainter &p) {
        sheet(p, QRectF(11, 5, 11, 14), QColor(230, 255, 230));
        arrow(p, QPointF(2, 12), QPointF(8, 12), QColor(0, 128, 0));
    });
}

} // namespace AppIcons
