#include "copy/NumberedName.h"

#include "platform/FileSystem.h"

QString numberedCandidate(const QString &target, quint64 n)
{
    const qsizetype nameStart = target.lastIndexOf(platform::pathSeparator()) + 1;
    qsizetype dot = target.lastIndexOf(QLatin1Char('.'));
    if (dot < nameStart)
        dot = target.size();
    return target.left(dot) + QLatin1Char('(') + QString::number(n) + QLatin1Char(')') +
           target.mid(dot);
}

QString numberedTargetName(const QString &target)
{
    if (!platform::fileExists(target))
        return target;
    for (quint64 n = 1;; ++n) {
        const QString candidate = numberedCandidate(target, n);
        if (!platform::fileExists(candidate))
            return candidate;
    }
}
