#pragma once

#include "support/TestDir.h"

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
