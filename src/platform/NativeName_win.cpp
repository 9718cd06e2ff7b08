#include "platform/NativeName.h"

#include "platform/WinSupport_p.h"

#include <QStringList>

namespace platform {

NativeName NativeName::fromText(const QString &name)
{
    return fromNative(name);
}

QString NativeName::text() const
{
    return m_name;
}

namespace win {

namespace {

const QLatin1StringView Prefix("\\\\?\\");
const QLatin1StringView UncPrefix("\\\\?\\UNC\\");

// What GetFullPathNameW makes of `path`: used only for the current folder
// (".", or "C:" for that of drive C), never for a name, which it would cut
// at a trailing dot or space.
QString fullPathOf(const QString &path)
{
    QString buffer(MAX_PATH, Qt::Uninitialized);
    for (;;) {
        const DWORD n = ::GetFullPathNameW(wide(path), DWORD(buffer.size()),
                                           reinterpret_cast<wchar_t *>(buffer.data()), nullptr);
        if (n == 0)
            return {};
        if (n < DWORD(buffer.size())) {
            buffer.truncate(n);
            return buffer;
        }
        buffer.resize(n);
    }
}

// Where the root of a long path ends, its separator included.
qsizetype rootLength(const QString &path)
{
    if (path.startsWith(UncPrefix)) {
        const qsizetype server = path.indexOf(QLatin1Char('\\'), UncPrefix.size());
        const qsizetype share = server < 0 ? -1 : path.indexOf(QLatin1Char('\\'), server + 1);
        return share < 0 ? path.size() : share + 1;
    }
    if (path.startsWith(Prefix)) {
        const qsizetype separator = path.indexOf(QLatin1Char('\\'), Prefix.size());
        return separator < 0 ? path.size() : separator + 1;
    }
    return 0;
}

} // namespace

QString longPath(const QString &given)
{
    if (given.isEmpty())
        return given;
    QString path = given;
    path.replace(QLatin1Char('/'), QLatin1Char('\\'));
    // Already the system's own form (a long path, or a device).
    if (path.startsWith(Prefix) || path.startsWith(QLatin1String("\\\\.\\")))
        return path;

    QString root;
    QString rest;
    if (path.startsWith(QLatin1String("\\\\"))) {
        // \\server\share\rest
        const qsizetype server = path.indexOf(QLatin1Char('\\'), 2);
        const qsizetype share = server < 0 ? -1 : path.indexOf(QLatin1Char('\\'), server + 1);
        root = UncPrefix + path.mid(2, share < 0 ? -1 : share - 2);
        rest = share < 0 ? QString() : path.mid(share + 1);
    } else if (path.size() >= 2 && path.at(1) == QLatin1Char(':')) {
        if (path.size() < 3 || path.at(2) != QLatin1Char('\\')) {
            // "C:name": relative to the current folder of drive C.
            const QString current = fullPathOf(path.left(2));
            return current.isEmpty() ? Prefix + path : longPath(joined(current, path.mid(2)));
        }
        root = Prefix + path.left(2);
        rest = path.mid(3);
    } else {
        // "\rest" is on the current drive (or share); anything else lies in
        // the current folder.
        const QString current = fullPathOf(QStringLiteral("."));
        if (current.isEmpty())
            return Prefix + path;
        if (!path.startsWith(QLatin1Char('\\')))
            return longPath(joined(current, path));
        qsizetype drive = 2; // "C:"
        if (current.startsWith(QLatin1String("\\\\"))) {
            const qsizetype server = current.indexOf(QLatin1Char('\\'), 2);
            drive = server < 0 ? -1 : current.indexOf(QLatin1Char('\\'), server + 1);
        }
        return longPath((drive < 0 ? current : current.left(drive)) + path);
    }

    QStringList parts;
    for (const QString &part : rest.split(QLatin1Char('\\'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            if (!parts.isEmpty())
                parts.removeLast();
            continue;
        }
        parts.append(part);
    }
    return root + QLatin1Char('\\') + parts.join(QLatin1Char('\\'));
}

QString longParent(const QString &path)
{
    const qsizetype root = rootLength(path);
    qsizetype end = path.size();
    while (end > root && path.at(end - 1) == QLatin1Char('\\'))
        --end;
    const qsizetype cut = end > 0 ? path.lastIndexOf(QLatin1Char('\\'), end - 1) : -1;
    return cut < root ? path.left(root) : path.left(cut);
}

} // namespace win

} // namespace platform
