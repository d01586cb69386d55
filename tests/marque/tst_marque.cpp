#include "marque.h"
#include "playermarque.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QFontInfo>
#include <QPaintEvent>
#include <QTest>

#include <functional>

using marque::Ball;
using marque::Motion;

namespace {

// Counts the frames that reach the screen and remembers what was asked to be redrawn.
class CountingMarque : public KVMarque {
public:
    int Paints = 0;
    QRegion LastRegion;

protected:
    void paintEvent(QPaintEvent* event) override {
        ++Paints;
        LastRegion = event->region();
        KVMarque::paintEvent(event);
    }
};

const Ball OffFrame{-1000, -1000, 1, 1};

QRgb Rgb(marque::TColor color) {
    return marque::toQColor(color).rgb();
}
constexpr QRgb Black = 0xFF000000;
constexpr QRgb Magenta = 0xFFFF00FF;
constexpr QRgb White = 0xFFFFFFFF;
constexpr QRgb Aqua = 0xFF00FFFF;

// The colour of a frame's pixel p, in the control's own pixels: that of all the device
// pixels it covers when they agree, else 0, which no pixel of a frame has (frames are opaque).
// At more than one device pixel per pixel this checks every device pixel of p.
QRgb At(const QImage& frame, QPoint p) {
    const int k = qRound(frame.devicePixelRatio());
    const QRgb colour = frame.pixel(p * k);
    for (int dy = 0; dy < k; ++dy) {
        for (int dx = 0; dx < k; ++dx) {
            if (frame.pixel(p.x() * k + dx, p.y() * k + dy) != colour)
                return 0;
        }
    }
    return colour;
}

// A frame of the player's marquee with the given balls in place (others off the frame).
QImage Frame(KVMarque& marque, qint16 textPos, const QList<QPair<int, QPoint>>& balls) {
    Motion motion;
    motion.Balls.fill(OffFrame);
    motion.TextPos = textPos;
    for (const auto& [index, centre] : balls)
        motion.Balls[index] = Ball{qint16(centre.x()), qint16(centre.y()), 1, 1};
    marque.SetMotion(motion);
    return marque.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Pixels well inside ball `index`'s shape (two pixels clear of its outline), size S.
QList<QPoint> Inside(int index, QPoint c, int s) {
    QList<QPoint> points;
    for (int y = c.y() - s; y <= c.y() + s; ++y) {
        for (int x = c.x() - s; x <= c.x() + s + 4; ++x) {
            const int dx = x - c.x();
            const int dy = y - c.y();
            bool inside = false;
            switch (index) {
            case 0: // triangle, apex at the top: half width at a row is half its depth
                inside = dy <= s - 3 && std::abs(dx) <= (dy + s) / 2 - 3;
                break;
            case 1:
                inside = std::abs(dx) <= s - 3 && std::abs(dy) <= s - 3;
                break;
            case 2:
                inside = dx * dx + dy * dy <= (s - 3) * (s - 3);
                break;
            case 3: // the wider ellipse holds a circle of radius s - 3 around (x + 2, y)
                inside = (dx - 2) * (dx - 2) + dy * dy <= (s - 3) * (s - 3);
                break;
            }
            if (inside)
                points << QPoint(x, y);
        }
    }
    return points;
}

} // namespace

class TestMarque : public QObject {
    Q_OBJECT

    // The player's marquee showing the caption alone from x = textPos, the reference for
    // which pixels are caption and which are background.
    QImage CaptionOnly(qint16 textPos) {
        KVMarque marque;
        ApplyPlayerSettings(marque);
        marque.SetActive(true);
        marque.SetBallCount(0);
        return Frame(marque, textPos, {});
    }

private slots:
    void freshControl() {
        KVMarque marque;
        QCOMPARE(marque.size(), QSize(75, 25));
        QCOMPARE(marque.BallType(), KVMarque::Transparent);
        QCOMPARE(marque.BallColor(), marque::clBlue);
        QCOMPARE(marque.BallSize(), 25);
        QCOMPARE(marque.BallCount(), 1);
        QCOMPARE(marque.BallSpeed(), 1);
        QCOMPARE(marque.TextSpeed(), 1);
        QCOMPARE(marque.BackColor(), marque::clBlack);
        QCOMPARE(marque.FontColor(), marque::clWhite);
        QCOMPARE(QFontInfo(marque.font()).family(), QStringLiteral("Liberation Serif"));
        QVERIFY(marque.Caption().isEmpty());
        QVERIFY(!marque.Active());
        QCOMPARE(marque.TimerID(), 0);
    }

