// Scales the program's emblem to the icon sizes of the desktop's icon theme:
// fanfile_icons EMBLEM.png OUTPUT-FOLDER NAME writes
// OUTPUT-FOLDER/<n>x<n>/apps/NAME.png for each size.
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    QTextStream err(stderr);
    if (args.size() != 4) {
        err << "usage: fanfile_icons EMBLEM.png OUTPUT-FOLDER NAME\n";
        return 2;
    }
    const QImage emblem(args.at(1));
    if (emblem.isNull()) {
        err << "cannot read " << args.at(1) << '\n';
        return 1;
    }
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(args.at(2)).arg(size);
        const QString file = folder + QLatin1Char('/') + args.at(3) + QStringLiteral(".png");
        const QImage icon =
            emblem.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (!QDir().mkpath(folder) || !icon.save(file, "PNG")) {
            err << "cannot write " << file << '\n';
            return 1;
        }
    }
    return 0;
}
