/*
 * Tests media::midi::TempoMap, which reads a Standard MIDI File and converts between ticks and
 * milliseconds. Also tested are explicitStatus, which rewrites a file with every event's status
 * byte present, and standardFile, which accepts a plain file or one wrapped in RMID. Files are
 * assembled from chunks with the testmedia helpers. Each length row is checked on the plain file,
 * its explicit-status copy and its RMID form, and its tick and time conversions must round-trip.
 * Damaged, cut and byte-changed files must either read or throw MediaError with a recognisable
 * message.
 */
#include "mediadevice.h"
#include "miditempo.h"
#include "testmedia.h"

#include <QTest>

using media::midi::TempoMap;
using testmedia::midiChunk;
using testmedia::midiFile;
using testmedia::midiHeader;
using testmedia::midiVariable;

namespace {

// Wraps event bytes in an MTrk chunk, the chunk type every track uses.
QByteArray track(const QByteArray& events) {
    return midiChunk("MTrk", events);
}
// The event that closes a track, after the given delta time. In most rows below this delta sets
// the track's last tick.
QByteArray endOfTrack(quint32 delta) {
    return midiVariable(delta) + QByteArray("\xFF\x2F\x00", 3);
}

} // namespace

class TestMidiTempo : public QObject {
    Q_OBJECT
private slots:
    // Lengths follow from ticks ÷ division × microseconds per beat, at 500000 µs a beat until a
    // tempo event. For example, 960 ticks at 480 a beat are 2 beats: 1000 ms by default, and 2000
    // ms at 1000000 µs.
    void lengths_data() {
        QTest::addColumn<QByteArray>("smf");
        QTest::addColumn<qint64>("lengthMs");
        QTest::newRow("default tempo") << midiFile(960, {}, 480) << qint64(1000);
        QTest::newRow("one tempo") << midiFile(960, {{0, 1000000}}, 480) << qint64(2000);
        // 2 beats at 120, then 2 at 240: a parser timing every tick at the last tempo says 1000,
        // one timing them at the first says 2000.
        QTest::newRow("tempo change")
            << midiFile(1920, {{0, 500000}, {960, 250000}}, 480) << qint64(1500);
        // 100 ticks at each tempo, at 100 ticks a beat, give 600 + 300 + 1200 = 2100 ms.
        QTest::newRow("three tempos")
            << midiFile(300, {{0, 600000}, {100, 300000}, {200, 1200000}}, 100) << qint64(2100);
        // Both tracks end at tick 192, and the tempo set in the second track at tick 96 applies
        // across the file, not only to its own track.
        QTest::newRow("tempo in a later track")
            << midiHeader(1, 2, 96) + track(endOfTrack(192)) +
                   track(midiVariable(96) + "\xFF\x51\x03\x0F\x42\x40" + endOfTrack(96))
            << qint64(1500);
        // Some 19 hours: times far into a file still convert back to their tick.
        QTest::newRow("long file, odd tempo")
            << midiFile(41419238, {{0, 500000}, {246, 808448}}, 480, 0) << qint64(69760884);
        // With two tempos at tick 0 only the second counts: 480 ticks are one beat at 250000 µs,
        // 250 ms.
        QTest::newRow("later tempo at the same tick wins")
            << midiFile(480, {{0, 1000000}, {0, 250000}}, 480) << qint64(250);
        // 25 frames a second, 40 ticks a frame: 1000 ticks a second; tempo events do not apply.
        QTest::newRow("smpte") << midiHeader(0, 1, 0xE728) +
                                      track(midiVariable(0) + "\xFF\x51\x03\x0F\x42\x40" +
                                            endOfTrack(1500))
                               << qint64(1500);
        // The deltas 0, 240, 0, 0 and 720 add up to 960 ticks, 1000 ms, so a reader that lost its
        // place among these events would give a different length or throw.
        QTest::newRow("running status and sysex")
            << midiHeader(0, 1, 480) +
                   track(midiVariable(0) + QByteArray("\x90\x3C\x64", 3) + midiVariable(240) +
                         QByteArray("\x3C\x00", 2) + midiVariable(0) +
                         QByteArray("\xF0\x03\x7E\x00\xF7", 5) + midiVariable(0) +
                         QByteArray("\xC0\x05", 2) + endOfTrack(720))
            << qint64(1000);
        // Running status carries on across meta and SysEx events: a reader that drops it
        // there finds data bytes with no status.
        QTest::newRow("running status after a lyric")
            << midiHeader(0, 1, 480) +
                   track(midiVariable(0) + QByteArray("\x90\x3C\x64", 3) + midiVariable(0) +
                         QByteArray("\xFF\x05\x02la", 5) + midiVariable(480) +
                         QByteArray("\x3C\x00", 2) + endOfTrack(480))
            << qint64(1000);
        QTest::newRow("running status after a sysex")
            << midiHeader(0, 1, 480) +
                   track(midiVariable(0) + QByteArray("\xB0\x07\x64", 3) + midiVariable(0) +
                         QByteArray("\xF0\x03\x7E\x00\xF7", 5) + midiVariable(960) +
                         QByteArray("\x0A\x40", 2) + endOfTrack(0))
            << qint64(1000);
        // A track that runs out without its closing event still counts its 960 ticks.
        QTest::newRow("no end-of-track event")
            << midiHeader(0, 1, 480) + track(midiVariable(960) + QByteArray("\x90\x3C\x64", 3))
            << qint64(1000);
        // An unknown chunk type is stepped over by its stated length.
        QTest::newRow("alien chunk skipped")
            << midiHeader(0, 1, 480) + midiChunk("XFIH", "abc") + track(endOfTrack(480))
            << qint64(500);
        // This header chunk holds 8 bytes, two more than the SMF header's six, and the reader must
        // skip to its end before looking for the track.
        QTest::newRow("longer header")
            << midiChunk("MThd", QByteArray("\x00\x00\x00\x01\x01\xE0\x00\x00", 8)) +
                   track(endOfTrack(480))
            << qint64(500);
    }
    // The round-trip loop steps by endTick / 17, at least 1, and requires tickAt(msAt(tick)) to
    // give the tick back. For 960 ticks the step is 56, so ticks 0 to 952 are tried, 18 values.
    // The end tick is then checked on its own because the stepping can skip it.
    void lengths() {
        QFETCH(QByteArray, smf);
        QFETCH(qint64, lengthMs);
        const TempoMap map = TempoMap::read(smf);
        QCOMPARE(map.lengthMs(), lengthMs);
        // What the synthesizer is given times the same, and so does the file in an RMID.
        QCOMPARE(TempoMap::read(media::midi::explicitStatus(smf)).lengthMs(), lengthMs);
        QCOMPARE(TempoMap::read(media::midi::standardFile(testmedia::riffMidi(smf))).lengthMs(),
                 lengthMs);
        // Both ways agree.
        for (qint64 tick = 0; tick <= map.endTick();
             tick += std::max<qint64>(1, map.endTick() / 17)) {
            QCOMPARE(map.tickAt(map.msAt(tick)), tick);
        }
        QCOMPARE(map.tickAt(map.msAt(map.endTick())), map.endTick());
    }

