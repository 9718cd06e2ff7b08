#include "ui/AppStyle.h"

#include "ui/GraphiteStyle.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>

namespace {

QPalette graphitePalette()
{
    // Dark graphite surfaces with an aqua accent.
    QPalette p;
    const QColor text(0xe4, 0xe6, 0xe9);
    const QColor disabledText(0x80, 0x85, 0x8c);
    p.setColor(QPalette::Window, QColor(0x3a, 0x3d, 0x42));
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, QColor(0x2a, 0x2c, 0x30));
    p.setColor(QPalette::AlternateBase, QColor(0x33, 0x36, 0x3a));
    p.setColor(QPalette::Button, QColor(0x4b, 0x4f, 0x55));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Light, QColor(0x6a, 0x6f, 0x76));
    p.setColor(QPalette::Midlight, QColor(0x55, 0x59, 0x5f));
    p.setColor(QPalette::Mid, QColor(0x30, 0x33, 0x37));
    p.setColor(QPalette::Dark, QColor(0x23, 0x25, 0x28));
    p.setColor(QPalette::Shadow, QColor(0x12, 0x13, 0x15));
    p.setColor(QPalette::Highlight, QColor(0x1f, 0x8f, 0xc8));
    p.setColor(QPalette::HighlightedText, Qt::white);
    // Lists show their selection dimmed while another control has the focus.
    p.setColor(QPalette::Inactive, QPalette::Highlight, QColor(0x55, 0x6b, 0x7d));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, QColor(0xe4, 0xe6, 0xe9));
    p.setColor(QPalette::ToolTipBase, QColor(0x2a, 0x2c, 0x30));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, disabledText);
    p.setColor(QPalette::Link, QColor(0x4f, 0xc3, 0xf7));
    for (auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        p.setColor(QPalette::Disabled, role, disabledText);
    p.setColor(QPalette::Disabled, QPalette::Button, QColor(0x42, 0x45, 0x4a));
    return p;
}

} // namespace

bool applyGraphiteStyle(QApplication &app)
{
    QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion"));
    if (!fusion)
        return false;
    QApplication::setStyle(new GraphiteStyle(fusion, SideTabLength, SideTabThickness));
    QApplication::setPalette(graphitePalette());
    Q_UNUSED(app);
    return true;
}
