#pragma once

#include <QColor>
#include <QtGlobal>

// Small things every suite needs alike.
namespace testsupport {

// How long a test waits for anything that should come (a play's end, a window, a box): far
// beyond what it takes, because the machine's two cores are shared with other builds and the
// sanitizer run slows everything down several times.
constexpr int kPatienceMs = 20000;

// A colour within tolerance of expected on each channel: decoded video (JPEG) and scaling move
// colours a little.
inline bool nearColour(const QColor& colour, const QColor& expected, int tolerance = 40) {
    return qAbs(colour.red() - expected.red()) <= tolerance &&
           qAbs(colour.green() - expected.green()) <= tolerance &&
           qAbs(colour.blue() - expected.blue()) <= tolerance;
}

} // namespace testsupport
