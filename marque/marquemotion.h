#pragma once

#include <QRandomGenerator>
#include <QtGlobal>

#include <array>

// Motion of the marquee's balls and caption, kept apart from the widget so that it can be
// driven and checked without one. Positions and steps are 16-bit like the control's sizes.
namespace marque {

constexpr int MaxBalls = 10;

// One ball: its centre, and its directions (-1 or +1 once placed; 0 before).
struct Ball {
    qint16 X = 0;
    qint16 Y = 0;
    qint16 DX = 0;
    qint16 DY = 0;
};

struct Motion {
    std::array<Ball, MaxBalls> Balls{};
    qint16 TextPos = 0;   // left edge of the caption in the frame
    int CaptionWidth = 0; // caption width measured at the last frame
};

// Puts the caption just beyond the right edge (x = w) and gives balls 0 to ballCount - 1 a
// random centre in 1..w-3, 1..h-3 (1 on an axis shorter than 4) and random diagonal
// directions, drawing X, Y, DX, DY in that order per ball. Later balls are left as they are.
void StartMotion(Motion& motion, int ballCount, int w, int h, QRandomGenerator& random);

// One tick: each of the first ballCount balls turns on an axis where its centre lies strictly
// outside 0..w (0..h), then moves ballSpeed along each direction; the caption moves textSpeed
// to the left and comes back at w once it has passed minus CaptionWidth.
void StepMotion(Motion& motion, int ballCount, int ballSpeed, int textSpeed, int w, int h);

} // namespace marque
