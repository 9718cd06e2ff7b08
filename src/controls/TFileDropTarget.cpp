#include "controls/TFileDropTarget.h"

#include <QDir>

#include <QAbstractItemView>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace {

QStringList localPaths(const QMimeData *mime)
{
    QStringList paths;
    if (!mime || !mime->hasUrls())
        return paths;
    for (const QUrl &url : mime->urls()) {
        if (!url.isLocalFile())
            return {};
        QString path = QDir::toNativeSeparators(url.toLocalFile());
        // A folder URL may carry a trailing separator; the root keeps its own.
        while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
            path.chop(1);
        paths.append(path);
    }
    return paths;
}

// The action to answer with, or IgnoreAction when the drag offers neither
// copy nor link.
Qt::DropAction answer(const QDropEvent *event)
{
    const Qt::DropActions offered = event->possibleActions();
    if (offered.testFlag(Qt::CopyAction))
        return Qt::CopyAction;
    if (offered.testFlag(Qt::LinkAction))
        return Qt::LinkAction;
    return Qt::IgnoreAction;
}

} // namespace

TFileDropTarget::TFileDropTarget(QObject *parent) : QObject(parent)
{
}

void TFileDropTarget::bind(QAbstractItemView *view)
{
    if (m_viewport)
        m_viewport->removeEventFilter(this);
    m_view = view;
    m_viewport = view->viewport();
    view->setAcceptDrops(true);
    m_viewport->setAcceptDrops(true);
    view->setDragDropMode(QAbstractItemView::DropOnly);
    m_viewport->installEventFilter(this);
}

bool TFileDropTarget::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_viewport || watched != m_viewport)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDropEvent *>(event);
        const Qt::DropAction action = answer(drag);
        if (action != Qt::IgnoreAction && !localPaths(drag->mimeData()).isEmpty()) {
            drag->setDropAction(action);
            drag->accept();
        } else {
            drag->ignore();
        }
        return true;
    }
    case QEvent::DragLeave:
        return true;
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        const Qt::DropAction action = answer(drop);
        const QStringList paths = localPaths(drop->mimeData());
        if (action == Qt::IgnoreAction || paths.isEmpty()) {
            drop->ignore();
            return true;
        }
        drop->setDropAction(action);
        drop->accept();
        // Handled after the drop has finished, so that the drag source is
        // released before any message box of the handler opens.
        QMetaObject::invokeMethod(
            this, [this, paths] { Q_EMIT dropped(paths); }, Qt::QueuedConnection);
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}
