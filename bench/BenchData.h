#pragma once
// The data the copy benchmarks copy: random files and a tree of small ones.

#include "platform/FileSystem.h"

#include <QByteArray>
#include <QFile>
#include <QRandomGenerator>
#include <QString>

namespace {

constexpr qint64 kMiB = 1024 * 1024;

bool writeRandomFile(const QString &path, qint64 size)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray block(qMin(size, 8 * kMiB), Qt::Uninitialized);
    for (qint64 left = size; left > 0;) {
        const qint64 n = qMin<qint64>(left, block.size());
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(block.data()),
                                              block.size() / 4);
        if (f.write(block.constData(), n) != n)
            return false;
        left -= n;
    }
    return true;
}

// 10 x 10 folders of 50 files each, sizes spread over 1 to 64 KiB.
bool makeTree(const QString &root)
{
    for (int i = 0; i < 10; ++i) {
        for (int j = 0; j < 10; ++j) {
            const QString folder = root + QStringLiteral("/d%1/e%2").arg(i).arg(j);
            if (!platform::forceDirectories(folder).ok())
                return false;
            for (int k = 0; k < 50; ++k) {
                const qint64 size = 1024 * (1 + QRandomGenerator::global()->bounded(64));
                if (!writeRandomFile(folder + QStringLiteral("/f%1.dat").arg(k), size))
                    return false;
            }
        }
    }
    return true;
}

} // namespace
