#include "videodisplay.h"
#include "x11frameout.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>

using media::X11FrameOut;

namespace {

QImage filled(const QSize& size, QColor colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

QColor onScreen(const QWidget& window, QPoint at) {
    const QImage shot = window.screen()->grabWindow(window.winId(), at.x(), at.y(), 1, 1).toImage();
    return shot.isNull() ? QColor() : QColor(shot.pixel(0, 0));
}

} // namespace

// Frames put straight onto an X11 window, bypassing Qt's painting.
class TestX11FrameOut : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QCOMPARE(QGuiApplication::platformName(), QString("xcb")); }

    // A frame lands on the rectangle it is put to, and only a frame of its size does.
    void putsOnTheTarget() {
        QWidget window;
        window.setFixedSize(240, 160);
        window.setStyleSheet("background: black");
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        std::shared_ptr<X11FrameOut> out = X11FrameOut::create();
        QVERIFY(out);
        const quint32 id = quint32(window.winId());

        QVERIFY(!out->put(filled(QSize(80, 60), Qt::red)));
        out->setTarget(id, QRect(20, 10, 80, 60));
        QVERIFY(!out->put(filled(QSize(81, 60), Qt::red)));
        QVERIFY(out->put(filled(QSize(80, 60), Qt::red)));
        QTRY_COMPARE(onScreen(window, QPoint(21, 11)), QColor(Qt::red));
        QCOMPARE(onScreen(window, QPoint(99, 69)), QColor(Qt::red));
        QCOMPARE(onScreen(window, QPoint(101, 71)), QColor(Qt::black));

        // Moved: the next frame goes to the new place; the old one stays as it was.
        out->setTarget(id, QRect(140, 90, 80, 60));
        QVERIFY(out->put(filled(QSize(80, 60), Qt::green)));
        QTRY_COMPARE(onScreen(window, QPoint(219, 149)), QColor(Qt::green));
        QCOMPARE(onScreen(window, QPoint(21, 11)), QColor(Qt::red));

        out->setTarget(0, QRect());
        QVERIFY(!out->put(filled(QSize(80, 60), Qt::blue)));
    }

    // The display lets frames bypass it only while it shows uncovered: a sibling over it, as
    // the idle display over a video, takes the way through Qt's painting back.
    void displayBypassedOnlyWhileUncovered() {
        QWidget window;
        window.setFixedSize(240, 160);
        auto* display = new VideoDisplay(&window);
        display->setGeometry(10, 10, 100, 80);
        auto* cover = new QLabel("idle", &window);
        cover->setGeometry(50, 40, 100, 50);
        cover->hide();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(display->frameOut());
        const QImage frame = filled(QSize(100, 80), Qt::blue);

        QVERIFY(!display->frameOut()->put(frame)); // hidden until its first frame
        display->showFrame(frame);
        QVERIFY(display->frameOut()->put(frame));
        cover->show();
        QVERIFY(!display->frameOut()->put(frame));
        cover->hide();
        QVERIFY(display->frameOut()->put(frame));
        display->move(20, 10);
        QVERIFY(display->frameOut()->put(frame));
        QTRY_COMPARE(onScreen(window, QPoint(119, 89)), QColor(Qt::blue));
        display->clear();
        QVERIFY(!display->frameOut()->put(frame));
    }

    // Uncovered, the window shows the newest frame, not the one the widget painted last.
    void exposedDisplayShowsTheNewest() {
        QWidget window;
        window.setFixedSize(240, 160);
        auto* display = new VideoDisplay(&window);
        display->setGeometry(10, 10, 100, 80);
        QImage newest = filled(QSize(100, 80), Qt::blue);
        display->setNewestFrame([&] { return newest; });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        display->showFrame(newest);
        QTRY_COMPARE(onScreen(window, QPoint(60, 50)), QColor(Qt::blue));
        newest = filled(QSize(100, 80), Qt::red);
        QVERIFY(display->frameOut()->put(newest));
        QTRY_COMPARE(onScreen(window, QPoint(60, 50)), QColor(Qt::red));

        int exposures = 0;
        struct Counter : QObject {
            int* count;
            explicit Counter(int* c) : count(c) {}
            bool eventFilter(QObject*, QEvent* event) override {
                *count += event->type() == QEvent::Expose;
                return false;
            }
        } counter(&exposures);
        window.windowHandle()->installEventFilter(&counter);
        QWidget over;
        over.setGeometry(window.geometry());
        over.show();
        QVERIFY(QTest::qWaitForWindowExposed(&over));
        over.hide();
        QTRY_VERIFY(exposures > 0);
        QCOMPARE(onScreen(window, QPoint(60, 50)), QColor(Qt::red));
    }
};

QTEST_MAIN(TestX11FrameOut)
#include "tst_x11frameout.moc"
