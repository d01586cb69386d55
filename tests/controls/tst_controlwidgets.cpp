/*
 * Drives TGauge, TBitBtn and TPanel through setters and synthetic mouse and key events, then grabs
 * them into images whose pixels are checked. Two local helpers search a grabbed image.
 * containsNear accepts a colour within a channel distance, for smoothed text, and contains wants
 * an exact RGB with alpha ignored. The gauge tests cover how out-of-range progress is ignored,
 * percentage text, fill pixels, picking a value with the pointer and text that stays readable over
 * both colours. The button tests cover kinds, click and dialog results, and glyphs; the panel test
 * covers bevel colours and the caption.
 */
#include "bitbtn.h"
#include "gauge.h"
#include "panel.h"

#include <QApplication>
#include <QDialog>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

namespace {

// Text is drawn smoothed: its pixels are near the pen colour, not exactly it.
bool containsNear(const QImage& image, QRgb colour) {
    // A pixel counts when the summed red, green and blue differences are under 200. For example, a
    // mid-blue (40, 40, 220) is 40 + 40 + 35 = 115 from pure blue.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qAbs(qRed(p) - qRed(colour)) + qAbs(qGreen(p) - qGreen(colour)) +
                    qAbs(qBlue(p) - qBlue(colour)) <
                200)
                return true;
        }
    }
    return false;
}

bool contains(const QImage& image, QRgb colour) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Only the low 24 bits are compared, so a grab with or without an alpha channel
            // matches the same RGB.
            if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF))
                return true;
        }
    }
    return false;
}

} // namespace

class TestControlWidgets : public QObject {
    Q_OBJECT
private slots:
    void gaugeProgress_data() {
        QTest::addColumn<int>("max");
        QTest::addColumn<int>("assigned");
        QTest::addColumn<int>("progress");
        QTest::addColumn<QString>("text");
        QTest::newRow("inside") << 100 << 50 << 50 << "50%";
        QTest::newRow("at max") << 100 << 100 << 100 << "100%";
        // A value outside 0..max is dropped, and the 10 set just before stays, along with its
        // text.
        QTest::newRow("above max ignored") << 100 << 101 << 10 << "10%";
        QTest::newRow("below min ignored") << 100 << -1 << 10 << "10%";
        // 2049 × 100 / 205000 = 0.9995, which truncates to 0%.
        QTest::newRow("truncated") << 205000 << 2049 << 2049 << "0%";
        // 204999 × 100 / 205000 = 99.9995, which truncates to 99%, not 100%.
        QTest::newRow("truncated 99") << 205000 << 204999 << 204999 << "99%";
        // 1999999999 × 100 does not fit in an int. The row expects 99%, so the percentage must be
        // found without overflowing.
        QTest::newRow("no overflow") << 2000000000 << 1999999999 << 1999999999 << "99%";
        // A zero range must not divide by zero; the text is 0%.
        QTest::newRow("empty range") << 0 << 0 << 0 << "0%";
    }
    void gaugeProgress() {
        QFETCH(int, max);
        QFETCH(int, assigned);
        TGauge gauge;
        gauge.setMaxValue(max);
        // qMin keeps the earlier value inside the range. For max 0 it is 0, so the ignored rows
        // have a known value to fall back on.
        gauge.setProgress(qMin(10, max));
        gauge.setProgress(assigned);
        QTEST(gauge.Progress(), "progress");
        QTEST(gauge.PercentText(), "text");
    }

    void gaugePixels_data() {
        QTest::addColumn<int>("progress");
        QTest::addColumn<int>("filledTo");
        QTest::newRow("0%") << 0 << 0;
        QTest::newRow("50%") << 50 << 50;
        QTest::newRow("100%") << 100 << 100;
    }
    void gaugePixels() {
        QFETCH(int, progress);
        QFETCH(int, filledTo);
        TGauge gauge;
        gauge.resize(102, 20); // a 1-pixel border round 100 pixels of bar
        gauge.setForeColor(Qt::blue);
        gauge.setBackColor(Qt::white);
        gauge.setShowText(false);
        gauge.setProgress(progress);
        const QImage image = gauge.grab().toImage();
        // Only the 100 bar columns are checked, on the middle row. filledTo equals progress, so
        // with the default range one unit fills one pixel.
        for (int x = 1; x <= 100; ++x) {
            const QRgb expected = x <= filledTo ? qRgb(0, 0, 255) : qRgb(255, 255, 255);
            QCOMPARE(image.pixel(x, 10), expected);
        }
    }