    // Division 480 with 500000 µs a beat up to tick 960 and 250000 after makes each early tick
    // 500/480 ms and each later one 250/480 ms. So 480 ticks are 500 ms, 960 are 1000 ms and 1440
    // are 1000 + 250 = 1250 ms. tickAt clamps a negative time to tick 0 and rounds down: 999.9 ms
    // is 959.9 ticks, giving 959.
    void conversion() {
        const TempoMap map = TempoMap::read(midiFile(1920, {{0, 500000}, {960, 250000}}, 480));
        QCOMPARE(map.msAt(480), 500.0);
        QCOMPARE(map.msAt(960), 1000.0);
        QCOMPARE(map.msAt(1440), 1250.0);
        QCOMPARE(map.tickAt(1250), qint64(1440));
        QCOMPARE(map.tickAt(-5), qint64(0));
        QCOMPARE(map.tickAt(999.9), qint64(959));
    }

    // The synthesizer's copy: each event with its status byte, nothing after a track's end,
    // no chunks but the header and the tracks.
    void explicitStatus_data() {
        // Each row gives a file and the exact bytes its copy must have. In the first row, the data
        // bytes after the lyric gain the status byte that was in force before it.
        QTest::addColumn<QByteArray>("smf");
        QTest::addColumn<QByteArray>("copy");
        const QByteArray notes = QByteArray("\x00\x90\x3C\x64\x00\xFF\x05\x02la", 10);
        QTest::newRow("running status after a lyric")
            << midiHeader(0, 1, 480) +
                   track(notes + QByteArray("\x83\x60\x3C\x00", 4) + endOfTrack(0))
            << midiHeader(0, 1, 480) +
                   track(notes + QByteArray("\x83\x60\x90\x3C\x00", 5) + endOfTrack(0));
        // The alien chunk and the bytes after the end of track are dropped, and the event relying
        // on running status gets its status byte written out.
        QTest::newRow("bytes after the end and an alien chunk")
            << midiHeader(0, 1, 480) + midiChunk("XFIH", "abc") +
                   track(midiVariable(0) + "\xC0\x05\x10\x06" + endOfTrack(9) + "junk")
            << midiHeader(0, 1, 480) +
                   track(midiVariable(0) + "\xC0\x05\x10\xC0\x06" + endOfTrack(9));
        // An end-of-track event carrying data is rewritten in the usual empty form.
        QTest::newRow("end of track with data")
            << midiHeader(0, 1, 480) + track(midiVariable(480) + QByteArray("\xFF\x2F\x01\x00", 4))
            << midiHeader(0, 1, 480) + track(endOfTrack(480));
    }
    void explicitStatus() {
        QFETCH(QByteArray, smf);
        QFETCH(QByteArray, copy);
        // Compared as spaced hex so that a mismatch prints readable bytes.
        QCOMPARE(media::midi::explicitStatus(smf).toHex(' '), copy.toHex(' '));
    }

