/*
 * Checks two font helpers against the fonts actually installed: layoutFont, which turns a layout's
 * face name, pixel size and style flags into a font, and fittedFont, which may narrow a font's
 * stretch so a text fits a width. Each check reads the result back through QFontInfo or
 * QFontMetricsF, so it tests the face the font system resolves rather than only the request.
 */
#include "fonts.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QTest>

class TestFonts : public QObject {
    Q_OBJECT
private slots:
    // Each row pairs a face name and style with the family and flags expected back. The System row
    // asks for Plain yet expects bold, and the Futura row expects bold and italic from Plain.
    void stand_ins_data() {
        QTest::addColumn<QString>("face");
        QTest::addColumn<int>("style");
        QTest::addColumn<QString>("family");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("italic");
        QTest::newRow("System") << "System" << int(fonts::Plain) << "Liberation Sans" << true
                                << false;
        QTest::newRow("Arial bold")
            << "Arial" << int(fonts::Bold) << "Liberation Sans" << true << false;
        QTest::newRow("MS Sans Serif")
            << "MS Sans Serif" << int(fonts::Plain) << "Liberation Sans" << false << false;
        QTest::newRow("TimesNewRoman")
            << "TimesNewRoman" << int(fonts::Plain) << "Liberation Serif" << false << false;
        QTest::newRow("Futura") << "Futura" << int(fonts::Plain) << "Liberation Sans" << true
                                << true;
    }
    // The installed font the layout asks for is the one that is actually used.
    void stand_ins() {
        QFETCH(QString, face);
        QFETCH(int, style);
        QFETCH(QString, family);
        QFETCH(bool, bold);
        QFETCH(bool, italic);
        // The 13 passed here comes back as QFontInfo's pixel size, as checked below.
        const QFont font = fonts::layoutFont(face, 13, style);
        const QFontInfo info(font);
        QCOMPARE(info.family(), family);
        QCOMPARE(info.pixelSize(), 13);
        QCOMPARE(info.bold(), bold);
        QCOMPARE(info.italic(), italic);
    }

    // room scales the text's natural width: 1.0 gives exactly the width needed, 0.9 a tenth less
    // and 0.8 a fifth less. A stretch already set on the given font is not kept when the text
    // fits.
    void fitted_data() {
        QTest::addColumn<int>("givenStretch");
        QTest::addColumn<qreal>("room");
        QTest::addColumn<bool>("condensed");
        QTest::newRow("fits") << int(QFont::AnyStretch) << 1.0 << false;
        QTest::newRow("fits, given condensed") << 90 << 1.0 << false;
        QTest::newRow("a tenth too wide") << int(QFont::AnyStretch) << 0.9 << true;
        QTest::newRow("a tenth too wide, given condensed") << 80 << 0.9 << true;
        QTest::newRow("a fifth too wide") << int(QFont::AnyStretch) << 0.8 << false;
    }
    // A text a little too wide for its box is condensed just enough to fit; one that is far
    // too wide is left to be cut by its box.
    void fitted() {
        QFETCH(int, givenStretch);
        QFETCH(qreal, room);
        QFETCH(bool, condensed);
        const QString text = "Produced by Dunmere for the Dunmere shareware CD-ROM";
        const QFont layout = fonts::layoutFont("MS Sans Serif", 11);
        // Measured with the unstretched layout font, so the width is room times what the text
        // needs uncondensed, e.g. 0.9 of it in the tenth-too-wide rows.
        const qreal width = room * QFontMetricsF(layout).horizontalAdvance(text);
        QFont given = layout;
        given.setStretch(givenStretch);

        const QFont font = fonts::fittedFont(given, text, width);
        QCOMPARE(QFontInfo(font).family(), "Liberation Sans");
        QCOMPARE(QFontInfo(font).pixelSize(), 11);
        if (!condensed) {
            QCOMPARE(font.stretch(), int(QFont::AnyStretch));
            return;
        }
        // The chosen stretch is the widest that fits: the text fits at it and overflows one step
        // wider.
        QVERIFY(QFontMetricsF(font).horizontalAdvance(text) <= width);
        QFont wider = font;
        wider.setStretch(font.stretch() + 1);
        QVERIFY(QFontMetricsF(wider).horizontalAdvance(text) > width);
    }
};

QTEST_MAIN(TestFonts)
#include "tst_fonts.moc"
