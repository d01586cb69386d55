#include "playerlogic.h"

#include <QTest>

class TestPlayerLogic : public QObject {
    Q_OBJECT
private slots:
    void formatMinSec_data() {
        QTest::addColumn<int>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0 << "0:00";
        QTest::newRow("just under 10 s") << 9999 << "0:09";
        QTest::newRow("just under a minute") << 59999 << "0:59";
        QTest::newRow("a minute") << 60000 << "1:00";
        QTest::newRow("12:34") << 754000 << "12:34";
        QTest::newRow("205 s") << 205000 << "3:25";
        // Every digit of the minutes is kept: 123 minutes is not "12:04".
        QTest::newRow("123 minutes") << 7384000 << "123:04";
    }
    void formatMinSec() {
        QFETCH(int, ms);
        QFETCH(QString, text);
        QCOMPARE(Main::FormatMinSec(ms), text);
    }

    void addBackslash_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("result");
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("root") << "/"
                              << "/";
        QTest::newRow("trailing separator") << "/media/"
                                            << "/media/";
        QTest::newRow("drive colon") << "C:"
                                     << "C:";
        QTest::newRow("plain") << "/media"
                               << "/media/";
    }
    void addBackslash() {
        QFETCH(QString, path);
        QFETCH(QString, result);
        QCOMPARE(Main::AddBackslash(path), result);
    }

    void kinds_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<bool>("video");
        QTest::addColumn<bool>("midi");
        QTest::newRow("video") << "/m/clip.avi"
                               << ".avi" << true << false;
        QTest::newRow("video in capitals") << "/M/CLIP.AVI"
                                           << ".AVI" << true << false;
        QTest::newRow("midi in capitals") << "/m/SONG.MID"
                                          << ".MID" << false << true;
        QTest::newRow("wave") << "/m/a.wav"
                              << ".wav" << false << false;
        QTest::newRow("dot in folder only") << "/m.avi/clip"
                                            << "" << false << false;
        QTest::newRow("no dot") << "/m/clip"
                                << "" << false << false;
        QTest::newRow("double extension") << "/m/a.avi.mid"
                                          << ".mid" << false << true;
    }
    void kinds() {
        QFETCH(QString, path);
        QFETCH(QString, extension);
        QFETCH(bool, video);
        QFETCH(bool, midi);
        QCOMPARE(Main::FileExtension(path), extension);
        QCOMPARE(Main::IsVideoFile(path), video);
        QCOMPARE(Main::IsMidiFile(path), midi);
    }

    void playingText() {
        QCOMPARE(Main::PlayingText("/media/clip.avi"), QString("Playing /MEDIA/CLIP.AVI"));
        // Only a to z change; other letters stay as they are.
        QCOMPARE(Main::PlayingText(QString::fromUtf8("/m/\xc3\xa9t\xc3\xa9.wav")),
                 QString::fromUtf8("Playing /M/\xc3\xa9T\xc3\xa9.WAV"));
        // The path is never cut.
        const QString longPath = "/" + QString(300, 'a') + ".mid";
        QCOMPARE(Main::PlayingText(longPath).size(), 8 + longPath.size());
    }
};

QTEST_APPLESS_MAIN(TestPlayerLogic)
#include "tst_playerlogic.moc"
