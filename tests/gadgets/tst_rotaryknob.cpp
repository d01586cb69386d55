/*
 * Drives the rotary knob as a user and a window layout would: setting its range and position by
 * property or writer, pressing, dragging, keys and the wheel, and linking a label that shows the
 * position. A fixture shows a 30 x 28 knob and counts its paint events, so a test can tell whether
 * a writer repainted at once. onDial and the fixed palette turn angles and colours into known
 * pixels. Position changes are observed through the OnChange signal, which carries the knob
 * itself.
 */
#include "mmgadget.h"

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <cmath>
#include <memory>

using namespace mmgadget;

namespace {

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* Event) override {
        if (Event->type() == QEvent::Paint)
            ++paints;
        // Returning false lets every event, paints included, still reach the knob.
        return false;
    }
};

// A shown 30 x 28 knob, as on the player window, with its paint events counted.
struct KnobFixture {
    std::unique_ptr<TRotaryKnob> knob = std::make_unique<TRotaryKnob>();
    PaintCounter counter;

    KnobFixture(int Min, int Max, int Position) {
        knob->resize(30, 28);
        // Raising Max first keeps SetMin from being held below the default Max of 10. A Min at or
        // above Max is pulled to one below it, as the writers rows show, and SetMax then sets the
        // real upper end.
        knob->SetMax(32767);
        knob->SetMin(Min);
        knob->SetMax(Max);
        // Position is set last, once the range it is clamped to is final.
        knob->SetPosition(Position);
        knob->show();
        if (!QTest::qWaitForWindowActive(knob.get()))
            qFatal("knob window not active");
        // Alone in its window it takes the focus; on the player window it starts without, and
        // the focus mark would cover its edge.
        knob->clearFocus();
        QCoreApplication::processEvents();
        // Installed after the pending events are processed, so the paints from showing the window
        // are not counted.
        knob->installEventFilter(&counter);
    }
};

// The point at Distance from the volume knob's centre in the direction of knob angle Theta
// (degrees clockwise from straight down).
QPoint onDial(double Theta, double Distance = 8) {
    const double r = Theta * 3.14159265358979323846 / 180.0;
    // Angle 0 points down (+y) and 90 to the left, e.g. onDial(90) is (5, 12) and onDial(0) is
    // (13, 20).
    return QPoint(13 + int(std::lround(-std::sin(r) * Distance)),
                  12 + int(std::lround(std::cos(r) * Distance)));
}

// Button colours of the classic desktop, so shades are known values.
QPalette classicPalette() {
    QPalette p;
    p.setColor(QPalette::Button, QColor(192, 192, 192));
    p.setColor(QPalette::Dark, QColor(128, 128, 128));
    p.setColor(QPalette::Light, QColor(255, 255, 255));
    return p;
}

} // namespace

class TestRotaryKnob : public QObject {
    Q_OBJECT
private slots:
    // A default knob is 30 x 30 with range 0..10 at 5. It takes focus by tab and click, and paints
    // all its pixels itself, so Qt need not clear its background first.
    void defaults() {
        TRotaryKnob knob;
        QCOMPARE(knob.size(), QSize(30, 30));
        QCOMPARE(knob.Min(), 0);
        QCOMPARE(knob.Max(), 10);
        QCOMPARE(knob.Position(), 5);
        QCOMPARE(knob.Color(), clBtnFace);
        QCOMPARE(knob.IndicatorColor(), clRed);
        QCOMPARE(knob.Control(), nullptr);
        QCOMPARE(knob.focusPolicy(), Qt::StrongFocus);
        QVERIFY(knob.testAttribute(Qt::WA_OpaquePaintEvent));
    }

    // A window layout sets the properties by name, with int values.
    void layoutProperties() {
        TRotaryKnob knob;
        QVERIFY(knob.setProperty("Min", 1));
        QVERIFY(knob.setProperty("Position", 7));
        QVERIFY(knob.setProperty("IndicatorColor", int(clLime)));
        QVERIFY(knob.setProperty("Color", int(clYellow)));
        QCOMPARE(knob.Min(), 1);
        QCOMPARE(knob.Position(), 7);
        QCOMPARE(knob.IndicatorColor(), clLime);
        QCOMPARE(knob.Color(), clYellow);
    }

