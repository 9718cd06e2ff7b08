/*
 * Builds files, folders and links below a temporary folder and reads such trees back as text that
 * tests can compare. The makers that place an entry by relative path create its missing parents
 * first, since opening or linking would fail without them. They return the full path even when the
 * creation itself failed; special() differs and returns an empty string if the FIFO cannot be
 * made.
 */
#include "support/TestDir.h"

#include <QRandomGenerator>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

TestDir::TestDir() = default;

FatFolder::FatFolder(const char *variable)
{
    const QString drive = qEnvironmentVariable(variable);
    // With the variable unset or empty, m_dir stays null and valid() is false. path() dereferences
    // m_dir, so callers check valid() first.
    if (!drive.isEmpty())
        m_dir = std::make_unique<QTemporaryDir>(QDir::fromNativeSeparators(drive) +
                                                QStringLiteral("/test-XXXXXX"));
}

QString TestDir::file(const QString &relative, const QByteArray &content, const QDateTime &modified)
{
    const QString full = (*this)(relative);
    QDir().mkpath(QFileInfo(full).path());
    QFile f(full);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        f.write(content);
        f.flush(); // written before the time is set, or closing would touch it again
        if (modified.isValid())
            f.setFileTime(modified, QFileDevice::FileModificationTime);
    }
    return full;
}

QString TestDir::sparseFile(const QString &relative, qint64 size)
{
    const QString full = file(relative);
    QFile f(full);
    // ReadWrite does not truncate; resize() then extends the empty file that file() has just made.
    if (f.open(QIODevice::ReadWrite))
        f.resize(size);
    return full;
}

QString TestDir::folder(const QString &relative)
{
    const QString full = (*this)(relative);
    QDir().mkpath(full);
    return full;
}

QString TestDir::symlink(const QString &relative, const QString &target)
{
    const QString full = (*this)(relative);
    QDir().mkpath(QFileInfo(full).path());
    QFile::link(target, full);
    return full;
}

QString TestDir::special(const QString &relative, const QString &kind)
{
#ifdef Q_OS_WIN
    Q_UNUSED(relative);
    Q_UNUSED(kind);
    return {};
#else
    // Any kind other than "fifo" is used as the target of a link.
    if (kind != QLatin1String("fifo"))
        return symlink(relative, kind);
    const QString full = (*this)(relative);
    QDir().mkpath(QFileInfo(full).path());
    return ::mkfifo(QFile::encodeName(full).constData(), 0600) == 0 ? full : QString();
#endif
}

QByteArray contentOf(const QString &path, const QByteArray &missing)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : missing;
}

QStringList treeOf(const QString &root)
{
    QStringList result;
    const QDir dir(root);
    const QFileInfoList entries = dir.entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &info : entries) {
        // Tested before isDir(), which follows links: a link to a folder would otherwise be
        // walked, without end if it pointed to a parent.
        if (info.isSymLink()) {
            result.append(info.fileName() + QStringLiteral(" -> ") + info.symLinkTarget());
        } else if (info.isDir()) {
            result.append(info.fileName() + QLatin1Char('/'));
            // A folder "a" with a file "b.txt" holding "x" gives "a/" and then "a/b.txt = x".
            for (const QString &below : treeOf(info.filePath()))
                result.append(info.fileName() + QLatin1Char('/') + below);
        } else {
            result.append(info.fileName() + QStringLiteral(" = ") +
                          QString::fromUtf8(contentOf(info.filePath(), "<missing>")));
        }
    }
    return result;
}

QByteArray randomData(qint64 size)
{
    QByteArray data(size, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(data.data()),
                                          size / qint64(sizeof(quint32)));
    // The fill above covers whole 4-byte words; this loop adds the rest. For size 10 the fill
    // writes 8 bytes and the loop writes bytes 8 and 9.
    for (qint64 i = size - size % qint64(sizeof(quint32)); i < size; ++i)
        data[i] = char(QRandomGenerator::global()->bounded(256));
    return data;
}
