#include "platform/FileSystem.h"

namespace platform {

QString fileName(const QString &path)
{
    return path.mid(path.lastIndexOf(pathSeparator()) + 1);
}

QString parentFolder(const QString &path)
{
    const qsizetype cut = path.lastIndexOf(pathSeparator());
    return cut == 0 ? path.left(1) : path.left(cut);
}

QString joinPath(const QString &folder, const QString &name)
{
    return folder.endsWith(pathSeparator()) ? QString(folder + name)
                                            : QString(folder + pathSeparator() + name);
}

bool isRootPath(const QString &path)
{
    return path.endsWith(pathSeparator());
}

} // namespace platform
