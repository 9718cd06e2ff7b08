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

// `files` files of minKiB to maxKiB KiB under `root`, `perFolder` in each of
// the folders d<i>/e<j> (10 e-folders to a d-folder); by default 10 x 10
// folders of 50 files each, sizes spread over 1 to 64 KiB.
bool makeTree(const QString &root, int files = 5000, int perFolder = 50, int minKiB = 1,
              int maxKiB = 64)
{
    for (int n = 0; n < files; ++n) {
        const QString folder =
            root + QStringLiteral("/d%1/e%2").arg(n / (perFolder * 10)).arg(n / perFolder % 10);
        if (n % perFolder == 0 && !platform::forceDirectories(folder).ok())
            return false;
        const qint64 size =
            1024 * (minKiB + QRandomGenerator::global()->bounded(maxKiB - minKiB + 1));
        if (!writeRandomFile(folder + QStringLiteral("/f%1.dat").arg(n % perFolder), size))
            return false;
    }
    return true;
}

} // namespace
