#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

class QAbstractItemView;

// Accepts file drops on a list: drags of local files that offer the copy or
// the link action. The drop is always answered with copy (or link when only
// link is offered), never move, so the drag source keeps its files.
class TFileDropTarget : public QObject {
    Q_OBJECT

public:
    explicit TFileDropTarget(QObject *parent = nullptr);

    // Starts taking drops on `view` (its viewport receives them).
    void bind(QAbstractItemView *view);
    QAbstractItemView *target() const { return m_view; }

Q_SIGNALS:
    // The dropped paths in the order the drag source gave them.
    void dropped(const QStringList &paths);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAbstractItemView *m_view = nullptr;
    // The viewport events come to, kept apart from the view: while the view
    // is destroyed its viewport still has events, and the view is no longer
    // one to ask.
    QPointer<QWidget> m_viewport;
};
