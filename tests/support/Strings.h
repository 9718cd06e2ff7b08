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

// `text` with the system's line breaks ("\r\n" on Windows), as the INI files
// the program writes hold them.
inline QByteArray systemLines(QByteArray text)
{
#ifdef Q_OS_WIN
    text.replace("\n", "\r\n");
#endif
    return text;
}
inline QString systemLines(QString text)
{
#ifdef Q_OS_WIN
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
#endif
    return text;
}
