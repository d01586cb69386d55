/*
 * Integer knob math and painting helpers for the knob gadget: colour shading, the square knob box
 * inside the widget, hit testing, and mapping between pointer angles and positions over a
 * 290-degree sweep that starts at 35 degrees. They also cover key and wheel steps, the indicator
 * dot, glint placement, and drawing shapes with Qt's stroke offsets corrected. Most are pure
 * functions of their arguments; stepGlint and wheelNotches update state that the caller keeps
 * between calls.
 */
#include "knobmath.h"

#include "pixels.h"

#include <QImage>
#include <QPainter>
#include <QPalette>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace mmgadget {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Rounds to the nearest integer, halves to even (the default rounding mode).
int roundEven(double Value) {
    return static_cast<int>(std::nearbyint(Value));
}

} // namespace

int BlendChannel(int From, int To, int Percent) {
    // Integer division truncates toward zero, so blending 0 toward 255 at 50 percent gives 127.
    return From + ((To - From) * Percent) / 100;
}

TColor ShadeColor(TColor Color, int Percent) {
    const int magnitude = std::abs(Percent);
    // A positive percent lightens toward white and a negative one darkens toward black; red is
    // read from the low byte of the colour.
    const int target = Percent > 0 ? 255 : 0;
    const int red = BlendChannel(Color & 0xFF, target, magnitude);
    const int green = BlendChannel((Color >> 8) & 0xFF, target, magnitude);
    const int blue = BlendChannel((Color >> 16) & 0xFF, target, magnitude);
    return rgbColor(red, green, blue);
}

KnobGeometry knobGeometry(int Width, int Height) {
    // Three pixels are kept back from each size, and the knob is the largest square centred in the
    // rest; 40x30 gives w=37, h=27, m=27, Left=5, Top=0, Radius=13 and centre (18,13).
    const int w = Width - 3;
    const int h = Height - 3;
    const int m = std::min(w, h);
    KnobGeometry g;
    g.Left = (w - m) / 2;
    g.Top = (h - m) / 2;
    g.Right = g.Left + m;
    g.Bottom = g.Top + m;
    g.Radius = m / 2;
    g.CentreX = g.Left + g.Radius;
    g.CentreY = g.Top + g.Radius;
    return g;
}

bool pointInKnob(const KnobGeometry& Geometry, QPoint P) {
    const double dx = double(P.x()) - Geometry.CentreX;
    const double dy = double(P.y()) - Geometry.CentreY;
    // The distance is rounded half to even before the compare, so a point 13.5 from the centre
    // rounds to 14 and lies outside a radius of 13.
    return roundEven(std::sqrt(dx * dx + dy * dy)) <= Geometry.Radius;
}

int knobAngle(int dx, int dy) {
    if (dx == 0)
        return dy < 0 ? 180 : 0;
    // 57.3 degrees per radian, as the knob has always turned.
    const int a = std::abs(roundEven(std::atan(double(dy) / dx) * 57.3));
    // Angles run clockwise on screen from straight below: left is 90, above is 180 and right is
    // 270.
    if (dx > 0)
        return dy > 0 ? 270 + a : 270 - a;
    return dy < 0 ? 90 + a : 90 - a;
}

int positionFromAngle(int Theta, int Min, int Max) {
    // With Theta 180 and range 0..100 this gives (145*100)/290 = 50; angles below 35 or above 325
    // clamp to the ends.
    const int v = Min + ((Theta - 35) * (Max - Min)) / 290;
    return std::clamp(v, Min, Max);
}

int pageStep(int Min, int Max) {
    // A quarter of the range rounded up, and at least 1: the range 0..10 gives 3.
    return std::max(1, (Max - Min + 3) / 4);
}

std::optional<int> positionForKey(int Key, int Position, int Min, int Max) {
    int target;
    switch (Key) {
    case Qt::Key_Up:
    case Qt::Key_Right:
        target = Position + 1;
        break;
    case Qt::Key_Down:
    case Qt::Key_Left:
        target = Position - 1;
        break;
    case Qt::Key_PageUp:
        target = Position + pageStep(Min, Max);
        break;
    case Qt::Key_PageDown:
        target = Position - pageStep(Min, Max);
        break;
    case Qt::Key_Home:
        target = Min;
        break;
    case Qt::Key_End:
        target = Max;
        break;
    default:
        return std::nullopt;
    }
    // Keys outside the list return nullopt, so the caller can leave them unhandled.
    return std::clamp(target, Min, Max);
}

int wheelNotches(int Delta, int& Remainder) {
    constexpr int kNotch = 120;
    Remainder += Delta;
    // Partial deltas accumulate in Remainder; division truncates toward zero, so -130 gives -1
    // notch and leaves -10.
    const int notches = Remainder / kNotch;
    Remainder -= notches * kNotch;
    return notches;
}

