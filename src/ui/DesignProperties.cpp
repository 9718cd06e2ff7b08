#include "ui/DesignProperties.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <QVariant>

namespace {

QList<int> numbers(const QVariant &value)
{
    QList<int> result;
    for (const QString &part : value.toString().split(QLatin1Char(','), Qt::SkipEmptyParts))
        result.append(part.trimmed().toInt());
    return result;
}

void applyOne(QWidget *w)
{
    const QVariant px = w->property("fontPx");
    if (px.isValid()) {
        QFont f = w->font();
        f.setPixelSize(px.toInt());
        w->setFont(f);
    }
    auto *tree = qobject_cast<QTreeWidget *>(w);
    if (!tree)
        return;
    const QList<int> widths = numbers(tree->property("columnWidths"));
    const QList<int> limits = numbers(tree->property("columnMaxWidths"));
    QHeaderView *header = tree->header();
    header->setStretchLastSection(false);
    for (int i = 0; i < widths.size(); ++i)
        header->resizeSection(i, widths.at(i));
    if (limits.isEmpty())
        return;
    // A column dragged wider than its limit springs back to the limit.
    QObject::connect(header, &QHeaderView::sectionResized, header,
                     [header, limits](int index, int, int size) {
                         if (index < limits.size() && size > limits.at(index))
                             header->resizeSection(index, limits.at(index));
                     });
}

} // namespace

void applyDesignProperties(QWidget *root)
{
    applyOne(root);
    for (QWidget *child : root->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        applyDesignProperties(child);
}