    // startRange and range pack Min and Max into a point's x and y. In these rows Min stays below
    // Max: lowering Max to Min or below drags Min to one under it, raising Min to Max or above
    // leaves Min one under Max, and a Max of -32768 becomes -32767 because Min cannot go lower.
    // Position is clamped into the range, OnChange fires only when it moves, and a repaint follows
    // any change of Min or Max or any out-of-range position.
    void writers_data() {
        QTest::addColumn<QPoint>("startRange"); // Min, Max
        QTest::addColumn<int>("startPosition");
        QTest::addColumn<QString>("property");
        QTest::addColumn<int>("value");
        QTest::addColumn<QPoint>("range");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("changes");
        QTest::addColumn<bool>("repainted");
        const QPoint r010(0, 10);
        QTest::newRow("same position") << r010 << 5 << "Position" << 5 << r010 << 5 << 0 << false;
        QTest::newRow("new position") << r010 << 5 << "Position" << 7 << r010 << 7 << 1 << true;
        QTest::newRow("past Max, already there")
            << r010 << 10 << "Position" << 15 << r010 << 10 << 0 << true;
        QTest::newRow("below Min") << r010 << 5 << "Position" << -3 << r010 << 0 << 1 << true;
        QTest::newRow("Max below position")
            << r010 << 5 << "Max" << 3 << QPoint(0, 3) << 3 << 1 << true;
        QTest::newRow("Min above Max")
            << QPoint(0, 3) << 3 << "Min" << 7 << QPoint(2, 3) << 3 << 0 << true;
        QTest::newRow("Max onto Min") << r010 << 5 << "Max" << 0 << QPoint(-1, 0) << 0 << 1 << true;
        QTest::newRow("Min above position")
            << r010 << 5 << "Min" << 8 << QPoint(8, 10) << 8 << 1 << true;
        QTest::newRow("Max beyond position")
            << r010 << 5 << "Max" << 20 << QPoint(0, 20) << 5 << 0 << true;
        QTest::newRow("same Min") << r010 << 5 << "Min" << 0 << r010 << 5 << 0 << false;
        QTest::newRow("same Max") << r010 << 5 << "Max" << 10 << r010 << 5 << 0 << false;
        // No 16-bit value lies below the lowest one: the upper bound moves up instead.
        QTest::newRow("Max at lowest value")
            << r010 << 5 << "Max" << -32768 << QPoint(-32768, -32767) << -32767 << 1 << true;
    }
    void writers() {
        QFETCH(QPoint, startRange);
        QFETCH(int, startPosition);
        QFETCH(QString, property);
        QFETCH(int, value);
        QFETCH(QPoint, range);
        QFETCH(int, position);
        QFETCH(int, changes);
        QFETCH(bool, repainted);
        KnobFixture f(startRange.x(), startRange.y(), startPosition);
        QSignalSpy spy(f.knob.get(), &TRangeControl::OnChange);
        if (property == "Min")
            f.knob->SetMin(value);
        else if (property == "Max")
            f.knob->SetMax(value);
        else
            f.knob->SetPosition(value);
        QCOMPARE(QPoint(f.knob->Min(), f.knob->Max()), range);
        QCOMPARE(f.knob->Position(), position);
        QCOMPARE(spy.count(), changes);
        if (changes)
            QCOMPARE(spy.first().first().value<QObject*>(), f.knob.get());
        // The repaint is immediate: counted before the event loop runs again.
        QCOMPARE(f.counter.paints > 0, repainted);
    }

    void linkedControl() {
        KnobFixture f(1, 10, 7);
        auto label = std::make_unique<QLabel>("Level = 8");
        // Linking writes the current position into the label at once, replacing its text.
        f.knob->SetControl(label.get());
        QCOMPARE(label->text(), "7");

        QStringList seenInHandler;
        connect(f.knob.get(), &TRangeControl::OnChange, label.get(),
                [&] { seenInHandler << label->text(); });
        f.knob->SetPosition(9);
        // The handler still reads the old text, so the label is updated only after OnChange has
        // been emitted.
        QCOMPARE(seenInHandler, QStringList{"7"});
        QCOMPARE(label->text(), "9");

        // Destroying the label clears the knob's link, and a later SetPosition still works.
        label.reset();
        QCOMPARE(f.knob->Control(), nullptr);
        f.knob->SetPosition(3);
        QCOMPARE(f.knob->Position(), 3);
    }

