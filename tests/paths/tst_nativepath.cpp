/*
 * Checks that paths::fromNative and paths::toNative map bytes and text both ways without loss.
 * Valid UTF-8 decodes as usual; each byte that is not part of a valid sequence becomes one QChar
 * equal to 0xDC00 plus the byte, and toNative writes that byte back.
 */
#include "nativepath.h"

#include <QTest>

class TestNativePath : public QObject {
    Q_OBJECT
private slots:
    void roundTrip_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("ascii") << QByteArray("/media/clip.avi") << QString("/media/clip.avi");
        QTest::newRow("utf8") << QByteArray("/m\xc3\xbcsik/\xe2\x99\xaa.mid")
                              << QString::fromUtf8("/m\xc3\xbcsik/\xe2\x99\xaa.mid");
        QTest::newRow("astral") << QByteArray("\xf0\x9f\x8e\xb5.wav")
                                << QString::fromUtf8("\xf0\x9f\x8e\xb5.wav");
        QTest::newRow("latin1 byte")
            << QByteArray("caf\xe9.wav") << QString("caf") + QChar(0xDCE9) + QString(".wav");
        // A sequence cut short is kept byte by byte, 0xE2 as U+DCE2 and 0x99 as U+DC99.
        QTest::newRow("truncated sequence")
            << QByteArray("a\xe2\x99") << QString("a") + QChar(0xDCE2) + QChar(0xDC99);
        // Overlong and surrogate encodings count as invalid too and are kept byte by byte.
        QTest::newRow("overlong slash")
            << QByteArray("\xc0\xaf") << QString(QChar(0xDCC0)) + QChar(0xDCAF);
        QTest::newRow("encoded surrogate")
            << QByteArray("\xed\xa0\x80") << QString(QChar(0xDCED)) + QChar(0xDCA0) + QChar(0xDC80);
    }
    void roundTrip() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(paths::fromNative(bytes), text);
        QCOMPARE(paths::toNative(text), bytes);
    }
};

QTEST_APPLESS_MAIN(TestNativePath)
#include "tst_nativepath.moc"
