#pragma once

#include <QDateTime>
#include <QDir>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// A temporary folder that makes files, folders, links and time stamps in
// one call each. Paths given are relative to the folder; results are full.
class TestDir {
public:
    TestDir();

    // In the system's own form ("\\" separators on Windows), as the
    // program's dialogs give paths.
    QString path() const { return QDir::toNativeSeparators(m_dir.path()); }
    QString operator()(const QString &relative) const
    {
        return QDir::toNativeSeparators(m_dir.path() + QLatin1Char('/') + relative);
    }

    // A file with `content`, its parents created; optionally a modification time.
    QString file(const QString &relative, const QByteArray &content = {},
                 const QDateTime &modified = {});
    // A file of `size` bytes without allocating them.
    QString sparseFile(const QString &relative, qint64 size);
    QString folder(const QString &relative);
    // A symbolic link; on Windows a shell link (".lnk" content), which is a
    // plain file to the file system (Wine makes no symbolic links or
    // junctions).
    QString symlink(const QString &relative, const QString &target);
    // What is no regular file: for "fifo" a FIFO, else a link to the device
    // `kind` names ("/dev/zero"). Empty on Windows, where Wine makes neither.
    QString special(const QString &relative, const QString &kind);

private:
    QTemporaryDir m_dir;
};

// `size` random bytes: data that no file system compresses or shares.
QByteArray randomData(qint64 size);

// What the file at `path` holds; `missing` when it cannot be read.
QByteArray contentOf(const QString &path, const QByteArray &missing = {});

// Every entry below `root` as relative paths, folders ending in "/", links
// as "name -> target", files as "name = content", sorted.
QStringList treeOf(const QString &root);

// A temporary folder on a FAT drive that scripts/test-windows.sh mounts for
// the Windows tests (fusefat, ASCII names only) and names in the variable
// `variable` (FANFILE_FAT, FANFILE_SMALL_FAT); not valid where there is
// none.
class FatFolder {
public:
    explicit FatFolder(const char *variable);
    bool valid() const { return m_dir && m_dir->isValid(); }
    // In the system's own form.
    QString path() const { return QDir::toNativeSeparators(m_dir->path()); }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};
