#pragma once

// A disk that gives back other bytes than were written (tests/support/flipfs)
// mounted for the life of the object: root only, Linux only.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>

#ifdef Q_OS_LINUX
#include <sys/mount.h>
#include <unistd.h>
#endif

class FlipMount {
public:
    FlipMount() = default;
    FlipMount(const FlipMount &) = delete;
    FlipMount &operator=(const FlipMount &) = delete;
    ~FlipMount()
    {
#ifdef Q_OS_LINUX
        if (!m_at.isEmpty())
            ::umount2(QFile::encodeName(m_at).constData(), MNT_DETACH);
#endif
    }

    // Mounts a flipfs of the files in `backing` at `at`; with `switchPath`
    // its reads are damaged only while that file exists. False where it
    // cannot be mounted here (not root, no FUSE, not built).
    bool mount(const QString &backing, const QString &at, const QString &switchPath = {})
    {
#if defined(FANFILE_FLIPFS) && defined(Q_OS_LINUX)
        if (::geteuid() != 0 || !QFile::exists(QStringLiteral("/dev/fuse")))
            return false;
        QDir().mkpath(backing);
        QDir().mkpath(at);
        QStringList arguments;
        if (!switchPath.isEmpty())
            arguments << QStringLiteral("--while=") + switchPath;
        arguments << backing << at;
        QProcess process;
        process.start(QStringLiteral(FANFILE_FLIPFS), arguments);
        if (!process.waitForFinished(30'000) || process.exitCode() != 0)
            return false;
        m_at = at;
        return true;
#else
        Q_UNUSED(backing);
        Q_UNUSED(at);
        Q_UNUSED(switchPath);
        return false;
#endif
    }

private:
    QString m_at;
};
