#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class ShellFolder;

// A fresh, empty HOME (and so a fresh Documents folder) for as long as the
// object lives; the previous HOME comes back afterwards. On Windows, where
// Documents is a folder of the user's profile rather than a path under
// HOME, the user's Documents folder is moved to HOME/Documents for that time.
class TestHome {
public:
    TestHome();
    ~TestHome();
    TestHome(const TestHome &) = delete;
    TestHome &operator=(const TestHome &) = delete;

    QString path() const { return m_dir.path(); }
    // Where the program's data folder lies under this HOME, in the system's
    // own form.
    QString dataFolder() const;
    // Where the program's state folder (the log of runs) lies under this
    // HOME: HOME/.local/state/fanfile, on Windows HOME/AppData/Local/Fanfile.
    QString stateFolder() const;

private:
    QTemporaryDir m_dir;
    QByteArray m_oldHome;
    QByteArray m_oldConfig;
    QByteArray m_oldState;
    std::unique_ptr<ShellFolder> m_documents; // Windows only
};