    // Points are in widget pixels, with the face centre at (13, 12). A left press on the face
    // moves to the position of its angle, while a press off the circle, in the shadow margin or
    // with another button leaves 7. The centre and the point straight below fall at angle 0 and
    // give Min. Just left of straight below lies in the dead zone before the sweep and gives Min;
    // just right of it gives Max.
    void presses_data() {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<int>("position");
        QTest::newRow("above centre") << QPoint(13, 2) << Qt::LeftButton << 5;
        QTest::newRow("right of centre") << QPoint(24, 12) << Qt::LeftButton << 8;
        QTest::newRow("left of centre") << QPoint(2, 12) << Qt::LeftButton << 2;
        QTest::newRow("lower right") << QPoint(20, 20) << Qt::LeftButton << 9;
        QTest::newRow("centre") << QPoint(13, 12) << Qt::LeftButton << 1;
        QTest::newRow("straight below") << QPoint(13, 20) << Qt::LeftButton << 1;
        QTest::newRow("dead zone, left") << QPoint(12, 20) << Qt::LeftButton << 1;
        QTest::newRow("dead zone, right") << QPoint(14, 20) << Qt::LeftButton << 10;
        QTest::newRow("same value") << QPoint(21, 8) << Qt::LeftButton << 7;
        // (QTest reads (0, 0) as the widget's centre.)
        QTest::newRow("corner") << QPoint(1, 1) << Qt::LeftButton << 7;
        QTest::newRow("shadow margin") << QPoint(28, 12) << Qt::LeftButton << 7;
        QTest::newRow("just outside the circle") << QPoint(23, 20) << Qt::LeftButton << 7;
        QTest::newRow("right button") << QPoint(13, 2) << Qt::RightButton << 7;
        QTest::newRow("middle button") << QPoint(24, 12) << Qt::MiddleButton << 7;
    }
    void presses() {
        QFETCH(QPoint, point);
        QFETCH(Qt::MouseButton, button);
        QFETCH(int, position);
        KnobFixture f(1, 10, 7);
        QSignalSpy spy(f.knob.get(), &TRangeControl::OnChange);
        QTest::mousePress(f.knob.get(), button, {}, point);
        QCOMPARE(f.knob->Position(), position);
        // A signal is expected only when the press moved the position away from 7.
        QCOMPARE(spy.count(), position == 7 ? 0 : 1);
        QTest::mouseRelease(f.knob.get(), button, {}, point);
        // Releasing gives up the mouse capture whichever button was used.
        QVERIFY(!f.knob->MouseCapture());
    }

    // Turning from the start of the sweep to past its end in 4-degree steps reaches Max through at
    // most nine changes for 1..10, each larger than the last, so no value repeats or steps back.
    void dragAcrossTheSweep() {
        KnobFixture f(1, 10, 1);
        QList<int> seen;
        connect(f.knob.get(), &TRangeControl::OnChange, f.knob.get(),
                [&] { seen << f.knob->Position(); });
        QTest::mousePress(f.knob.get(), Qt::LeftButton, {}, onDial(35));
        for (int theta = 35; theta <= 355; theta += 4)
            QTest::mouseMove(f.knob.get(), onDial(theta));
        QTest::mouseRelease(f.knob.get(), Qt::LeftButton, {}, onDial(355));
        QCOMPARE(f.knob->Position(), 10);
        QVERIFY2(seen.size() <= 9, qPrintable(QString::number(seen.size())));
        for (int i = 1; i < seen.size(); ++i)
            QVERIFY(seen[i] > seen[i - 1]);
    }

    // After a left press, moves set the position from their angle even if the press was off the
    // face or the pointer leaves the widget. (-40, 12) lies left of the centre and gives 2, as a
    // press there would. A drag with the right button changes nothing.
    void drag_data() {
        QTest::addColumn<QPoint>("press");
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<QPoint>("move");
        QTest::addColumn<int>("position");
        QTest::newRow("pressed outside the face")
            << QPoint(1, 1) << Qt::LeftButton << QPoint(13, 2) << 5;
        QTest::newRow("moved outside the control")
            << QPoint(13, 12) << Qt::LeftButton << QPoint(-40, 12) << 2;
        QTest::newRow("from Max into the dead zone")
            << QPoint(20, 20) << Qt::LeftButton << QPoint(12, 40) << 1;
        QTest::newRow("right button") << QPoint(13, 2) << Qt::RightButton << QPoint(24, 12) << 7;
    }
    void drag() {
        QFETCH(QPoint, press);
        QFETCH(Qt::MouseButton, button);
        QFETCH(QPoint, move);
        QFETCH(int, position);
        KnobFixture f(1, 10, 7);
        QTest::mousePress(f.knob.get(), button, {}, press);
        QTest::mouseMove(f.knob.get(), move);
        QCOMPARE(f.knob->Position(), position);
        QTest::mouseRelease(f.knob.get(), button, {}, move);
    }