    void properties_data() {
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("repaint");
        const QString longCaption(300, QLatin1Char('x'));
        const auto row = [](const char* name, const char* property, QVariant value, QVariant stored,
                            bool repaint) {
            QTest::newRow(name) << QByteArray(property) << value << stored << repaint;
        };
        row("BackColor new", "BackColor", marque::clRed, marque::clRed, true);
        row("BackColor same", "BackColor", marque::clBlack, marque::clBlack, false);
        row("Caption new", "Caption", "Hello", "Hello", true);
        row("Caption cut at 255", "Caption", longCaption, longCaption.left(255), true);
        row("Caption same", "Caption", "", "", false);
        row("BallColor new", "BallColor", marque::clLime, marque::clLime, true);
        row("BallColor same", "BallColor", marque::clBlue, marque::clBlue, false);
        row("FontColor new", "FontColor", marque::clBlue, marque::clBlue, true);
        const QFont sans = fonts::layoutFont(QStringLiteral("Arial"), 12);
        row("font new", "font", sans, sans, true);
        row("BallSize 0", "BallSize", 0, 0, true);
        row("BallSize 200", "BallSize", 200, 200, true);
        row("BallSize 201 ignored", "BallSize", 201, 25, true);
        row("BallSize -1 ignored", "BallSize", -1, 25, true);
        row("BallSize same", "BallSize", 25, 25, false);
        row("BallType Opaque", "BallType", int(KVMarque::Opaque), int(KVMarque::Opaque), true);
        row("BallType Spotlight", "BallType", int(KVMarque::Spotlight), int(KVMarque::Spotlight),
            true);
        row("BallType same", "BallType", int(KVMarque::Transparent), int(KVMarque::Transparent),
            false);
        row("BallType 4 ignored", "BallType", 4, int(KVMarque::Transparent), false);
        row("BallCount 0", "BallCount", 0, 0, true);
        row("BallCount 10", "BallCount", 10, 10, true);
        row("BallCount 11 ignored", "BallCount", 11, 1, true);
        row("BallCount -1 ignored", "BallCount", -1, 1, true);
        row("BallCount same", "BallCount", 1, 1, false);
        row("BallSpeed 0", "BallSpeed", 0, 0, false);
        row("BallSpeed 10", "BallSpeed", 10, 10, false);
        row("BallSpeed 11 ignored", "BallSpeed", 11, 1, false);
        row("BallSpeed -1 ignored", "BallSpeed", -1, 1, false);
        row("TextSpeed 0", "TextSpeed", 0, 0, false);
        row("TextSpeed 5", "TextSpeed", 5, 5, false);
        row("TextSpeed 6 ignored", "TextSpeed", 6, 1, false);
        row("TextSpeed -1 ignored", "TextSpeed", -1, 1, false);
    }
    // Each write on a fresh control: what is kept, and whether the whole control is asked
    // to repaint. A one-pixel update after the write marks the next paint, so a write that
    // asked for a repaint shows as a whole-control region in that paint.
    void properties() {
        QFETCH(QByteArray, property);
        QFETCH(QVariant, value);
        QFETCH(QVariant, stored);
        QFETCH(bool, repaint);
        CountingMarque marque;
        marque.show();
        QVERIFY(QTest::qWaitForWindowExposed(&marque));
        QTRY_VERIFY(marque.Paints > 0);
        marque.Paints = 0;

        QVERIFY(marque.setProperty(property, value));
        const QVariant actual = marque.property(property);
        QVERIFY(stored.convert(actual.metaType()));
        QCOMPARE(actual, stored);
        marque.update(QRect(0, 0, 1, 1));
        QTRY_COMPARE(marque.Paints, 1);
        const QRegion whole(marque.rect());
        QCOMPARE(marque.LastRegion == whole, repaint);
    }

