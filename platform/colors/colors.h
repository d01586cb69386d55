#pragma once

#include <QColor>
#include <cstdint>

class QPalette;

// Colours as the layouts give them: 0x00BBGGRR, red in the low byte. Negative values name
// the desktop's system colours, which a palette resolves.
namespace colors {

using TColor = std::int32_t;

constexpr TColor clBlack = 0x00000000;
constexpr TColor clWhite = 0x00FFFFFF;
constexpr TColor clRed = 0x000000FF;
constexpr TColor clLime = 0x0000FF00;
constexpr TColor clYellow = 0x0000FFFF;
constexpr TColor clBlue = 0x00FF0000;
constexpr TColor clFuchsia = 0x00FF00FF;

constexpr TColor kSystemColorBase = INT32_MIN;
constexpr TColor clWindowText = kSystemColorBase + 8;
constexpr TColor clBtnFace = kSystemColorBase + 15;
constexpr TColor clBtnShadow = kSystemColorBase + 16;
constexpr TColor clBtnHighlight = kSystemColorBase + 20;

constexpr TColor rgbColor(int Red, int Green, int Blue) {
    return Red + Green * 256 + Blue * 65536;
}

// The plain 0x00BBGGRR value of Color; system colours come from the active group of
// Palette (button face: Button, button shadow: Dark, button highlight: Light, window text:
// WindowText; any other system colour: black).
TColor ColorToRGB(TColor Color, const QPalette& Palette);
QColor toQColor(TColor Color, const QPalette& Palette);
// For plain colours, which need no palette.
QColor toQColor(TColor Color);

} // namespace colors
