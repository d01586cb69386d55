/*
 * Checks the pure helpers behind the rotary knob on plain numbers, without an application object:
 * its geometry for a widget size, where the indicator sits for a position, how a pointer offset
 * becomes an angle and an angle a position, colour shading, the glint's bounce and drawing through
 * an offscreen image.
 */
#include "knobmath.h"

#include <QImage>
#include <QPainter>
#include <QTest>

using namespace mmgadget;

class TestKnobMath : public QObject {
    Q_OBJECT
private slots:
    // In every row the radius is half the box side rounded down and the centre is Left plus Radius
    // on both axes, e.g. the volume knob's 25 / 2 = 12 puts its centre at (1 + 12, 0 + 12).
    void geometry_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("box"); // Left, Top and Right - Left, Bottom - Top
        QTest::addColumn<QPoint>("centre");
        QTest::addColumn<int>("radius");
        QTest::addColumn<int>("dotRadius");
        QTest::newRow("volume knob")
            << QSize(30, 28) << QRect(1, 0, 25, 25) << QPoint(13, 12) << 12 << 2;
        QTest::newRow("default size")
            << QSize(30, 30) << QRect(0, 0, 27, 27) << QPoint(13, 13) << 13 << 2;
        QTest::newRow("wide") << QSize(60, 20) << QRect(20, 0, 17, 17) << QPoint(28, 8) << 8 << 1;
        QTest::newRow("tall") << QSize(20, 61) << QRect(0, 20, 17, 17) << QPoint(8, 28) << 8 << 1;
        QTest::newRow("tiny") << QSize(8, 8) << QRect(0, 0, 5, 5) << QPoint(2, 2) << 2 << 1;
    }
    void geometry() {
        QFETCH(QSize, size);
        QFETCH(QRect, box);
        QFETCH(QPoint, centre);
        QFETCH(int, radius);
        QFETCH(int, dotRadius);
        const KnobGeometry g = knobGeometry(size.width(), size.height());
        QCOMPARE(QRect(g.Left, g.Top, g.Right - g.Left, g.Bottom - g.Top), box);
        QCOMPARE(QPoint(g.CentreX, g.CentreY), centre);
        QCOMPARE(g.Radius, radius);
        QCOMPARE(indicatorRadius(g.Radius), dotRadius);
    }

    // For a 30 x 28 knob with range 1..10 the two ends sit low on either side, (8, 19) and (18,
    // 19), and positions 4 and 7 sit high on either side.
    void indicatorCentre_data() {
        QTest::addColumn<int>("position");
        QTest::addColumn<QPoint>("centre");
        QTest::newRow("min") << 1 << QPoint(8, 19);
        QTest::newRow("4") << 4 << QPoint(7, 6);
        QTest::newRow("7") << 7 << QPoint(19, 6);
        QTest::newRow("max") << 10 << QPoint(18, 19);
    }
    void indicatorCentre() {
        QFETCH(int, position);
        QFETCH(QPoint, centre);
        QCOMPARE(mmgadget::indicatorCentre(knobGeometry(30, 28), position, 1, 10), centre);
    }

    // Offsets are from the centre with y growing downwards; the angle is 0 straight down, 90 left,
    // 180 up and 270 right, and a zero offset gives 0.
    void knobAngle_data() {
        QTest::addColumn<QPoint>("offset");
        QTest::addColumn<int>("theta");
        QTest::newRow("down right") << QPoint(5, 5) << 315;
        QTest::newRow("right, level") << QPoint(5, 0) << 270;
        QTest::newRow("up right") << QPoint(5, -5) << 225;
        QTest::newRow("up left") << QPoint(-5, -5) << 135;
        QTest::newRow("left, level") << QPoint(-5, 0) << 90;
        QTest::newRow("down left") << QPoint(-5, 5) << 45;
        QTest::newRow("straight up") << QPoint(0, -5) << 180;
        QTest::newRow("straight down") << QPoint(0, 5) << 0;
        QTest::newRow("centre") << QPoint(0, 0) << 0;
        // Rounded differently with 180/pi degrees per radian than with 57.3.
        QTest::newRow("57.3 per radian, steep") << QPoint(8, 27) << 344;
        QTest::newRow("57.3 per radian, shallow") << QPoint(23, -10) << 246;
    }
    void knobAngle() {
        QFETCH(QPoint, offset);
        QFETCH(int, theta);
        QCOMPARE(mmgadget::knobAngle(offset.x(), offset.y()), theta);
    }

    // The sweep runs from 35 to 325 degrees, with angles below it giving Min and above it Max. 180
    // is halfway, so 1..10 gives 5 and -20..-10 gives -15, and the full 16-bit span still ends on
    // 32767.
    void positionFromAngle_data() {
        QTest::addColumn<int>("theta");
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        QTest::addColumn<int>("position");
        QTest::newRow("start of sweep") << 35 << 1 << 10 << 1;
        QTest::newRow("end of sweep") << 325 << 1 << 10 << 10;
        QTest::newRow("dead zone, left") << 10 << 1 << 10 << 1;
        QTest::newRow("dead zone, right") << 350 << 1 << 10 << 10;
        QTest::newRow("top") << 180 << 1 << 10 << 5;
        QTest::newRow("full 16-bit range") << 325 << -32768 << 32767 << 32767;
        QTest::newRow("negative range") << 180 << -20 << -10 << -15;
    }
    void positionFromAngle() {
        QFETCH(int, theta);
        QFETCH(int, min);
        QFETCH(int, max);
        QFETCH(int, position);
        QCOMPARE(mmgadget::positionFromAngle(theta, min, max), position);
    }

    // Negative percents scale each channel toward zero on its own, e.g. 0x80 = 128 at -25 gives 96
    // = 0x60 and 0x30 at -50 gives 0x18. +50 lifts 0x80 to 0xBF, and bits above the low 24 are
    // dropped.
    void shadeColor_data() {
        QTest::addColumn<int>("color");
        QTest::addColumn<int>("percent");
        QTest::addColumn<int>("shaded");
        QTest::newRow("drop shadow of grey") << 0x808080 << -25 << 0x606060;
        QTest::newRow("outline of grey") << 0x808080 << -50 << 0x404040;
        QTest::newRow("lightened grey") << 0x808080 << 50 << 0xBFBFBF;
        QTest::newRow("channels kept apart") << 0x102030 << -50 << 0x081018;
        QTest::newRow("top byte dropped") << 0x7F0000FF << 0 << 0x0000FF;
        QTest::newRow("white to black") << 0xFFFFFF << -100 << 0x000000;
    }
    void shadeColor() {
        QFETCH(int, color);
        QFETCH(int, percent);
        QFETCH(int, shaded);
        QCOMPARE(ShadeColor(color, percent), shaded);
    }

    // With a step of 2, stepGlint takes the glint up to 8 and back down to 0, so its values repeat
    // every eight calls.
    void glint() {
        std::int16_t glint = 0;
        std::int16_t step = 2;
        QList<int> seen;
        for (int i = 0; i < 10; ++i) {
            stepGlint(glint, step);
            seen << glint;
        }
        QCOMPARE(seen, QList<int>({2, 4, 6, 8, 6, 4, 2, 0, 2, 4}));
        QCOMPARE(glintOffset(12, 0), QPoint(8, 8));
        QCOMPARE(glintOffset(12, 8), QPoint(10, 7));
    }

    // The painting function runs exactly once either way. It paints into a separate image copied
    // onto the target when one can be made, and straight onto the target when no image of the size
    // can be made.
    void paintThroughImage_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("offscreen");
        QTest::newRow("image") << QSize(4, 4) << true;
        QTest::newRow("no image can be made") << QSize(100'000'000, 1) << false;
    }
    void paintThroughImage() {
        QFETCH(QSize, size);
        QFETCH(bool, offscreen);
        QImage screen(4, 4, QImage::Format_RGB32);
        screen.fill(Qt::white);
        QPainter target(&screen);
        int draws = 0;
        mmgadget::paintThroughImage(target, size, [&](QPainter& canvas) {
            ++draws;
            // The callback sees a device other than the screen image only in the offscreen case.
            QCOMPARE(canvas.device() != &screen, offscreen);
            canvas.fillRect(0, 0, 4, 4, Qt::blue);
        });
        target.end();
        QCOMPARE(draws, 1);
        // The bottom-right pixel is blue in both cases, so the offscreen picture reaches the
        // target.
        QCOMPARE(screen.pixelColor(3, 3), QColor(Qt::blue));
    }
};

QTEST_APPLESS_MAIN(TestKnobMath)
#include "tst_knobmath.moc"