    // Only one animation timer ever runs, at 50 ms; stopping leaves none, and a stale tick
    // moves nothing.
    void timer() {
        KVMarque marque;
        const auto timers = [&marque] {
            return QAbstractEventDispatcher::instance()->registeredTimers(&marque);
        };
        marque.SetActive(false);
        QVERIFY(!marque.Active());
        QCOMPARE(marque.TimerID(), 0);
        QVERIFY(timers().isEmpty());

        marque.SetActive(true);
        const int first = marque.TimerID();
        marque.SetActive(true);
        QVERIFY(marque.Active());
        QCOMPARE(timers().size(), 1);
        QCOMPARE(timers().first().timerId, marque.TimerID());
        QCOMPARE(timers().first().interval, KVMarque::TickMilliseconds);

        marque.SetActive(false);
        QVERIFY(!marque.Active());
        QCOMPARE(marque.TimerID(), 0);
        QVERIFY(timers().isEmpty());
        const qint16 stoppedAt = marque.Motion().TextPos;
        QTimerEvent stale(first);
        QCoreApplication::sendEvent(&marque, &stale);
        QCOMPARE(marque.Motion().TextPos, stoppedAt);
    }

    // Ticks arrive from the event loop while running and draw the frame at once.
    void ticksWhileRunning() {
        CountingMarque marque;
        ApplyPlayerSettings(marque);
        marque.show();
        QVERIFY(QTest::qWaitForWindowExposed(&marque));
        marque.SetActive(true);
        QTRY_VERIFY_WITH_TIMEOUT(marque.Motion().TextPos < 265 - 3, 10000);

        const int paints = marque.Paints;
        const qint16 before = marque.Motion().TextPos;
        QTimerEvent tick(marque.TimerID());
        QCoreApplication::sendEvent(&marque, &tick);
        QCOMPARE(marque.Paints, paints + 1);
        QVERIFY(marque.Motion().TextPos < before);
    }

    // The player hides and stops the marquee for a video and brings it back afterwards: no
    // timer while hidden, and the caption enters again from the right edge with the balls
    // placed as a fresh start places them.
    void restartAfterVideo() {
        KVMarque marque;
        ApplyPlayerSettings(marque);
        marque.SetRandomSeed(11);
        marque.show();
        marque.SetActive(true);
        const Motion started = marque.Motion();
        QCOMPARE(started.TextPos, qint16(265));
        for (int i = 0; i < 30; ++i)
            marque.StepMotion();
        QCOMPARE(marque.Motion().TextPos, qint16(265 - 90));

        marque.setVisible(false);
        marque.SetActive(false);
        QCOMPARE(marque.TimerID(), 0);
        QVERIFY(QAbstractEventDispatcher::instance()->registeredTimers(&marque).isEmpty());

        marque.setVisible(true);
        marque.SetActive(true);
        QVERIFY(marque.TimerID() != 0);
        QCOMPARE(marque.Motion().TextPos, qint16(265));
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(marque.Motion().Balls[i].X, started.Balls[i].X);
            QCOMPARE(marque.Motion().Balls[i].Y, started.Balls[i].Y);
            QCOMPARE(marque.Motion().Balls[i].DX, started.Balls[i].DX);
        }
    }

    // Raising the count while running brings in a ball as it was last left: never placed,
    // it sits still in the corner.
    void raisedCountKeepsOldEntries() {
        KVMarque marque;
        ApplyPlayerSettings(marque);
        marque.SetActive(true);
        marque.SetBallCount(5);
        marque.StepMotion();
        QCOMPARE(marque.Motion().Balls[4].X, qint16(0));
        QCOMPARE(marque.Motion().Balls[4].Y, qint16(0));
    }

