// DesktopPalettes: a light and a dark desktop palette, for the palette tests and screenshots.
#pragma once

#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

#include <memory>

namespace tavrinol::tools {

/// The colours of a light desktop: Fusion's own palette, whose placeholder text is faint.
inline QPalette lightPalette()
{
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    return fusion->standardPalette();
}

/// The colours of a dark colour scheme (Breeze Dark) as KDE's platform theme hands them over:
/// the placeholder text left nearly black.
inline QPalette darkPalette()
{
    QPalette palette = lightPalette();
    const QColor text(0xfc, 0xfc, 0xfc);
    const QColor disabled(0x6e, 0x71, 0x75);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool off = group == QPalette::Disabled;
        palette.setColor(group, QPalette::Window, QColor(0x2a, 0x2e, 0x32));
        palette.setColor(group, QPalette::WindowText, off ? disabled : text);
        palette.setColor(group, QPalette::Button, QColor(0x31, 0x36, 0x3b));
        palette.setColor(group, QPalette::ButtonText, off ? disabled : text);
        palette.setColor(group, QPalette::Base, QColor(0x1b, 0x1e, 0x20));
        palette.setColor(group, QPalette::AlternateBase, QColor(0x23, 0x26, 0x29));
        palette.setColor(group, QPalette::Text, off ? disabled : text);
        palette.setColor(group, QPalette::PlaceholderText, QColor(0x16, 0x18, 0x1a));
        palette.setColor(group, QPalette::Highlight, QColor(0x3d, 0xae, 0xe9));
        palette.setColor(group, QPalette::HighlightedText, text);
        palette.setColor(group, QPalette::Light, QColor(0x40, 0x46, 0x4c));
        palette.setColor(group, QPalette::Midlight, QColor(0x36, 0x3b, 0x40));
        palette.setColor(group, QPalette::Mid, QColor(0x1d, 0x20, 0x23));
        palette.setColor(group, QPalette::Dark, QColor(0x14, 0x16, 0x18));
        palette.setColor(group, QPalette::Shadow, QColor(0x0e, 0x0f, 0x10));
        palette.setColor(group, QPalette::ToolTipBase, QColor(0x31, 0x36, 0x3b));
        palette.setColor(group, QPalette::ToolTipText, text);
    }
    return palette;
}

} // namespace tavrinol::tools
