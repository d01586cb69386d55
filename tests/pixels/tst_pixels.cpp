/*
 * Checks the pixels helpers against the device pixels they produce. The wholeFactor table pins how
 * a screen ratio becomes a whole scale. enlarged must turn each source pixel into a solid block
 * while keeping the logical size. An outline pen drawn after alignOutlines must cover the same
 * logical pixels at every whole ratio.
 */
#include "pixels.h"

#include <QPainter>
#include <QTest>

namespace {

constexpr QRgb White = 0xFFFFFFFF;
constexpr QRgb Black = 0xFF000000;
constexpr QRgb Red = 0xFFFF0000;

} // namespace

class TestPixels : public QObject {
    Q_OBJECT

private slots:
    // The table expects any ratio above a whole number to round up and any ratio below 1 to give
    // 1: 1.25 and 1.9999 both give 2, and 0.5 gives 1.
    void wholeFactor_data() {
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<int>("factor");
        QTest::newRow("1") << 1.0 << 1;
        QTest::newRow("below 1") << 0.5 << 1;
        QTest::newRow("1.25") << 1.25 << 2;
        QTest::newRow("1.5") << 1.5 << 2;
        QTest::newRow("2") << 2.0 << 2;
        QTest::newRow("a hair below 2") << 1.9999 << 2;
        QTest::newRow("3") << 3.0 << 3;
    }
    void wholeFactor() {
        QFETCH(qreal, ratio);
        QTEST(pixels::wholeFactor(ratio), "factor");
    }

    // Each pixel becomes a block of its own colour; the logical size stays.
    void enlarged() {
        QImage picture(3, 2, QImage::Format_RGB32);
        // Six different colours are laid out row by row, with i % 3 as the column and i / 3 as the
        // row, so a block copied from the wrong source pixel shows up.
        const QRgb colours[] = {Red, White, Black, 0xFF00FFFF, 0xFF808000, 0xFF0000FF};
        for (int i = 0; i < 6; ++i)
            picture.setPixel(i % 3, i / 3, colours[i]);
        const QPixmap big = pixels::enlarged(QPixmap::fromImage(picture), 3);
        QCOMPARE(big.devicePixelRatio(), 3.0);
        QCOMPARE(big.deviceIndependentSize(), QSizeF(3, 2));
        const QImage shown = big.toImage().convertToFormat(QImage::Format_RGB32);
        // At factor 3 the 3×2 picture becomes 9×6 device pixels; device pixel (7, 4) must carry
        // source pixel (2, 1), the last colour.
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                QCOMPARE(shown.pixel(x, y), picture.pixel(x / 3, y / 3));
        // A factor of 1 must leave the pixmap at ratio 1.
        QCOMPARE(pixels::enlarged(QPixmap::fromImage(picture), 1).devicePixelRatio(), 1.0);
    }

    void outlines_data() {
        QTest::addColumn<int>("ratio");
        QTest::newRow("1x") << 1;
        QTest::newRow("2x") << 2;
        QTest::newRow("3x") << 3;
    }
    // A rectangle outlined with the outline pen and filled covers, at any whole ratio, the
    // device pixels of the same pixels as at 1x: the outline on columns and rows 2 and 11 of
    // QRect(2, 2, 9, 9), the fill between, nothing beyond.
    void outlines() {
        QFETCH(int, ratio);
        QImage image = pixels::deviceImage(QSize(16, 16), ratio);
        // deviceImage must give ratio device pixels per logical pixel on each side: 16×16 at ratio
        // 3 is 48×48.
        QCOMPARE(image.size(), QSize(16, 16) * ratio);
        image.fill(White);
        {
            // The painter lives in its own scope so painting has ended before the pixels are read
            // below.
            QPainter painter(&image);
            painter.setPen(pixels::outlinePen(Qt::black));
            painter.setBrush(Qt::red);
            pixels::alignOutlines(painter);
            painter.drawRect(QRect(2, 2, 9, 9));
        }
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // Each device pixel is judged by the logical pixel it falls in: at ratio 2, device
                // (23, 5) is logical (11, 2), on the outline, so it must be black.
                const int px = x / ratio, py = y / ratio;
                const bool inBox = px >= 2 && px <= 11 && py >= 2 && py <= 11;
                const bool onEdge = px == 2 || px == 11 || py == 2 || py == 11;
                const QRgb want = !inBox ? White : onEdge ? Black : Red;
                if (image.pixel(x, y) != want)
                    QFAIL(qPrintable(QString("device pixel (%1, %2)").arg(x).arg(y)));
            }
        }
    }
};

QTEST_MAIN(TestPixels)
#include "tst_pixels.moc"
