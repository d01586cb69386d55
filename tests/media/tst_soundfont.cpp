// Which soundfont MIDI music is played with, and what the user is told when there is none
// that works; over a real MIDI file and the synthesizer.
#include "mediadevice.h"
#include "midisource.h"
#include "soundfont.h"
#include "testmedia.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using media::MediaDevice;
using media::MediaError;

class TestSoundFont : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_mid;
    QStringList m_defaults;

    // The error opening the MIDI file with fonts gives, or empty when it opens.
    QString openWith(const QStringList& fonts) {
        media::setSoundFontPaths(fonts);
        MediaDevice device;
        try {
            device.open(m_mid);
        } catch (const MediaError& e) {
            return e.message();
        }
        return QString();
    }

private slots:
    void initTestCase() {
        media::setSilentOutput(true);
        m_defaults = media::soundFontPaths();
        m_mid = testmedia::makeMid(m_dir.filePath("song.mid"), testmedia::midiFile(480));
        QVERIFY(!m_mid.isEmpty());
    }
    void cleanupTestCase() { media::setSoundFontPaths(m_defaults); }

    void bestFirst() {
        const QStringList list = media::soundFontSearchList();
        QCOMPARE(list.first(), QString("/usr/share/sounds/sf2/FluidR3_GM.sf2"));
        QCOMPARE(list.last(), QString("/usr/share/sounds/sf2/TimGM6mb.sf2"));
        QVERIFY(list.contains("/usr/share/sounds/sf2/default-GM.sf2"));
        const QStringList chosen = media::soundFontSearchList("/home/u/My Font.sf2");
        QCOMPARE(chosen.first(), QString("/home/u/My Font.sf2"));
        QCOMPARE(chosen.mid(1), list);
        // Without TELVO_SOUNDFONT, the device uses the list as it is.
        if (qEnvironmentVariableIsEmpty("TELVO_SOUNDFONT"))
            QCOMPARE(m_defaults, list);
    }

    void errorsNameThePackage() {
        const QString none = openWith({m_dir.filePath("none.sf2")});
        QVERIFY2(none.contains("no General MIDI soundfont") &&
                     none.contains("install the package fluid-soundfont-gm"),
                 qPrintable(none));

        const QString broken = testmedia::writeFile(m_dir.filePath("broken.sf2"), "not a font");
        const QString unloadable = openWith({broken});
        QVERIFY2(unloadable.contains("broken.sf2 cannot be loaded") &&
                     unloadable.contains("install the package fluid-soundfont-gm"),
                 qPrintable(unloadable));
        QVERIFY(media::unloadableSoundFontMessage("/usr/share/sounds/sf2/TimGM6mb.sf2")
                    .contains("reinstall the package timgm6mb-soundfont"));
    }

    // A font named that is not there leaves the installed ones to play.
    void namedFontMissingFallsBack() {
        if (openWith(m_defaults).contains("no General MIDI soundfont"))
            QSKIP("no General MIDI soundfont installed (scripts/deps.sh installs one)");
        QCOMPARE(openWith(media::soundFontSearchList(m_dir.filePath("gone.sf2"))), QString());
    }
};

QTEST_GUILESS_MAIN(TestSoundFont)
#include "tst_soundfont.moc"
