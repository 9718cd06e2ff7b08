/*
 * Chooses one font family that can show Japanese and makes it the application font.
 * desktopFontFace starts from the desktop's face, tests it with hasJapanese and turns to
 * japaneseFace when the test fails. The main window asks for the same name for its own controls.
 */
#include "app/SystemFont.h"

#include "platform/DesktopFont.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QList>
#include <QStringList>

namespace {

bool hasJapanese(const QString &family)
{
    // An empty name counts as having no Japanese, so the search for another face starts.
    return !family.isEmpty() &&
           QFontDatabase::writingSystems(family).contains(QFontDatabase::Japanese);
}

QString japaneseFace()
{
    // Faces with Japanese glyph forms, best first.
    static const char *const preferred[] = {
        "Noto Sans CJK JP", "Noto Sans JP", "IPAexGothic", "IPAGothic",  "IPAPGothic",
        "TakaoGothic",      "TakaoPGothic", "VL Gothic",   "VL PGothic", "Source Han Sans JP",
        "Yu Gothic UI",     "Meiryo UI",    "MS UI Gothic"};
    for (const char *face : preferred) {
        const QString name = QString::fromLatin1(face);
        if (QFontDatabase::hasFamily(name) && hasJapanese(name))
            return name;
    }
    // With no preferred face installed, the first family Qt lists for Japanese serves. An empty
    // result makes desktopFontFace keep the face it had.
    const QStringList families = QFontDatabase::families(QFontDatabase::Japanese);
    return families.isEmpty() ? QString() : families.constFirst();
}

} // namespace

QString desktopFontFace()
{
    // The icon-title font where the system names it, else the general font.
    QString face = platform::iconTitleFontFace();
    if (face.isEmpty())
        face = QFontInfo(QFontDatabase::systemFont(QFontDatabase::GeneralFont)).family();
    if (!hasJapanese(face)) {
        const QString japanese = japaneseFace();
        if (!japanese.isEmpty())
            face = japanese;
    }
    return face.left(31);
}

void applyApplicationFace()
{
    // Starts from the current font, so that only the family changes.
    QFont font = QApplication::font();
    font.setFamilies({desktopFontFace()});
    QApplication::setFont(font);
}