QPoint indicatorCentre(const KnobGeometry& Geometry, int Position, int Min, int Max) {
    // The knob angle is turned into screen degrees with y pointing down: Position at Min gives
    // 35+90=125, and at Max gives 325-270=55; the dot sits at 0.7 of the radius.
    float a = float(double((Position - Min) * 290) / double(Max - Min) + 35.0);
    if (a > 270)
        a -= 270;
    else
        a += 90;
    const double radians = double(a) * kPi / 180.0;
    const double reach = Geometry.Radius * 0.7;
    return QPoint(Geometry.CentreX + roundEven(std::cos(radians) * reach),
                  Geometry.CentreY + roundEven(std::sin(radians) * reach));
}

int indicatorRadius(int Radius) {
    // Kept at least 1 so that small knobs still show the dot.
    return std::max(Radius / 6, 1);
}

QPoint glintOffset(int Radius, int Glint) {
    // Glint turns the highlight away from 45 degrees; the absolute values keep the offset positive
    // on both axes.
    const double g = (45 - Glint) * kPi / 180.0;
    return QPoint(std::abs(roundEven(Radius * std::cos(g))),
                  std::abs(roundEven(Radius * std::sin(g))));
}

void stepGlint(std::int16_t& Glint, std::int16_t& GlintStep) {
    // From an even start with step 2, the glint bounces between 0 and 8: 8+2 overshoots to 10 and
    // restarts at 6 going down, while 0-2 restarts at 2 going up.
    Glint += GlintStep;
    if (Glint > 9) {
        Glint = 6;
        GlintStep = -2;
    } else if (Glint < 0) {
        Glint = 2;
        GlintStep = 2;
    }
}

namespace {

// Qt fills a shape's box exactly but strokes one pixel beyond its right and bottom edges; an
// outline is moved onto whole device pixels when the picture has more than one per pixel.
QRectF shapeBox(const QPainter& Canvas, int Left, int Top, int Right, int Bottom) {
    // With no pen nothing is stroked, so the box is used as given.
    if (Canvas.pen().style() == Qt::NoPen)
        return QRectF(Left, Top, Right - Left, Bottom - Top);
    const qreal shift = pixels::outlineShift(Canvas.device()->devicePixelRatio());
    return QRectF(Left + shift, Top + shift, Right - Left - 1, Bottom - Top - 1);
}

// Screen angle of the radial from (cx, cy) through P, counterclockwise from 3 o'clock.
double radialAngle(double cx, double cy, QPoint P) {
    return std::atan2(-(P.y() - cy), P.x() - cx) * 180.0 / kPi;
}

} // namespace

void drawEllipse(QPainter& Canvas, int Left, int Top, int Right, int Bottom) {
    Canvas.drawEllipse(shapeBox(Canvas, Left, Top, Right, Bottom));
}

void drawPie(QPainter& Canvas, int Left, int Top, int Right, int Bottom, QPoint From, QPoint To) {
    const double cx = (Left + Right) / 2.0;
    const double cy = (Top + Bottom) / 2.0;
    const double start = radialAngle(cx, cy, From);
    double span = radialAngle(cx, cy, To) - start;
    // A span of zero or less wraps by a full turn, so the pie always runs counterclockwise from
    // From to To; equal points draw a whole circle.
    if (span <= 0)
        span += 360;
    // Qt measures pie angles in sixteenths of a degree.
    Canvas.drawPie(shapeBox(Canvas, Left, Top, Right, Bottom), roundEven(start * 16),
                   roundEven(span * 16));
}

void drawFocusMark(QPainter& Canvas, const QRect& Bounds) {
    Canvas.save();
    Canvas.setPen(QPen(Qt::black, 1, Qt::DotLine));
    Canvas.setBrush(Qt::NoBrush);
    // Shrunk by one because the stroke lands one pixel past the right and bottom edges.
    Canvas.drawRect(Bounds.adjusted(0, 0, -1, -1));
    Canvas.restore();
}

void paintThroughImage(QPainter& Target, QSize Size, const std::function<void(QPainter&)>& Draw) {
    // Drawing goes through an offscreen image sized for the device pixel ratio; if the image or
    // its painter cannot be made, Draw paints straight onto the target.
    QImage image = pixels::deviceImage(Size, Target.device()->devicePixelRatio());
    if (!image.isNull()) {
        QPainter painter;
        if (painter.begin(&image)) {
            Draw(painter);
            painter.end();
            Target.drawImage(0, 0, image);
            return;
        }
    }
    Draw(Target);
}

} // namespace mmgadget
