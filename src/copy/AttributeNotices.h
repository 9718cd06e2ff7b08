#pragma once

#include "platform/SystemResult.h"

#include <QHash>
#include <QString>
#include <QStringList>

// The destinations of a run (by their index in the plan) whose file system
// refused to set the attributes of the copies (read-only, hidden, system),
// so that the files were copied without them: the first reason each gave
// and the number of such files, told once per destination at the end.
class AttributeNotices {
public:
    // A file copied into `destination` without its attributes, for `why`.
    void note(qsizetype destination, const platform::SystemResult &why);
    bool empty() const { return m_notices.isEmpty(); }

    // One message for each destination noted, in the order of
    // `destinations` (the plan's destination paths); `move` says that the
    // sources of those files were kept.
    QStringList messages(const QStringList &destinations, bool move) const;

private:
    struct Notice {
        platform::SystemResult why;
        qint64 files = 0;
    };
    QHash<qsizetype, Notice> m_notices;
};
