/*
 * Checks the marquee motion: StartMotion places up to MaxBalls balls and the caption using a
 * QRandomGenerator, and StepMotion moves them one tick inside a W x H frame. Each *_data slot
 * lists rows of frame sizes, speeds and expected positions, and its partner slot fetches them and
 * traces one or more ticks. Balls past the count passed in must stay as they were, so the tests
 * seed such balls and check them afterwards.
 */
#include "marquemotion.h"

#include <QPoint>
#include <QTest>

#include <algorithm>

using marque::Ball;
using marque::Motion;

class TestMarqueMotion : public QObject {
    Q_OBJECT
private slots:
    void startMotion_data() {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("count");
        QTest::addColumn<QPoint>("minCentre");
        QTest::addColumn<QPoint>("maxCentre");
        // In a 265 x 39 frame the centres run from 1 to W - 3 = 262 and from 1 to H - 3 = 36,
        // which the draw-order test below also shows.
        QTest::newRow("player strip") << 265 << 39 << 4 << QPoint(1, 1) << QPoint(262, 36);
        QTest::newRow("fresh control, ten balls")
            << 75 << 25 << 10 << QPoint(1, 1) << QPoint(72, 22);
        QTest::newRow("4 x 5: one column") << 4 << 5 << 10 << QPoint(1, 1) << QPoint(1, 2);
        // Even with no room at all, here 3 x 0, every centre lands at (1, 1).
        QTest::newRow("narrower than 4") << 3 << 0 << 10 << QPoint(1, 1) << QPoint(1, 1);
        QTest::newRow("no balls") << 265 << 39 << 0 << QPoint() << QPoint();
    }
    // Over many seeds the centres cover the whole start range and nothing outside it, the
    // directions are diagonal both ways, the caption waits at the right edge, and balls
    // beyond the count are left alone.
    void startMotion() {
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(int, count);
        QFETCH(QPoint, minCentre);
        QFETCH(QPoint, maxCentre);
        // StartMotion gives DX only 1 or -1, so a DX of 0 left behind proves that a ball past the
        // count was not written.
        const Ball untouched{-7, -7, 0, 0};
        QPoint lowest(INT_MAX, INT_MAX);
        QPoint highest(INT_MIN, INT_MIN);
        int right = 0, down = 0;
        for (quint32 seed = 1; seed <= 300; ++seed) {
            Motion motion;
            // Set away from w, so the check below shows that StartMotion itself put the caption at
            // the right edge.
            motion.TextPos = -50;
            motion.Balls.fill(untouched);
            // A fresh generator for each seed makes each of the 300 runs repeatable while still
            // covering the whole range.
            QRandomGenerator random(seed);
            marque::StartMotion(motion, count, w, h, random);
            QCOMPARE(motion.TextPos, qint16(w));
            for (int i = 0; i < marque::MaxBalls; ++i) {
                const Ball& ball = motion.Balls[i];
                if (i >= count) {
                    QCOMPARE(ball.X, untouched.X);
                    QCOMPARE(ball.DX, untouched.DX);
                    continue;
                }
                QVERIFY(ball.DX == 1 || ball.DX == -1);
                QVERIFY(ball.DY == 1 || ball.DY == -1);
                right += ball.DX > 0;
                down += ball.DY > 0;
                lowest =
                    QPoint(std::min<int>(lowest.x(), ball.X), std::min<int>(lowest.y(), ball.Y));
                highest =
                    QPoint(std::max<int>(highest.x(), ball.X), std::max<int>(highest.y(), ball.Y));
            }
        }
        // With no balls, lowest and highest keep their INT_MAX and INT_MIN starting values, so
        // there is nothing to compare.
        if (count == 0)
            return;
        QCOMPARE(lowest, minCentre);
        QCOMPARE(highest, maxCentre);
        const int draws = 300 * count;
        // Each of the 300 * count directions is a coin toss, so each share must fall strictly
        // between a third and two thirds of the draws; with four balls that means between 400 and
        // 800 of 1200.
        QVERIFY(right > draws / 3 && right < 2 * draws / 3);
        QVERIFY(down > draws / 3 && down < 2 * draws / 3);
    }

    // The same seed places the balls the same way; each ball takes X, Y, DX, DY in turn.
    void startMotion_drawOrder() {
        Motion motion;
        QRandomGenerator random(42);
        marque::StartMotion(motion, 2, 265, 39, random);
        QRandomGenerator replay(42);
        for (int i = 0; i < 2; ++i) {
            // bounded(262) yields 0 to 261, so X runs from 1 to 262 when W is 265.
            QCOMPARE(motion.Balls[i].X, qint16(1 + replay.bounded(262)));
            QCOMPARE(motion.Balls[i].Y, qint16(1 + replay.bounded(36)));
            QCOMPARE(motion.Balls[i].DX, qint16(replay.bounded(2) ? 1 : -1));
            QCOMPARE(motion.Balls[i].DY, qint16(replay.bounded(2) ? 1 : -1));
        }
    }

