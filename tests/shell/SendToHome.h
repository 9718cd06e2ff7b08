#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// A fresh XDG_DATA_HOME for as long as the object lives, so that the Send
// To folder is new and empty; the previous value comes back afterwards.
class SendToHome {
public:
    SendToHome()
        : m_old(qgetenv("XDG_DATA_HOME")), m_hadOld(qEnvironmentVariableIsSet("XDG_DATA_HOME"))
    {
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.path()));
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

    QString dataHome() const { return m_dir.path(); }
    // Where the Send To folder lies under this data home.
    QString sendTo() const { return m_dir.path() + QStringLiteral("/Thunar/sendto"); }
    QString operator()(const QString &name) const { return sendTo() + QLatin1Char('/') + name; }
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

private:
    QTemporaryDir m_dir;
    QByteArray m_old;
    bool m_hadOld;
};
