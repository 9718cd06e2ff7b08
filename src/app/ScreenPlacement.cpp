/*
 * Keeps a window on the screen. placeWithin computes the corrected top left corner;
 * ScreenPlacement applies it from its constructor and again from an event filter at the first show
 * event. As a child of the window it is deleted with it.
 */
#include "app/ScreenPlacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QWidget>

#include <algorithm>

QPoint placeWithin(const QRect &frame, const QRect &area)
{
    // Subtracts the overshoot on the right: with right edges at 700 for the frame and 639 for the
    // area, an x of 180 becomes 119. A frame that fits has an overshoot of 0 and stays.
    int x = frame.x() - std::max(0, frame.right() - area.right());
    int y = frame.y() - std::max(0, frame.bottom() - area.bottom());
    return {std::max(x, area.left()), std::max(y, area.top())};
}

ScreenPlacement::ScreenPlacement(QWidget *window, QPoint designed)
    : QObject(window), m_window(window), m_designed(designed)
{
    // Settles the size from the layout before place() measures the window.
    if (QLayout *layout = window->layout())
        layout->activate();
    place();
    window->installEventFilter(this);
}

bool ScreenPlacement::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Show) {
        m_window->removeEventFilter(this);
        place();
    }
    return false;
}

void ScreenPlacement::place()
{
    // Null when no screen contains the designed corner.
    QScreen *screen = QGuiApplication::screenAt(m_designed);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen) {
        m_window->move(m_designed);
        return;
    }
    // The frame (title bar and border) counts once the window has one.
    const QRect frame(m_designed, m_window->frameGeometry().size());
    m_window->move(placeWithin(frame, screen->availableGeometry()));
}
