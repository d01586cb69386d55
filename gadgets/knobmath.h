#pragma once

#include "colors.h"

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <cstdint>
#include <functional>
#include <optional>

class QPainter;
class QPalette;

// Widget-free pieces of the gadget controls: colours, knob geometry, the mapping between
// points, angles and values, and the drawing primitives the controls share.
namespace mmgadget {

// The layouts' colours, shared with the other controls.
using namespace colors;

int BlendChannel(int From, int To, int Percent);
// Darkens each channel toward black by -Percent percent, or lightens it toward white by
// Percent percent.
TColor ShadeColor(TColor Color, int Percent);

// The knob's circle in a control of Width x Height, keeping 3 pixels at the right and
// bottom for the drop shadow.
struct KnobGeometry {
    int Left;
    int Top;
    int Right;
    int Bottom;
    int CentreX;
    int CentreY;
    int Radius;
};
KnobGeometry knobGeometry(int Width, int Height);

// True when P is on the knob's face: its distance from the centre, rounded, is at most
// the radius.
bool pointInKnob(const KnobGeometry& Geometry, QPoint P);

// The angle of the offset (dx, dy) from the centre in whole degrees, clockwise on the
// screen from straight down (down 0, left 90, up 180, right 270).
int knobAngle(int dx, int dy);

// The value that knob angle Theta stands for: Min at 35 degrees, Max at 325, clamped to
// Min below and Max above.
int positionFromAngle(int Theta, int Min, int Max);

// The keyboard of a range control, as a dial has it: the position that Key moves Position to
// in Min..Max, or nothing for a key the control does not use. Up and Right raise the value by
// one, Down and Left lower it by one, Page Up and Page Down move it by pageStep(), Home and
// End go to Min and Max.
std::optional<int> positionForKey(int Key, int Position, int Min, int Max);
// A page of the range: a quarter of it, rounded up.
int pageStep(int Min, int Max);
// Whole wheel notches (120 eighths of a degree each) in Delta together with Remainder, the
// part of a notch left over from earlier events, which is updated. Positive: turned away
// from the user, which raises the value.
int wheelNotches(int Delta, int& Remainder);

// Centre of the indicator dot for Position in Min..Max, and the dot's radius.
QPoint indicatorCentre(const KnobGeometry& Geometry, int Position, int Min, int Max);
int indicatorRadius(int Radius);

// Offsets from the centre to the radials that bound the shaded sectors at a glint count.
QPoint glintOffset(int Radius, int Glint);

// Moves the glint counter one step: 0, 2, 4, 6, 8, 6, 4, 2, 0, ...
void stepGlint(std::int16_t& Glint, std::int16_t& GlintStep);

// Drawing primitives with the conventions of the controls' pictures: a shape given by its
// box (Left, Top)-(Right, Bottom) covers the pixels from Left to Right - 1 and from Top to
// Bottom - 1; filled with the painter's brush, outlined with its pen (none, or 1 pixel).
void drawEllipse(QPainter& Canvas, int Left, int Top, int Right, int Bottom);
// The wedge of the ellipse in the box between the radial from the box's centre through
// From and the radial through To, swept counterclockwise on the screen.
void drawPie(QPainter& Canvas, int Left, int Top, int Right, int Bottom, QPoint From, QPoint To);

// The mark of a control that has the keyboard focus: a dotted black rectangle just inside
// Bounds.
void drawFocusMark(QPainter& Canvas, const QRect& Bounds);

// Draws a whole picture of Size into an off-screen image and copies it onto Target at
// (0, 0) in one step, so the screen never shows a half-drawn frame. The image has Target's
// device pixel ratio, so the picture is drawn at device pixels. When the image cannot
// be made, Draw paints straight onto Target instead.
void paintThroughImage(QPainter& Target, QSize Size, const std::function<void(QPainter&)>& Draw);

} // namespace mmgadget
