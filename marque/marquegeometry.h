#pragma once

#include "colors.h"
#include "marquemotion.h"

#include <QColor>
#include <QFont>
#include <QPoint>

#include <array>

// Colours and shapes of a marquee frame, computed without a widget.
namespace marque {

// The layouts' colours, shared with the other controls.
using namespace colors;

// A box whose shape covers columns Left to Right - 1 and rows Top to Bottom - 1.
struct Box {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
};

// The square of side 2 * size around the ball's centre.
Box BallBox(const Ball& ball, int size);

// The triangle of the first ball: base along the bottom of its box, apex at the top middle.
std::array<QPoint, 3> TriangleCorners(const Box& box);

// `font` at the largest pixel size whose character cell (ascent plus descent) fits
// `cellHeight`, so that a caption drawn in it fills a strip of that height.
QFont CellFont(const QFont& font, int cellHeight);

} // namespace marque