    // The caption is as tall as the control and is measured anew when the height changes;
    // the motion restarts it after it has passed its own width.
    void captionFillsHeight() {
        KVMarque marque;
        ApplyPlayerSettings(marque);
        marque.SetActive(true);
        marque.SetBallCount(0);
        const QImage frame = Frame(marque, 0, {});
        const int width39 = marque.Motion().CaptionWidth;
        QVERIFY(width39 > 265);
        int top = frame.height(), bottom = -1;
        for (int y = 0; y < frame.height(); ++y) {
            for (int x = 0; x < frame.width(); ++x) {
                if (qBlue(frame.pixel(x, y)) > 128) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        QVERIFY2(bottom - top + 1 >= 39 * 6 / 10, qPrintable(QString::number(bottom - top)));

        marque.resize(265, 60);
        marque.grab();
        const int width60 = marque.Motion().CaptionWidth;
        QVERIFY(width60 > width39 * 13 / 10);

        // A new font or colour shows from the next frame on.
        marque.setFont(fonts::layoutFont(QStringLiteral("Arial"), 21));
        marque.SetFontColor(marque::clRed);
        const QImage red = Frame(marque, 0, {});
        QVERIFY(marque.Motion().CaptionWidth < width60);
        bool anyRed = false;
        for (int x = 0; x < red.width() && !anyRed; ++x)
            anyRed = red.pixel(x, 30) == Rgb(marque::clRed);
        QVERIFY(anyRed);

        Motion motion;
        motion.TextPos = qint16(-marque.Motion().CaptionWidth + 2);
        marque.SetMotion(motion);
        marque.StepMotion();
        QCOMPARE(marque.Motion().TextPos, qint16(265));
    }

    void ballColours_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("ball");
        QTest::addColumn<QRgb>("overCaption");
        QTest::addColumn<QRgb>("overBackground");
        const QRgb blue = Rgb(marque::clBlue);
        const QRgb red = Rgb(marque::clRed);
        const QRgb yellow = Rgb(marque::clYellow);
        const QRgb lime = Rgb(marque::clLime);
        const int transparent = KVMarque::Transparent;
        const int translucent = KVMarque::Translucent;
        const int opaque = KVMarque::Opaque;
        const int spotlight = KVMarque::Spotlight;
        QTest::newRow("Transparent triangle") << transparent << 0 << blue << blue;
        QTest::newRow("Transparent square") << transparent << 1 << Magenta << red;
        QTest::newRow("Transparent circle") << transparent << 2 << White << yellow;
        QTest::newRow("Transparent ellipse") << transparent << 3 << Aqua << lime;
        QTest::newRow("Translucent triangle") << translucent << 0 << Black << blue;
        QTest::newRow("Translucent square") << translucent << 1 << Magenta << red;
        QTest::newRow("Translucent circle") << translucent << 2 << White << yellow;
        QTest::newRow("Translucent ellipse") << translucent << 3 << Aqua << lime;
        QTest::newRow("Spotlight triangle") << spotlight << 0 << blue << Black;
        QTest::newRow("Spotlight square") << spotlight << 1 << Black << Black;
        QTest::newRow("Spotlight circle") << spotlight << 2 << Black << Black;
        QTest::newRow("Spotlight ellipse") << spotlight << 3 << Black << Black;
        QTest::newRow("Opaque triangle") << opaque << 0 << lime << lime;
        QTest::newRow("Opaque square") << opaque << 1 << lime << lime;
        QTest::newRow("Opaque ellipse") << opaque << 3 << lime << lime;
    }
    // The player's marquee with one ball at a place where the caption crosses it: inside
    // the shape, caption pixels and background pixels take the colours of the combining
    // operation; away from the ball the caption shows as itself (black under Spotlight).
    void ballColours() {
        QFETCH(int, type);
        QFETCH(int, ball);
        QFETCH(QRgb, overCaption);
        QFETCH(QRgb, overBackground);
        const QImage caption = CaptionOnly(0);
        const QRgb blue = Rgb(marque::clBlue);

        // Find a centre where the shape holds both caption and background pixels.
        QPoint centre;
        QList<QPoint> onCaption, onBackground;
        for (int x = 14; x < 250 && (onCaption.size() < 4 || onBackground.size() < 4); ++x) {
            centre = QPoint(x, 19);
            onCaption.clear();
            onBackground.clear();
            // Under Opaque a circle covers every ball; its inside is what shows.
            for (const QPoint& p : Inside(type == KVMarque::Opaque ? 2 : ball, centre, 10)) {
                if (At(caption, p) == blue)
                    onCaption << p;
                else if (At(caption, p) == Black)
                    onBackground << p;
            }
        }
        QVERIFY(onCaption.size() >= 4 && onBackground.size() >= 4);

        KVMarque marque;
        ApplyPlayerSettings(marque);
        marque.SetBallType(KVMarque::tballstyle(type));
        marque.SetActive(true);
        const QImage frame = Frame(marque, 0, {{ball, centre}});
        for (const QPoint& p : onCaption)
            QCOMPARE(At(frame, p), overCaption);
        for (const QPoint& p : onBackground)
            QCOMPARE(At(frame, p), overBackground);
        const QRgb captionAway = type == KVMarque::Spotlight ? Black : blue;
        const QPoint away = onCaption.first() + QPoint(centre.x() < 130 ? 120 : -120, 0);
        if (At(caption, away) == blue)
            QCOMPARE(At(frame, away), captionAway);
    }

    // Each box's shape covers its left column up to one short of its right one; under
    // Opaque the square's corners and the wide ellipse's right end stay round the circles.
    void shapeExtents() {
        KVMarque marque;
        ApplyPlayerSettings(marque);
        marque.SetActive(true);
        const QImage frame = Frame(marque, 265, {{1, {50, 20}}, {3, {150, 20}}});
        const QRgb red = Rgb(marque::clRed);
        const QRgb lime = Rgb(marque::clLime);
        // Square (40, 10, 60, 30): outline on columns 40 and 59, rows 10 and 29.
        QCOMPARE(At(frame, {41, 11}), red);
        QCOMPARE(At(frame, {58, 28}), red);
        QCOMPARE(At(frame, {40, 20}), Black);
        QCOMPARE(At(frame, {59, 20}), Black);
        QCOMPARE(At(frame, {50, 9}), Black);
        // Wide ellipse (140, 10, 164, 30): lime from 141 to 162 along its middle row.
        QCOMPARE(At(frame, {141, 20}), lime);
        QCOMPARE(At(frame, {162, 20}), lime);
        QCOMPARE(At(frame, {163, 20}), Black);
        QCOMPARE(At(frame, {140, 20}), Black);

        marque.SetBallType(KVMarque::Opaque);
        const QImage opaque = Frame(marque, 265, {{1, {50, 20}}, {3, {150, 20}}});
        QCOMPARE(At(opaque, {50, 20}), lime);
        QCOMPARE(At(opaque, {41, 11}), red);    // corner of the square round its circle
        QCOMPARE(At(opaque, {161, 20}), lime);  // right end of the wide ellipse,
        QCOMPARE(At(opaque, {159, 20}), Black); // cut off by the circle's outline
    }

    void circles_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("ball");
        QTest::addColumn<QRgb>("atCentre");
        const int opaque = KVMarque::Opaque;
        const int transparent = KVMarque::Transparent;
        QTest::newRow("Opaque, 1 ball: BallColor") << opaque << 1 << 0 << Rgb(marque::clBlue);
        QTest::newRow("Opaque, 2 balls: red") << opaque << 2 << 0 << Rgb(marque::clRed);
        QTest::newRow("Opaque, 3 balls: yellow") << opaque << 3 << 0 << Rgb(marque::clYellow);
        QTest::newRow("Opaque, 4 balls: lime") << opaque << 4 << 0 << Rgb(marque::clLime);
        QTest::newRow("Opaque, ball 5 of 5") << opaque << 5 << 4 << Rgb(marque::clLime);
        QTest::newRow("Opaque, ball 10 of 10") << opaque << 10 << 9 << Rgb(marque::clLime);
        QTest::newRow("Opaque, ball 10 of 9: not drawn") << opaque << 9 << 9 << Black;
        QTest::newRow("Transparent, ball 5 not drawn") << transparent << 10 << 4 << Black;
        QTest::newRow("Transparent, ball 10 not drawn") << transparent << 10 << 9 << Black;
    }
    // The circles drawn over the balls under Opaque take the brush the shapes left behind,
    // and cover balls 5 to 10 too, which no other style draws.
    void circles() {
        QFETCH(int, type);
        QFETCH(int, count);
        QFETCH(int, ball);
        KVMarque marque;
        ApplyPlayerSettings(marque);
        marque.SetBallType(KVMarque::tballstyle(type));
        marque.SetBallCount(count);
        marque.SetActive(true);
        const QImage frame = Frame(marque, 265, {{ball, {100, 20}}});
        QTEST(At(frame, {100, 20}), "atCentre");
        QCOMPARE(At(frame, {112, 20}), Black);
    }