    void stepMotion_bounce_data() {
        QTest::addColumn<int>("speed");
        QTest::addColumn<QPoint>("centre");
        QTest::addColumn<QPoint>("direction");
        QTest::addColumn<QPoint>("centre1");
        QTest::addColumn<QPoint>("direction1");
        QTest::addColumn<QPoint>("centre2");
        QTest::addColumn<QPoint>("direction2");
        // The frame is 265 x 39.
        QTest::newRow("inside") << 4 << QPoint(100, 20) << QPoint(1, -1) << QPoint(104, 16)
                                << QPoint(1, -1) << QPoint(108, 12) << QPoint(1, -1);
        // A centre exactly on the edge still counts as inside: 265 does not turn, but 269 does,
        // flipping DX to -1 before moving back to 265.
        QTest::newRow("on right edge: no turn yet")
            << 4 << QPoint(265, 20) << QPoint(1, 1) << QPoint(269, 24) << QPoint(1, 1)
            << QPoint(265, 28) << QPoint(-1, 1);
        QTest::newRow("on left and top edges")
            << 4 << QPoint(0, 0) << QPoint(-1, -1) << QPoint(-4, -4) << QPoint(-1, -1)
            << QPoint(0, 0) << QPoint(1, 1);
        QTest::newRow("on bottom edge") << 3 << QPoint(50, 39) << QPoint(1, 1) << QPoint(53, 42)
                                        << QPoint(1, 1) << QPoint(56, 39) << QPoint(1, -1);
        QTest::newRow("one past the edge")
            << 4 << QPoint(266, 40) << QPoint(1, 1) << QPoint(262, 36) << QPoint(-1, -1)
            << QPoint(258, 32) << QPoint(-1, -1);
        // A centre outside the frame flips its direction even when it is already heading inward:
        // -10 flips to -1 and reaches -14, which flips back to 1 and returns to -10.
        QTest::newRow("outside moving inward swings")
            << 4 << QPoint(-10, 20) << QPoint(1, 1) << QPoint(-14, 24) << QPoint(-1, 1)
            << QPoint(-10, 28) << QPoint(1, 1);
        // A ball farther out than one step never gets back: it flips every tick and swings between
        // (280, 50) and (284, 54).
        QTest::newRow("beyond the edge by more than the speed")
            << 4 << QPoint(280, 50) << QPoint(-1, -1) << QPoint(284, 54) << QPoint(1, 1)
            << QPoint(280, 50) << QPoint(-1, -1);
        QTest::newRow("speed 0 stands still")
            << 0 << QPoint(100, 20) << QPoint(1, 1) << QPoint(100, 20) << QPoint(1, 1)
            << QPoint(100, 20) << QPoint(1, 1);
    }
    // Two ticks of ball 1 of 1 in a 265 x 39 frame; ball 2 is beyond the count and stays.
    void stepMotion_bounce() {
        QFETCH(int, speed);
        QFETCH(QPoint, centre);
        QFETCH(QPoint, direction);
        Motion motion;
        motion.Balls[0] = Ball{qint16(centre.x()), qint16(centre.y()), qint16(direction.x()),
                               qint16(direction.y())};
        motion.Balls[1] = Ball{5, 5, 1, 1};
        const auto step = [&motion, speed](QPoint& at, QPoint& towards) {
            // One ball is counted and the caption speed is 0, so only ball 0 moves.
            marque::StepMotion(motion, 1, speed, 0, 265, 39);
            at = QPoint(motion.Balls[0].X, motion.Balls[0].Y);
            towards = QPoint(motion.Balls[0].DX, motion.Balls[0].DY);
        };
        QPoint at, towards;
        step(at, towards);
        QTEST(at, "centre1");
        QTEST(towards, "direction1");
        step(at, towards);
        QTEST(at, "centre2");
        QTEST(towards, "direction2");
        QCOMPARE(motion.Balls[1].X, qint16(5));
    }

    void stepMotion_caption_data() {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("textSpeed");
        QTest::addColumn<int>("captionWidth");
        QTest::addColumn<int>("ticks");
        QTest::addColumn<int>("textPos");
        // 265 - 3 * 121 = -98 is not yet past -100; the next tick's -101 is.
        QTest::newRow("still passing") << 265 << 3 << 100 << 121 << -98;
        // At tick 122 the position -101 falls below -100, and the caption restarts at exactly W,
        // not at W minus the speed.
        QTest::newRow("restarts at W") << 265 << 3 << 100 << 122 << 265;
        // With a width of 98, the position -98 equals minus the width, which is not past it, so
        // there is no restart.
        QTest::newRow("exactly at minus width stays") << 265 << 3 << 98 << 121 << -98;
        QTest::newRow("moves on after restart") << 265 << 3 << 100 << 123 << 262;
        // 100 - 5 * 22 = -10 still holds; tick 23 gives -15, which is past -10, so the caption
        // restarts at 100.
        QTest::newRow("narrower control restarts nearer") << 100 << 5 << 10 << 23 << 100;
        QTest::newRow("speed 0 stops the caption") << 265 << 0 << 100 << 500 << 265;
        // With a width of 0 the caption restarts as soon as it goes below 0: from 265 it reaches 0
        // after 53 ticks, and -5 restarts it at tick 54.
        QTest::newRow("empty caption") << 265 << 5 << 0 << 54 << 265;
    }
    void stepMotion_caption() {
        QFETCH(int, w);
        QFETCH(int, textSpeed);
        QFETCH(int, captionWidth);
        QFETCH(int, ticks);
        Motion motion;
        motion.TextPos = qint16(w);
        motion.CaptionWidth = captionWidth;
        for (int i = 0; i < ticks; ++i)
            marque::StepMotion(motion, 0, 4, textSpeed, w, 39);
        QTEST(int(motion.TextPos), "textPos");
    }
};

// No application object is created; the slots call the motion functions directly.
QTEST_APPLESS_MAIN(TestMarqueMotion)
#include "tst_marquemotion.moc"
