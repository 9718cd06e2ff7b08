#include "support/TestHome.h"

#include <QDir>

TestHome::TestHome() : m_oldHome(qgetenv("HOME")), m_oldConfig(qgetenv("XDG_CONFIG_HOME"))
{
    qputenv("HOME", QFile::encodeName(m_dir.path()));
    // Documents then resolves to HOME/Documents.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.path() + QStringLiteral("/.config")));
}

TestHome::~TestHome()
{
    qputenv("HOME", m_oldHome);
    if (m_oldConfig.isEmpty())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", m_oldConfig);
}

QString TestHome::dataFolder() const
{
    return m_dir.path() + QStringLiteral("/Documents/Quillmere/FanfileData");
}
