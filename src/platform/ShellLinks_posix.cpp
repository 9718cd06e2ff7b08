// Shortcuts of the file manager Thunar: its Send To menu lists the desktop
// entries of $XDG_DATA_HOME/Thunar/sendto. A shortcut to a folder copies the
// selected files and folders into it; a file of the same name there is kept
// under a numbered backup name rather than lost.
#include "platform/ShellLinks.h"

#include "platform/DesktopEntry_p.h"
#include "platform/FileSystem.h"
#include "platform/RegularFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>

namespace platform {

namespace {

QString dataHome()
{
    // A relative XDG_DATA_HOME is invalid and ignored, as the XDG base
    // directory rules say.
    const QString configured = qEnvironmentVariable("XDG_DATA_HOME");
    if (!configured.isEmpty() && QDir::isAbsolutePath(configured))
        return configured;
    const QString home = QDir::homePath();
    return home.isEmpty() ? QString() : joinPath(home, QStringLiteral(".local/share"));
}

// The target itself, with a trailing separator: a send into a folder that
// is gone then fails before it starts, and the file manager reports it
// (with the parent, cp's error would only reach the file manager's log).
QString workingDirectory(const QString &target)
{
    return target.endsWith(pathSeparator()) ? target : target + pathSeparator();
}

} // namespace

QString sendToFolder(SystemResult *error)
{
    const QString home = dataHome();
    if (home.isEmpty()) {
        if (error)
            *error = SystemResult::fromErrno(ENOENT);
        return {};
    }
    const QString folder = joinPath(home, QStringLiteral("Thunar/sendto"));
    const SystemResult made = forceDirectories(folder);
    if (error)
        *error = made;
    return made.ok() ? folder : QString();
}

QString shortcutExtension()
{
    return QStringLiteral(".desktop");
}

bool CreateShortcut(const QString &Target, const QString &Folder, const QString &Name)
{
    using namespace desktop;
    // Written in the folder itself, never beside it.
    if (!Name.isEmpty() && !isShortcutName(Name))
        return false;
    const QString path = shortcutPath(Target, Folder, Name);
    const QString name = QFileInfo(path).completeBaseName();
    const QString exec = QStringLiteral("cp -R --preserve=mode,timestamps --backup=numbered -t ") +
                         execArgument(Target) + QStringLiteral(" -- %F");
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Version=1.0\n"
                                         "Name=") +
                          escapeValue(name) + QStringLiteral("\nIcon=folder\nExec=") +
                          escapeValue(exec) + QStringLiteral("\nPath=") +
                          escapeValue(workingDirectory(Target)) + QLatin1Char('\n');
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(entry.toUtf8());
    return file.commit();
}

QString GetShortcutTarget(const QString &LinkFile)
{
    // A desktop entry takes a few hundred bytes; what is no regular file (a
    // FIFO, a link to a device) is never waited for or read.
    const RegularFileContent file = readRegularFile(LinkFile, 1024 * 1024);
    if (file.state != RegularFileState::Read)
        return {};
    const QStringList arguments =
        desktop::execArguments(desktop::entryValue(file.data, QStringLiteral("Exec")));
    // The folder after -t, or else the last argument that is no field code
    // (an entry made by hand, such as "cp -r %F /some/folder").
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QLatin1String("-t") && i + 1 < arguments.size())
            return arguments.at(i + 1);
        if (argument.startsWith(QLatin1String("--target-directory=")))
            return argument.mid(19);
    }
    for (qsizetype i = arguments.size() - 1; i > 0; --i) {
        const QString &argument = arguments.at(i);
        if (!(argument.size() == 2 && argument.at(0) == QLatin1Char('%')))
            return argument;
    }
    return {};
}

} // namespace platform