    // The keys and the wheel move the value as on any dial, each step one change through
    // SetPosition. Key 0 stands for the wheel turned by Delta eighths of a degree, Times times.
    void keysAndWheel_data() {
        // Each row lists, in order, the positions OnChange reports, and an empty list means no
        // change. Page keys move by a larger step that depends on the range, 3 for 1..10 and 25
        // for 0..100 here, clamped at the ends. Shift with an arrow is no step, and the keypad
        // flag makes no difference.
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("delta");
        QTest::addColumn<int>("times");
        QTest::addColumn<QList<int>>("seen");
        const int none = Qt::NoModifier;
        QTest::newRow("Up") << 1 << 10 << 7 << int(Qt::Key_Up) << none << 0 << 1 << QList<int>{8};
        QTest::newRow("Right") << 1 << 10 << 7 << int(Qt::Key_Right) << none << 0 << 1
                               << QList<int>{8};
        QTest::newRow("Down") << 1 << 10 << 7 << int(Qt::Key_Down) << none << 0 << 1
                              << QList<int>{6};
        QTest::newRow("Left twice")
            << 1 << 10 << 7 << int(Qt::Key_Left) << none << 0 << 2 << QList<int>{6, 5};
        QTest::newRow("Up at Max")
            << 1 << 10 << 10 << int(Qt::Key_Up) << none << 0 << 1 << QList<int>{};
        QTest::newRow("Down at Min")
            << 1 << 10 << 1 << int(Qt::Key_Down) << none << 0 << 1 << QList<int>{};
        QTest::newRow("Page Up") << 1 << 10 << 2 << int(Qt::Key_PageUp) << none << 0 << 1
                                 << QList<int>{5};
        QTest::newRow("Page Up near Max")
            << 1 << 10 << 9 << int(Qt::Key_PageUp) << none << 0 << 1 << QList<int>{10};
        QTest::newRow("Page Down")
            << 1 << 10 << 7 << int(Qt::Key_PageDown) << none << 0 << 1 << QList<int>{4};
        QTest::newRow("Page Up, wide range")
            << 0 << 100 << 50 << int(Qt::Key_PageUp) << none << 0 << 1 << QList<int>{75};
        QTest::newRow("Home") << 1 << 10 << 7 << int(Qt::Key_Home) << none << 0 << 1
                              << QList<int>{1};
        QTest::newRow("Home at Min")
            << 1 << 10 << 1 << int(Qt::Key_Home) << none << 0 << 1 << QList<int>{};
        QTest::newRow("End") << 1 << 10 << 7 << int(Qt::Key_End) << none << 0 << 1
                             << QList<int>{10};
        QTest::newRow("keypad Up") << 1 << 10 << 7 << int(Qt::Key_Up) << int(Qt::KeypadModifier)
                                   << 0 << 1 << QList<int>{8};
        QTest::newRow("Shift+Up is not a step")
            << 1 << 10 << 7 << int(Qt::Key_Up) << int(Qt::ShiftModifier) << 0 << 1 << QList<int>{};
        QTest::newRow("another key")
            << 1 << 10 << 7 << int(Qt::Key_A) << none << 0 << 1 << QList<int>{};
        // A notch is 120 eighths of a degree. -360 gives three separate steps, three half notches
        // give one step with a half left over, and four notches from 8 stop after two at Max.
        QTest::newRow("wheel one notch away")
            << 1 << 10 << 7 << 0 << none << 120 << 1 << QList<int>{8};
        QTest::newRow("wheel three notches back at once")
            << 1 << 10 << 7 << 0 << none << -360 << 1 << QList<int>{6, 5, 4};
        QTest::newRow("wheel in half notches")
            << 1 << 10 << 7 << 0 << none << 60 << 3 << QList<int>{8};
        QTest::newRow("wheel past Max")
            << 1 << 10 << 8 << 0 << none << 480 << 1 << QList<int>{9, 10};
    }
    void keysAndWheel() {
        QFETCH(int, min);
        QFETCH(int, max);
        QFETCH(int, start);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, delta);
        QFETCH(int, times);
        QFETCH(QList<int>, seen);
        KnobFixture f(min, max, start);
        QList<int> changes;
        connect(f.knob.get(), &TRangeControl::OnChange, f.knob.get(),
                [&] { changes << f.knob->Position(); });
        for (int i = 0; i < times; ++i) {
            if (key) {
                QTest::keyClick(f.knob.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
            } else {
                const QPointF at(13, 12);
                // Only a vertical angle delta is set, with no pixel delta, and the event goes
                // straight to the knob at its face centre.
                QWheelEvent wheel(at, f.knob->mapToGlobal(at), QPoint(), QPoint(0, delta),
                                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(f.knob.get(), &wheel);
            }
        }
        QCOMPARE(changes, seen);
        // With no changes the position stays where it started.
        QCOMPARE(int(f.knob->Position()), seen.isEmpty() ? start : seen.last());
    }

    void replacedPressHandler() {
        KnobFixture f(1, 10, 7);
        int presses = 0;
        // A handler assigned to OnMouseDown takes the place of the knob's own press handling: it
        // runs once for the click and the position does not move.
        f.knob->OnMouseDown = [&](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
            ++presses;
        };
        QTest::mouseClick(f.knob.get(), Qt::LeftButton, {}, QPoint(13, 2));
        QCOMPARE(presses, 1);
        QCOMPARE(f.knob->Position(), 7);
    }

    // These are pixels of a 30 x 28 knob at position 1 with the fixed palette. The shadow 96 and
    // outline 64 match ShadeColor of the Dark grey 128 by -25 and -50 percent, and (8, 19) is the
    // indicator for Min. Color paints only the background, while the face keeps the palette's
    // button colour.
    void picture_data() {
        QTest::addColumn<int>("color");
        QTest::addColumn<QPoint>("pixel");
        QTest::addColumn<QColor>("expected");
        const QColor face(192, 192, 192);
        QTest::newRow("background") << int(clBtnFace) << QPoint(0, 27) << face;
        QTest::newRow("drop shadow") << int(clBtnFace) << QPoint(25, 23) << QColor(96, 96, 96);
        QTest::newRow("outline") << int(clBtnFace) << QPoint(1, 12) << QColor(64, 64, 64);
        QTest::newRow("face") << int(clBtnFace) << QPoint(21, 10) << face;
        QTest::newRow("shaded sector") << int(clBtnFace) << QPoint(17, 5) << QColor(128, 128, 128);
        QTest::newRow("light sector") << int(clBtnFace) << QPoint(5, 11) << QColor(Qt::white);
        QTest::newRow("indicator") << int(clBtnFace) << QPoint(8, 19) << QColor(Qt::red);
        QTest::newRow("coloured background")
            << int(clYellow) << QPoint(0, 27) << QColor(Qt::yellow);
        QTest::newRow("face keeps button colour") << int(clYellow) << QPoint(21, 10) << face;
    }
    void picture() {
        QFETCH(int, color);
        QFETCH(QPoint, pixel);
        QFETCH(QColor, expected);
        KnobFixture f(1, 10, 1);
        f.knob->setPalette(classicPalette());
        f.knob->SetColor(color);
        // Every draw turns the shaded sectors; the pixels chosen keep their colour throughout.
        for (int draw = 0; draw < 8; ++draw)
            QCOMPARE(f.knob->grab().toImage().pixelColor(pixel), expected);
    }

    void indicatorColor() {
        KnobFixture f(1, 10, 1);
        // Setting the colour the knob already has causes no repaint.
        f.knob->SetIndicatorColor(clRed);
        QCoreApplication::processEvents();
        QCOMPARE(f.counter.paints, 0);
        f.knob->SetIndicatorColor(clLime);
        // A new colour repaints exactly once, but not synchronously, hence the wait.
        QTRY_COMPARE_WITH_TIMEOUT(f.counter.paints, 1, 5000);
        QCOMPARE(f.knob->grab().toImage().pixelColor(8, 19), QColor(Qt::green));
    }

    void glintTurnsAtEveryDraw() {
        KnobFixture f(1, 10, 4);
        // Large enough that every 2-degree step of the glint moves the sectors' edges.
        f.knob->resize(100, 100);
        QPalette p = classicPalette();
        // The disabled colours differ from the active ones, so the comparison below would show a
        // disabled knob drawing with them.
        p.setColor(QPalette::Disabled, QPalette::Button, Qt::darkBlue);
        p.setColor(QPalette::Disabled, QPalette::Dark, Qt::darkRed);
        p.setColor(QPalette::Disabled, QPalette::Light, Qt::darkGreen);
        f.knob->setPalette(p);
        QList<QImage> draws;
        for (int i = 0; i < 8; ++i)
            draws << f.knob->grab().toImage();
        // Consecutive draws differ because each draw advances the glint.
        QVERIFY(draws[0] != draws[1]);
        // After a whole period of eight draws the picture repeats; a disabled knob looks
        // the same as an enabled one.
        f.knob->setEnabled(false);
        // This ninth draw, made while disabled, equals the first.
        QCOMPARE(f.knob->grab().toImage(), draws[0]);
    }
};

QTEST_MAIN(TestRotaryKnob)
#include "tst_rotaryknob.moc"
