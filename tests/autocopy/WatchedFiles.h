#pragma once

#include <QDateTime>
#include <QFile>
#include <QTest>

// The time the watched files of a test have when the watch starts.
inline const QDateTime Seen(QDate(2024, 1, 10), QTime(12, 0, 0));

// Rewrites a watched file with `content` and gives it the time `modified`.
inline void rewrite(const QString &path, const QByteArray &content, const QDateTime &modified)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
    f.flush(); // written before the time is set, or closing would touch it again
    QVERIFY(f.setFileTime(modified, QFileDevice::FileModificationTime));
}

// What a file holds; "(none)" when there is no file to read.
inline QByteArray contentOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
}
