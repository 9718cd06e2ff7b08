#pragma once

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

// Sends a drag of local `paths` onto `target` the way a file manager does:
// enter, move, then drop, offering `actions`. Returns the action the drop
// was answered with (IgnoreAction when refused).
inline Qt::DropAction dropFiles(QWidget *target, const QStringList &paths, Qt::DropActions actions,
                                Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString &p : paths)
        urls.append(QUrl::fromLocalFile(p));
    mime.setUrls(urls);
    const QPoint at(10, 10);
    QDragEnterEvent enter(at, actions, &mime, Qt::LeftButton, modifiers);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return Qt::IgnoreAction;
    QDragMoveEvent move(at, actions, &mime, Qt::LeftButton, modifiers);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(at, actions, &mime, Qt::LeftButton, modifiers);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
}
