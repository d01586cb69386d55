#include "marquemotion.h"

#include <algorithm>

namespace marque {

namespace {

// 1 plus a uniform draw from 0..extent-4; a control narrower than 4 pixels has no such range,
// so its balls start at 1.
qint16 startCoordinate(int extent, QRandomGenerator& random) {
    const int span = std::max(extent - 3, 1);
    return qint16(1 + random.bounded(span));
}

qint16 randomDirection(QRandomGenerator& random) {
    return random.bounded(2) ? 1 : -1;
}

} // namespace

void StartMotion(Motion& motion, int ballCount, int w, int h, QRandomGenerator& random) {
    motion.TextPos = qint16(w);
    const int count = std::clamp(ballCount, 0, MaxBalls);
    for (int i = 0; i < count; ++i) {
        Ball& ball = motion.Balls[i];
        ball.X = startCoordinate(w, random);
        ball.Y = startCoordinate(h, random);
        ball.DX = randomDirection(random);
        ball.DY = randomDirection(random);
    }
}

void StepMotion(Motion& motion, int ballCount, int ballSpeed, int textSpeed, int w, int h) {
    const int count = std::clamp(ballCount, 0, MaxBalls);
    for (int i = 0; i < count; ++i) {
        Ball& ball = motion.Balls[i];
        // The centre alone is tested, before the move: a ball on an edge goes one more step
        // out and turns on the next tick.
        if (ball.X < 0 || ball.X > w)
            ball.DX = qint16(-ball.DX);
        if (ball.Y < 0 || ball.Y > h)
            ball.DY = qint16(-ball.DY);
        ball.X = qint16(ball.X + ball.DX * ballSpeed);
        ball.Y = qint16(ball.Y + ball.DY * ballSpeed);
    }
    motion.TextPos = qint16(motion.TextPos - textSpeed);
    if (motion.TextPos < -motion.CaptionWidth)
        motion.TextPos = qint16(w);
}

} // namespace marque
