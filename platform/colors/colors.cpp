/*
 * Turns layout colour values into RGB values and QColors, resolving system colours through a
 * palette's active group.
 */
#include "colors.h"

#include <QPalette>

namespace colors {

TColor ColorToRGB(TColor Color, const QPalette& Palette) {
    if (Color >= 0)
        return Color & 0x00FFFFFF;
    QPalette::ColorRole role;
    switch (Color) {
    case clBtnFace:
        role = QPalette::Button;
        break;
    case clBtnShadow:
        role = QPalette::Dark;
        break;
    case clBtnHighlight:
        role = QPalette::Light;
        break;
    case clWindowText:
        role = QPalette::WindowText;
        break;
    default:
        return clBlack;
    }
    // The active group always: a disabled control looks like an enabled one.
    const QColor c = Palette.color(QPalette::Active, role);
    return rgbColor(c.red(), c.green(), c.blue());
}

QColor toQColor(TColor Color, const QPalette& Palette) {
    return toQColor(ColorToRGB(Color, Palette));
}

QColor toQColor(TColor Color) {
    // Red sits in the lowest byte, so clRed, 0x0000FF, becomes QColor(255, 0, 0).
    return QColor(Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF);
}

} // namespace colors
