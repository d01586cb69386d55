/*
 * Table-driven checks of the window's plain helpers with no window at all: time text, folder
 * joining, file kinds by extension, the name panel's text, how native names are shown, and the
 * output word for each knob step. QTEST_APPLESS_MAIN builds no application object, so each helper
 * is tested without any window.
 */
#include "playerlogic.h"

#include "folders.h"
#include "nativepath.h"

#include <QTest>

class TestPlayerLogic : public QObject {
    Q_OBJECT
private slots:
    // Seconds are cut, not rounded: 9999 ms gives 0:09 and 59999 ms gives 0:59. 754000 ms is 754
    // s, 12 minutes 34 seconds; 205000 ms is 3:25; 7384000 ms is 7384 s, 123 minutes 4 seconds.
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
        QCOMPARE(Main::formatMinSec(ms), text);
    }

    // One "/" is added only to a path that is neither empty nor already ending in "/".
    void addBackslash_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("result");
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("root") << "/"
                              << "/";
        QTest::newRow("trailing separator") << "/media/"
                                            << "/media/";
        QTest::newRow("plain") << "/media"
                               << "/media/";
        // Ordinary folder names here, not drives or separators.
        QTest::newRow("ends in a colon") << "/x/music:"
                                         << "/x/music:/";
        QTest::newRow("ends in a backslash") << "/x/tunes\\"
                                             << "/x/tunes\\/";
    }
    // Every non-empty row must also agree with the file list's own joinPath.
    void addBackslash() {
        QFETCH(QString, path);
        QFETCH(QString, result);
        QCOMPARE(Main::AddBackslash(path), result);
        // Joined as the file list joins its folder and an item.
        if (!path.isEmpty())
            QCOMPARE(Main::AddBackslash(path) + "clip.wav", controls::joinPath(path, "clip.wav"));
    }

    // The extension comes from the last dot of the last path element and keeps its letter case,
    // while the kind test ignores case; a dot only in a folder name gives no extension.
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
        QCOMPARE(Main::fileExtension(path), extension);
        QCOMPARE(Main::isVideoFile(path), video);
        QCOMPARE(Main::isMidiFile(path), midi);
    }

    // "Playing " is eight characters, so the text is exactly eight longer than the path, whatever
    // its length.
    void playingText() {
        QCOMPARE(Main::playingText("/media/clip.avi"), QString("Playing /MEDIA/CLIP.AVI"));
        // Only a to z change; other letters stay as they are.
        QCOMPARE(Main::playingText(QString::fromUtf8("/m/\xc3\xa9t\xc3\xa9.wav")),
                 QString::fromUtf8("Playing /M/\xc3\xa9T\xc3\xa9.WAV"));
        // The path is never cut.
        const QString longPath = "/" + QString(300, 'a') + ".mid";
        QCOMPARE(Main::playingText(longPath).size(), 8 + longPath.size());
    }

    // Names are shown as the lists show them, in the lists and in the name panel: bytes that
    // are not UTF-8 as the replacement character, characters beyond the Basic Multilingual
    // Plane whole.
    void shownNames_data() {
        QTest::addColumn<QByteArray>("native");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("panel");
        const auto utf8 = [](const char* text) { return QString::fromUtf8(text); };
        QTest::newRow("not utf-8") << QByteArray("caf\xe9.wav") << utf8("caf\xef\xbf\xbd.wav")
                                   << utf8("Playing /M/CAF\xef\xbf\xbd.WAV");
        QTest::newRow("emoji") << QByteArray("\xf0\x9f\x8e\xb5 song.mid")
                               << utf8("\xf0\x9f\x8e\xb5 song.mid")
                               << utf8("Playing /M/\xf0\x9f\x8e\xb5 SONG.MID");
        QTest::newRow("emoji, then a byte that is not utf-8")
            << QByteArray("\xf0\x9f\x8e\xb5\xff.avi") << utf8("\xf0\x9f\x8e\xb5\xef\xbf\xbd.avi")
            << utf8("Playing /M/\xf0\x9f\x8e\xb5\xef\xbf\xbd.AVI");
    }
    // The native bytes are decoded as the lists decode them; the same name then goes through both
    // the list's display and the panel text.
    void shownNames() {
        QFETCH(QByteArray, native);
        QFETCH(QString, shown);
        QFETCH(QString, panel);
        const QString name = paths::fromNative(native);
        QCOMPARE(controls::shownName(name), shown);
        QCOMPARE(Main::playingText("/m/" + name), panel);
    }

    // Each expected word repeats one 16-bit value in its low and high halves; step 10 gives 65530
    // in each half, not 65535.
    void knobVolume_data() {
        QTest::addColumn<int>("position");
        QTest::addColumn<quint32>("volume");
        QTest::newRow("1") << 1 << 0x19991999u;
        QTest::newRow("7, at start") << 7 << (45871u | 45871u << 16);
        QTest::newRow("10, not quite full") << 10 << (65530u | 65530u << 16);
    }
    void knobVolume() {
        QFETCH(int, position);
        QFETCH(quint32, volume);
        QCOMPARE(Main::knobVolume(position), volume);
    }
};

QTEST_APPLESS_MAIN(TestPlayerLogic)
#include "tst_playerlogic.moc"
