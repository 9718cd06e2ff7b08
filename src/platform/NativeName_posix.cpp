/*
 * Converts names with QFile's file name encoding; text() may lose bytes that native() keeps.
 */
#include "platform/NativeName.h"

#include <QFile>

namespace platform {

NativeName NativeName::fromText(const QString &name)
{
    return fromNative(QFile::encodeName(name));
}

QString NativeName::text() const
{
    return QFile::decodeName(m_name);
}

} // namespace platform
