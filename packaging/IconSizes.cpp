// Renders the program's scalable icon at the sizes of the desktop's icon
// theme: fanfile_icons ICON.svg OUTPUT-FOLDER NAME writes
// OUTPUT-FOLDER/<n>x<n>/apps/NAME.png for each size.
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextStream>

// Returns 2 for a wrong argument count and 1 at the first failure to read or write; sizes written
// before a failure stay in place.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    QTextStream err(stderr);
    if (args.size() != 4) {
        err << "usage: fanfile_icons ICON.svg OUTPUT-FOLDER NAME\n";
        return 2;
    }
    QSvgRenderer icon(args.at(1));
    if (!icon.isValid()) {
        err << "cannot read " << args.at(1) << '\n';
        return 1;
    }
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        // The one size argument fills both %2 places: folder out and size 16 give out/16x16/apps.
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(args.at(2)).arg(size);
        const QString file = folder + QLatin1Char('/') + args.at(3) + QStringLiteral(".png");
        QImage picture(size, size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels, so it is cleared before drawing; otherwise noise
        // would show wherever the icon is transparent.
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        icon.render(&painter);
        painter.end();
        // mkpath also succeeds when the folder exists, so a repeated run writes over the earlier
        // pictures.
        if (!QDir().mkpath(folder) || !picture.save(file, "PNG")) {
            err << "cannot write " << file << '\n';
            return 1;
        }
    }
    return 0;
}
