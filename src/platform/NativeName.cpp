/*
 * Finds and edits positions in a name in its stored units, UTF-16 on Windows and bytes elsewhere,
 * without decoding it.
 */
#include "platform/NativeName.h"

namespace platform {

qsizetype NativeName::extensionStart() const
{
#ifdef Q_OS_WIN
    const qsizetype dot = m_name.lastIndexOf(QLatin1Char('.'));
#else
    const qsizetype dot = m_name.lastIndexOf('.');
#endif
    // A leading dot counts too: ".profile" gives 0.
    return dot < 0 ? m_name.size() : dot;
}

NativeName NativeName::inserted(qsizetype position, QLatin1StringView text) const
{
    NativeName n;
#ifdef Q_OS_WIN
    n.m_name = m_name.left(position) + text + m_name.mid(position);
#else
    n.m_name = m_name.left(position) + QByteArray(text.data(), text.size()) + m_name.mid(position);
#endif
    return n;
}

} // namespace platform