    void stopped_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("count");
        QTest::addColumn<QRgb>("discOverBackground");
        QTest::addColumn<QRgb>("discOverCaption");
        const QRgb blue = Rgb(marque::clBlue);
        QTest::newRow("Transparent") << int(KVMarque::Transparent) << 4 << blue << blue;
        QTest::newRow("Transparent, no balls") << int(KVMarque::Transparent) << 0 << blue << blue;
        QTest::newRow("Translucent") << int(KVMarque::Translucent) << 4 << blue << Black;
        QTest::newRow("Opaque") << int(KVMarque::Opaque) << 10 << blue << blue;
        QTest::newRow("Spotlight") << int(KVMarque::Spotlight) << 4 << Black << blue;
    }
    // A stopped marquee shows a quarter disc of radius BallSize in its top-left corner
    // instead of the balls, combined with the caption like the balls.
    void stopped() {
        QFETCH(int, type);
        QFETCH(int, count);
        QFETCH(QRgb, discOverBackground);
        QFETCH(QRgb, discOverCaption);
        KVMarque marque;
        ApplyPlayerSettings(marque);
        marque.SetBallType(KVMarque::tballstyle(type));
        marque.SetBallCount(count);
        marque.SetActive(true);
        marque.SetActive(false);
        const QList<QPair<int, QPoint>> balls{{0, {100, 20}}, {1, {150, 20}}};

        QImage frame = Frame(marque, 265, balls);
        QCOMPARE(At(frame, {1, 1}), discOverBackground);
        QCOMPARE(At(frame, {7, 3}), discOverBackground);
        QCOMPARE(At(frame, {9, 0}), Black); // the disc's outline
        QCOMPARE(At(frame, {12, 2}), Black);
        QCOMPARE(At(frame, {100, 20}), Black);
        QCOMPARE(At(frame, {150, 20}), Black);

        // A larger disc over the caption: caption pixels there take the combined colour.
        marque.SetBallSize(20);
        int checked = 0;
        for (qint16 textPos = -12; textPos <= 4 && checked == 0; ++textPos) {
            const QImage caption = CaptionOnly(textPos);
            frame = Frame(marque, textPos, balls);
            for (const QPoint& p : Inside(2, QPoint(0, 0), 20)) {
                if (p.x() >= 0 && p.y() >= 0 && At(caption, p) == Rgb(marque::clBlue)) {
                    QCOMPARE(At(frame, p), discOverCaption);
                    ++checked;
                }
            }
        }
        QVERIFY(checked > 0);
    }

    // At more than one device pixel per pixel the shapes' curves and the caption are drawn at
    // device pixels: some pixels of the control are partly one colour and partly another,
    // which a picture drawn at one device pixel per pixel and enlarged never has.
    void drawnAtDevicePixels() {
        KVMarque marque;
        ApplyPlayerSettings(marque);
        marque.SetActive(true);
        const QImage frame = Frame(marque, 150, {{1, {50, 20}}, {2, {100, 20}}});
        const int k = qRound(frame.devicePixelRatio());
        if (k == 1)
            QSKIP("one device pixel per pixel: run with QT_SCALE_FACTOR=2");
        QCOMPARE(frame.size(), marque.size() * k);
        int split = 0;
        for (int y = 0; y < marque.height(); ++y)
            for (int x = 0; x < marque.width(); ++x)
                split += At(frame, {x, y}) == 0;
        QVERIFY2(split > 50, qPrintable(QString::number(split)));

        // Straight outlines lie on the device pixels of their pixels: the square
        // (40, 10, 60, 30) has its outline on columns 40 and 59, red between.
        const QRgb red = Rgb(marque::clRed);
        for (int x : {40, 59}) {
            QCOMPARE(At(frame, {x, 20}), Black);
            QCOMPARE(At(frame, {x, 11}), Black);
        }
        QCOMPARE(At(frame, {41, 20}), red);
        QCOMPARE(At(frame, {58, 20}), red);
        QCOMPARE(At(frame, {50, 10}), Black);
        QCOMPARE(At(frame, {50, 11}), red);
        QCOMPARE(At(frame, {50, 29}), Black);
        QCOMPARE(At(frame, {50, 28}), red);
    }

    // Running with no balls shows the caption alone: blue on black, no corner disc.
    void noBalls() {
        KVMarque marque;
        ApplyPlayerSettings(marque);
        marque.SetBallCount(0);
        marque.SetActive(true);
        const QImage frame = Frame(marque, 100, {{0, {50, 20}}});
        int caption = 0;
        for (int y = 0; y < frame.height(); ++y) {
            for (int x = 0; x < frame.width(); ++x) {
                const QRgb p = frame.pixel(x, y);
                QCOMPARE(qRed(p) + qGreen(p), 0);
                if (x < 95 * frame.devicePixelRatio())
                    QCOMPARE(p, Black);
                caption += qBlue(p) == 255;
            }
        }
        QVERIFY(caption > 100);
    }
};

QTEST_MAIN(TestMarque)
#include "tst_marque.moc"
