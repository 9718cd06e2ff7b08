#pragma once

#include <QStringList>

#include <initializer_list>

// Test tables write Japanese and ASCII texts as plain UTF-8 literals.
inline QStringList strings(std::initializer_list<const char *> items)
{
    QStringList list;
    for (const char *item : items)
        list.append(QString::fromUtf8(item));
    return list;
}

inline QString str(const char *text)
{
    return QString::fromUtf8(text);
}