    // A press or drag on the bar picks the value under the pointer: the border's pixel and
    // beyond the ends give the ends, the bar's pixels the values between.
    void gaugePicksTheValueUnderThePointer_data() {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("value");
        QTest::newRow("left border") << 0 << 0;
        QTest::newRow("first bar pixel") << 1 << 0;
        // The bar starts at x = 1, so the value is (x - 1) × 5000 / 100: x 51 gives 2500 and x 101
        // gives 5000. Points off either end clamp to 0 or 5000.
        QTest::newRow("middle") << 51 << 2500;
        QTest::newRow("last bar pixel") << 101 << 5000;
        QTest::newRow("beyond the right") << 140 << 5000;
    }
    void gaugePicksTheValueUnderThePointer() {
        QFETCH(int, x);
        TGauge gauge;
        gauge.resize(102, 20); // a 1-pixel border round 100 pixels of bar
        gauge.setMaxValue(5000);
        QSignalSpy picked(&gauge, &TGauge::valuePicked);
        QTest::mousePress(&gauge, Qt::LeftButton, Qt::NoModifier, QPoint(x, 10));
        QCOMPARE(picked.count(), 1);
        QTEST(picked.at(0).at(0).toInt(), "value");
        // Dragging picks again; moving without a button held does not.
        QMouseEvent drag(QEvent::MouseMove, QPointF(26, 10), QPointF(26, 10), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&gauge, &drag);
        QCOMPARE(picked.count(), 2);
        QCOMPARE(picked.at(1).at(0).toInt(), 1250);
        // After the release, a plain move must not pick again, so the count stays at 2.
        QTest::mouseRelease(&gauge, Qt::LeftButton, Qt::NoModifier, QPoint(26, 10));
        QTest::mouseMove(&gauge, QPoint(80, 10));
        QCOMPARE(picked.count(), 2);
    }

    void gaugeTextReadsOnBothParts() {
        TGauge gauge;
        gauge.resize(379, 33);
        gauge.setForeColor(Qt::blue);
        gauge.setBackColor(Qt::white);
        gauge.setProgress(50);
        const QImage image = gauge.grab().toImage();
        // White text over the blue half and blue text over the white half, near the centre.
        const QImage left = image.copy(150, 5, 38, 23);
        const QImage right = image.copy(191, 5, 38, 23);
        QVERIFY(containsNear(left, qRgb(255, 255, 255)));
        QVERIFY(containsNear(right, qRgb(0, 0, 255)));
        gauge.setShowText(false);
        // With the text off, no blue is left in the white half, which shows the blue found earlier
        // was the text.
        QVERIFY(!containsNear(gauge.grab().toImage().copy(191, 5, 38, 23), qRgb(0, 0, 255)));
    }

    void closeKindClosesItsWindow() {
        QWidget window;
        auto* button = new TBitBtn(&window);
        // A close-kind button closes its window and does not raise Click.
        button->setKind(TBitBtn::bkClose);
        QCOMPARE(button->text(), QString("&Close"));
        QVERIFY(!button->icon().isNull());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy click(button, &TBitBtn::Click);
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(!window.isVisible());
        // Click stays at 0, which shows the close kind replaces Click instead of adding to it.
        QCOMPARE(click.count(), 0);
    }

    void okKindEndsTheDialog() {
        QDialog dialog;
        auto* button = new TBitBtn(&dialog);
        // An OK-kind button raises Click and also ends the dialog with result 1,
        // QDialog::Accepted.
        button->setKind(TBitBtn::bkOK);
        QCOMPARE(button->text(), QString("OK"));
        QSignalSpy click(button, &TBitBtn::Click);
        dialog.open();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(click.count(), 1);
        QCOMPARE(dialog.result(), 1);
        QVERIFY(!dialog.isVisible());
    }

