#include "platform/NativeName.h"

namespace platform {

NativeName NativeName::fromText(const QString &name)
{
    return fromNative(name);
}

QString NativeName::text() const
{
    return m_name;
}

} // namespace platform
