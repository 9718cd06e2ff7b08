#pragma once
// Access rules (ACLs, through setfacl and getfacl) and extended attributes
// of test files; POSIX only.

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>

namespace access_rules {

// The user a test shares files with: nobody, whatever runs the test.
inline QString otherUser()
{
    return QStringLiteral("65534");
}

inline QByteArray run(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(10000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return p.readAllStandardOutput();
}

// Adds the entries `spec` (setfacl's -m form) to the ACL of `path`, or to
// its default ACL; false when the tool or the file system refuses.
inline bool setAcl(const QString &path, const QString &spec, bool defaults = false)
{
    QProcess p;
    QStringList arguments;
    if (defaults)
        arguments << QStringLiteral("-d");
    arguments << QStringLiteral("-m") << spec << path;
    p.start(QStringLiteral("setfacl"), arguments);
    return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The ACL of `path` (or its default ACL) as getfacl writes it, numeric,
// without the header.
inline QByteArray aclOf(const QString &path, bool defaults = false)
{
    QStringList arguments{QStringLiteral("-cnp")};
    if (defaults)
        arguments << QStringLiteral("-d");
    arguments << path;
    return run(QStringLiteral("getfacl"), arguments);
}

inline bool setAttribute(const QString &path, const char *name, const QByteArray &value)
{
    return ::setxattr(QFile::encodeName(path).constData(), name, value.constData(),
                      size_t(value.size()), 0) == 0;
}

// The attribute's value; "<none>" when the file has none of that name.
inline QByteArray attributeOf(const QString &path, const char *name)
{
    char buffer[4096];
    const ssize_t n = ::getxattr(QFile::encodeName(path).constData(), name, buffer, sizeof buffer);
    return n < 0 ? QByteArrayLiteral("<none>") : QByteArray(buffer, n);
}

inline int modeOf(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// A folder on a ramfs, which holds permission bits but neither ACLs nor
// extended attributes; mounted only by root.
class NoAttributesFileSystem {
public:
    explicit NoAttributesFileSystem(const QString &folder)
    {
        if (::mount("ramfs", QFile::encodeName(folder).constData(), "ramfs", 0, "mode=0755") == 0)
            m_path = folder;
    }
    ~NoAttributesFileSystem()
    {
        if (!m_path.isEmpty())
            ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
    }
    NoAttributesFileSystem(const NoAttributesFileSystem &) = delete;
    NoAttributesFileSystem &operator=(const NoAttributesFileSystem &) = delete;
    QString path() const { return m_path; } // empty when it could not be mounted

private:
    QString m_path;
};

} // namespace access_rules