    void kindsGiveCaptionAndGlyph_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("caption");
        QTest::newRow("help") << int(TBitBtn::bkHelp) << "&Help";
        QTest::newRow("retry") << int(TBitBtn::bkRetry) << "&Retry";
    }
    void kindsGiveCaptionAndGlyph() {
        QFETCH(int, kind);
        TBitBtn button;
        QSignalSpy click(&button, &TBitBtn::Click);
        button.setKind(TBitBtn::BitBtnKind(kind));
        QTEST(button.text(), "caption");
        // shownGlyph(true) is the enabled image; every kind gives a 16-by-16 glyph whose
        // lower-left pixel is transparent.
        const QImage glyph = button.shownGlyph(true).toImage();
        QCOMPARE(glyph.size(), QSize(16, 16));
        QCOMPARE(qAlpha(glyph.pixel(0, 15)), 0);
        // These kinds keep the ordinary Click on a click.
        button.click();
        QCOMPARE(click.count(), 1);
    }

    void customGlyphHasDisabledImage() {
        // Normal image red, disabled image blue; the lower-left pixel (olive) is transparent.
        QPixmap glyph(32, 16);
        glyph.fill(QColor(0x80, 0x80, 0));
        QPainter p(&glyph);
        p.fillRect(4, 4, 8, 8, Qt::red);
        p.fillRect(20, 4, 8, 8, Qt::blue);
        p.end();
        TBitBtn button;
        button.setText("About");
        button.setGlyph(glyph);
        // The 32-by-16 strip is read as two 16-by-16 images side by side, the normal one on the
        // left and the disabled one on the right.
        QCOMPARE(button.NumGlyphs(), 2);
        // (6, 6) falls inside the square at 4..11 of the right-hand image, so the disabled image
        // is the blue one.
        QCOMPARE(button.shownGlyph(false).toImage().pixel(6, 6), qRgb(0, 0, 255));
        QCOMPARE(qAlpha(button.shownGlyph(true).toImage().pixel(0, 15)), 0);

        button.resize(89, 33);
        QImage shown = button.grab().toImage();
        QVERIFY(contains(shown, qRgb(255, 0, 0)));
        // The olive background has been made transparent everywhere, not just at its corner, so
        // none of it is drawn.
        QVERIFY(!contains(shown, qRgb(0x80, 0x80, 0)));
        button.setEnabled(false);
        shown = button.grab().toImage();
        // Disabling switches the drawn glyph wholly to the disabled image: blue appears and red is
        // gone.
        QVERIFY(contains(shown, qRgb(0, 0, 255)));
        QVERIFY(!contains(shown, qRgb(255, 0, 0)));
    }

    void panelBevelAndCaption() {
        TPanel panel;
        panel.resize(100, 40);
        panel.setBevelWidth(2);
        // The bevel width becomes the contents margin on every side.
        QCOMPARE(panel.contentsMargins(), QMargins(2, 2, 2, 2));
        const QImage plain = panel.grab().toImage();
        const QRgb light = panel.palette().color(QPalette::Light).rgb();
        const QRgb dark = panel.palette().color(QPalette::Dark).rgb();
        // Column 1 is inside the 2-pixel bevel. A raised bevel is light on the left and dark on
        // the right, and bvLowered swaps them.
        QCOMPARE(plain.pixel(1, 20), light);
        QCOMPARE(plain.pixel(98, 20), dark);
        panel.setBevelOuter(TPanel::bvLowered);
        const QImage lowered = panel.grab().toImage();
        QCOMPARE(lowered.pixel(1, 20), dark);
        QPalette magenta = panel.palette();
        magenta.setColor(QPalette::WindowText, Qt::magenta);
        panel.setPalette(magenta);
        panel.setCaption("Playing");
        // The caption is drawn in the palette's WindowText colour, so near-magenta pixels in the
        // middle show it was painted.
        QVERIFY(containsNear(panel.grab().toImage().copy(20, 5, 60, 30), qRgb(255, 0, 255)));
    }
};

QTEST_MAIN(TestControlWidgets)
#include "tst_controlwidgets.moc"
