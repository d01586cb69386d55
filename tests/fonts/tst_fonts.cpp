#include "fonts.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <QTest>

class TestFonts : public QObject {
    Q_OBJECT
private slots:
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
        const QFont font = fonts::layoutFont(face, 13, style);
        const QFontInfo info(font);
        QCOMPARE(info.family(), family);
        QCOMPARE(info.pixelSize(), 13);
        QCOMPARE(info.bold(), bold);
        QCOMPARE(info.italic(), italic);
    }
};

QTEST_MAIN(TestFonts)
#include "tst_fonts.moc"
