#pragma once

#include <QByteArray>
#include <QHashFunctions>
#include <QLatin1StringView>
#include <QString>

#include <functional>

namespace platform {

// The name of one entry of a folder exactly as the file system holds it, so
// that a name that no text encoding can show (bytes that are not UTF-8 from
// an old archive, say) is still copied byte for byte. Only the display text
// passes through the locale's decoding.
class NativeName {
public:
#ifdef Q_OS_WIN
    using Storage = QString;
#else
    using Storage = QByteArray;
#endif

    NativeName() = default;
    // The name the system uses for the text `name`.
    static NativeName fromText(const QString &name);

    // The name as the locale can decode it, for messages and labels.
    QString text() const;
    bool isEmpty() const
    {
        return m_name.isEmpty();
    }
    qsizetype size() const
    {
        return m_name.size();
    }

    // Where the extension starts: the last dot of the name, or size() when
    // the name has no dot.
    qsizetype extensionStart() const;
    // The name with `text` (ASCII) inserted at `position`.
    NativeName inserted(qsizetype position, QLatin1StringView text) const;

    const Storage &native() const
    {
        return m_name;
    }
    static NativeName fromNative(const Storage &name)
    {
        NativeName n;
        n.m_name = name;
        return n;
    }

    bool operator==(const NativeName &other) const
    {
        return m_name == other.m_name;
    }
    friend size_t qHash(const NativeName &name, size_t seed = 0)
    {
        return qHash(name.m_name, seed);
    }

private:
    Storage m_name;
};

} // namespace platform

template <> struct std::hash<platform::NativeName> {
    size_t operator()(const platform::NativeName &name) const noexcept { return qHash(name); }
};
