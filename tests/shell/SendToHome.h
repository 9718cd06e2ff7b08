#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#ifdef Q_OS_WIN
#include "support/ShellFolder.h"

#include <memory>
#endif

// A fresh Send To folder for as long as the object lives: a new
// XDG_DATA_HOME, or on Windows the user's Send To folder moved into a
// temporary folder; the previous one comes back afterwards.
class SendToHome {
public:
    SendToHome()
        : m_old(qgetenv("XDG_DATA_HOME")), m_hadOld(qEnvironmentVariableIsSet("XDG_DATA_HOME"))
    {
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.path()));
#ifdef Q_OS_WIN
        m_sendTo = std::make_unique<ShellFolder>(L"SendTo", sendTo());
#endif
    }
    ~SendToHome()
    {
        if (m_hadOld)
            qputenv("XDG_DATA_HOME", m_old);
        else
            qunsetenv("XDG_DATA_HOME");
    }
    SendToHome(const SendToHome &) = delete;
    SendToHome &operator=(const SendToHome &) = delete;

    QString dataHome() const
    {
        return m_dir.path();
    }
    // Where the Send To folder lies under this data home.
    QString sendTo() const
    {
#ifdef Q_OS_WIN
        return QDir::toNativeSeparators(m_dir.path() + QStringLiteral("/SendTo"));
#else
        return m_dir.path() + QStringLiteral("/Thunar/sendto");
#endif
    }
    QString operator()(const QString &name) const
    {
        return sendTo() + QDir::separator() + name;
    }
    // The names in the Send To folder, sorted.
    QStringList names() const
    {
        return QDir(sendTo()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                                        QDir::Name);
    }
    // The names in the order the folder lists them.
    QStringList listed() const
    {
        return QDir(sendTo()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                                        QDir::Unsorted);
    }

#ifdef Q_OS_WIN
    // Moves the user's Send To folder to `path` (until this object ends).
    void moveSendTo(const QString &path)
    {
        m_sendTo->set(path);
    }

private:
    std::unique_ptr<ShellFolder> m_sendTo;
#endif
    QTemporaryDir m_dir;
    QByteArray m_old;
    bool m_hadOld;
};