    // An empty error means the file must read through standardFile as 1000 ms. Otherwise
    // MediaError must be thrown with a message containing the text.
    void riffContainer_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("error");
        const QByteArray smf = midiFile(960);
        QTest::newRow("plain file") << smf << "";
        QTest::newRow("rmid") << testmedia::riffMidi(smf) << "";
        // Cutting the container to three bytes less than the bare file leaves its data chunk short
        // of its stated length.
        QTest::newRow("rmid, data chunk cut")
            << testmedia::riffMidi(smf).left(smf.size() - 3) << "past the end of the file";
        QTest::newRow("rmid without data")
            << QByteArray("RIFF\x0C\x00\x00\x00RMIDLIST\x00\x00\x00\x00", 20)
            << "holds no MIDI data";
    }
    void riffContainer() {
        QFETCH(QByteArray, file);
        QFETCH(QString, error);
        // If the read succeeds where an error was expected, the QVERIFY after it fails the row.
        try {
            QCOMPARE(TempoMap::read(media::midi::standardFile(file)).lengthMs(), qint64(1000));
            QVERIFY(error.isEmpty());
        } catch (const media::MediaError& e) {
            QVERIFY2(!error.isEmpty() && e.message().contains(error), qPrintable(e.message()));
        }
    }

    void damaged_data() {
        QTest::addColumn<QByteArray>("smf");
        QTest::addColumn<QString>("error");
        const QByteArray good = midiFile(960);
        QTest::newRow("empty") << QByteArray() << "header is missing";
        QTest::newRow("not midi") << QByteArray("RIFF1234WAVEfmt ") << "header is missing";
        QTest::newRow("header cut") << good.left(12) << "header is missing";
        // The header's stated length runs past the bytes present. In the next row the length fits
        // but is too short for the header's fields.
        QTest::newRow("header length past end")
            << QByteArray("MThd\x00\x00\x10\x00\x00\x01\x00\x01\x01\xE0", 14) << "cut short";
        QTest::newRow("header too short")
            << QByteArray("MThd\x00\x00\x00\x04\x00\x01\x00\x01\x01\xE0", 14) << "cut short";
        QTest::newRow("no tracks") << midiHeader(1, 0, 480) << "no tracks";
        QTest::newRow("division 0")
            << midiHeader(0, 1, 0) + track(endOfTrack(480)) << "division is 0";
        // SMPTE divisions need a known frame rate and a non-zero tick count per frame.
        QTest::newRow("smpte 0 ticks a frame")
            << midiHeader(0, 1, 0xE700) + track(endOfTrack(480)) << "division is unknown";
        QTest::newRow("smpte odd rate")
            << midiHeader(0, 1, 0xEC28) + track(endOfTrack(480)) << "division is unknown";
        QTest::newRow("tracks missing")
            << midiHeader(1, 3, 480) + track(endOfTrack(480)) << "tracks are missing";
        QTest::newRow("truncated") << good.left(good.size() - 5) << "past the end of the file";
        QTest::newRow("event past track end")
            << midiHeader(0, 1, 480) + track(midiVariable(10) + QByteArray("\x90\x3C", 2))
            << "past the end of its track";
        QTest::newRow("meta length past track end")
            << midiHeader(0, 1, 480) + track(midiVariable(10) + QByteArray("\xFF\x01\x7F"
                                                                           "abc",
                                                                           6))
            << "past the end of its track";
        // Variable-length numbers in a Standard MIDI File may take at most four bytes.
        QTest::newRow("five-byte length")
            << midiHeader(0, 1, 480) + track(QByteArray("\x81\x81\x81\x81\x01", 5) + endOfTrack(0))
            << "more than four bytes";
        QTest::newRow("data byte with no status")
            << midiHeader(0, 1, 480) +
                   track(midiVariable(0) + QByteArray("\x3C\x40", 2) + endOfTrack(9))
            << "no status";
        QTest::newRow("system message in a track")
            << midiHeader(0, 1, 480) +
                   track(midiVariable(0) + QByteArray("\xF8", 1) + endOfTrack(9))
            << "system message";
        // A file whose last tick is 0 has no length to play.
        QTest::newRow("nothing after tick 0")
            << midiHeader(0, 1, 480) + track(endOfTrack(0)) << "holds no music";
        // An end tick this large at a division of 1 gives a length the reader must refuse.
        QTest::newRow("absurd length")
            << midiHeader(0, 1, 1) +
                   track(midiVariable(0) + "\xFF\x51\x03\xFF\xFF\xFF" + endOfTrack(0x0FFFFFFF))
            << "length is absurd";
    }
    // Only MediaError is caught, so a read that returns, or that throws anything else, fails the
    // row.
    void damaged() {
        QFETCH(QByteArray, smf);
        QFETCH(QString, error);
        try {
            TempoMap::read(smf);
            QFAIL("read a damaged file");
        } catch (const media::MediaError& e) {
            QVERIFY2(e.message().contains(error), qPrintable(e.message()));
        }
    }

    // Every prefix and a spread of single-byte changes of a real file: each either reads
    // or throws, never reads out of bounds (run under the sanitizer build too).
    void mangled() {
        // The four replacement values sit at the edges of the data-byte range (0x00 to 0x7F) and
        // the status-byte range (0x80 to 0xFF). When a changed file does read, its length must be
        // positive and its explicit-status copy must time the same.
        const QByteArray good = midiFile(1920, {{0, 500000}, {960, 250000}}, 480);
        for (int n = 0; n < good.size(); ++n) {
            try {
                TempoMap::read(good.left(n));
            } catch (const media::MediaError&) {
            }
        }
        for (int at = 0; at < good.size(); ++at) {
            for (int value : {0x00, 0x7F, 0x80, 0xFF}) {
                QByteArray bad = good;
                bad[at] = char(value);
                try {
                    const TempoMap map = TempoMap::read(bad);
                    QVERIFY(map.lengthMs() > 0);
                    QCOMPARE(TempoMap::read(media::midi::explicitStatus(bad)).lengthMs(),
                             map.lengthMs());
                } catch (const media::MediaError&) {
                }
            }
        }
    }
};

// No QApplication is created, since these tests use no widgets or event loop.
QTEST_APPLESS_MAIN(TestMidiTempo)
#include "tst_miditempo.moc"
