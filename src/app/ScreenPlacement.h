#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>

class QWidget;

// The least move that brings `frame` inside `area`. A frame larger than the
// area keeps its top left corner inside it, so that the title bar and the
// menu stay reachable.
QPoint placeWithin(const QRect &frame, const QRect &area);

// Opens a fixed-size window at its designed place when it fits on the screen
// there, else the least distance away that makes it fit the screen's
// available area. It places the window at once and once more when the window
// is first shown, when the size of its frame is known; later showings keep
// the place the user gave it.
class ScreenPlacement : public QObject {
public:
    ScreenPlacement(QWidget *window, QPoint designed);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();

    QWidget *m_window;
    QPoint m_designed;
};
