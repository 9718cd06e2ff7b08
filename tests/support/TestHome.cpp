/*
 * Redirects the environment to a temporary home and puts the old values back on destruction. The
 * constructor reads the old values in its initializer list, before the body overwrites them. The
 * state folder's variable and its path both come from helpers that choose by platform, so
 * stateFolder() names a place below the one the variable announces.
 */
#include "support/TestHome.h"

#include <QDir>

#ifdef Q_OS_WIN
#include "support/ShellFolder.h"
#else
// Completes the forward-declared type, which the unique_ptr member needs in order to be destroyed
// here.
class ShellFolder {};
#endif

namespace {

// The variable that places the state folder.
const char *stateVariable()
{
#ifdef Q_OS_WIN
    return "LOCALAPPDATA";
#else
    return "XDG_STATE_HOME";
#endif
}

QString stateBase(const QString &home)
{
#ifdef Q_OS_WIN
    return home + QStringLiteral("/AppData/Local");
#else
    return home + QStringLiteral("/.local/state");
#endif
}

} // namespace

TestHome::TestHome()
    : m_oldHome(qgetenv("HOME")), m_oldConfig(qgetenv("XDG_CONFIG_HOME")),
      m_oldState(qgetenv(stateVariable()))
{
    qputenv("HOME", QFile::encodeName(m_dir.path()));
    // Documents then resolves to HOME/Documents.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.path() + QStringLiteral("/.config")));
    qputenv(stateVariable(), QFile::encodeName(QDir::toNativeSeparators(stateBase(m_dir.path()))));
#ifdef Q_OS_WIN
    m_documents =
        std::make_unique<ShellFolder>(L"Personal", m_dir.path() + QStringLiteral("/Documents"));
#endif
}

TestHome::~TestHome()
{
    m_documents.reset();
    qputenv("HOME", m_oldHome);
    // qgetenv() gives an empty value for an unset variable too, so both cases end as unset.
    if (m_oldConfig.isEmpty())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", m_oldConfig);
    if (m_oldState.isEmpty())
        qunsetenv(stateVariable());
    else
        qputenv(stateVariable(), m_oldState);
}

QString TestHome::stateFolder() const
{
#ifdef Q_OS_WIN
    return QDir::toNativeSeparators(stateBase(m_dir.path()) + QStringLiteral("/Fanfile"));
#else
    return stateBase(m_dir.path()) + QStringLiteral("/fanfile");
#endif
}

QString TestHome::dataFolder() const
{
    return QDir::toNativeSeparators(m_dir.path() +
                                    QStringLiteral("/Documents/Quillmere/FanfileData"));
}
