#include "copy/NumberedName.h"

#include "platform/FileSystem.h"

namespace {

QString numberText(quint64 n)
{
    return QLatin1Char('(') + QString::number(n) + QLatin1Char(')');
}

} // namespace

QString numberedCandidate(const QString &target, quint64 n)
{
    const qsizetype nameStart = target.lastIndexOf(platform::pathSeparator()) + 1;
    qsizetype dot = target.lastIndexOf(QLatin1Char('.'));
    if (dot < nameStart)
        dot = target.size();
    return target.left(dot) + numberText(n) + target.mid(dot);
}

platform::NativeName numberedCandidate(const platform::NativeName &name, quint64 n)
{
    if (n == 0)
        return name;
    const QByteArray number = numberText(n).toLatin1();
    return name.inserted(name.extensionStart(), QLatin1StringView(number));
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
