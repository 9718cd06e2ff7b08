/*
 * Points HOME and the configuration folder at a temporary folder and puts the earlier values back
 * on destruction. It has to exist before the code under test looks up Documents.
 */
#include "support/TestHome.h"

#include <QDir>

#ifdef Q_OS_WIN
#include "support/ShellFolder.h"
#else
// The unique_ptr needs a complete type to delete, so other systems get an empty class.
class ShellFolder {};
#endif

TestHome::TestHome() : m_oldHome(qgetenv("HOME")), m_oldConfig(qgetenv("XDG_CONFIG_HOME"))
{
    qputenv("HOME", QFile::encodeName(m_dir.path()));
    // Documents then resolves to HOME/Documents.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.path() + QStringLiteral("/.config")));
#ifdef Q_OS_WIN
    m_documents =
        std::make_unique<ShellFolder>(L"Personal", m_dir.path() + QStringLiteral("/Documents"));
#endif
}

TestHome::~TestHome()
{
    m_documents.reset();
    qputenv("HOME", m_oldHome);
    if (m_oldConfig.isEmpty())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", m_oldConfig);
}

QString TestHome::dataFolder() const
{
    return QDir::toNativeSeparators(m_dir.path() +
                                    QStringLiteral("/Documents/Quillmere/FanfileData"));
}
