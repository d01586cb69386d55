#include "mediadevice.h"
#include "testmedia.h"
#include "testsupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using media::DeviceType;
using media::MediaDevice;
using media::Mode;
using media::NotifyResult;
using testmedia::WavFormat;
using testmedia::WavKind;
using testsupport::kPatienceMs;

Q_DECLARE_METATYPE(media::DeviceType)
Q_DECLARE_METATYPE(media::NotifyResult)

// The kinds of file real tools write beyond the plain ones: many channels, odd sample widths,
// the 64-bit wave containers, MIDI in a RIFF container or leaning on running status. Each
// opens with the right type and its true length and plays through the real output to a
// successful end.
class TestMediaFormats : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    QString path(const QString& name) const { return dir.filePath(name); }

private slots:
    void initTestCase() {
        media::setSilentOutput(true);
        media::setOutputLevelMonitor(true);
        QVERIFY(dir.isValid());
    }

    void playsWhole_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<DeviceType>("type");
        QTest::addColumn<qint64>("lengthMs");
        // The lowest output level, in dB, over the last quarter on either output channel; a
        // layout mixed down wrongly leaves a channel silent.
        QTest::addColumn<double>("quietestDb");

        const auto wav = [&](const char* name, int ms, WavFormat format) {
            return testmedia::writeWav(path(name), qint64(ms) * format.rate / 1000, format);
        };
        const auto row = [](const char* tag, const QString& file, DeviceType type, qint64 ms,
                            double quietest) {
            QTest::newRow(tag) << file << type << ms << quietest;
        };
        const DeviceType wave = DeviceType::WaveAudio;
        // channels, rate, bits, container bits, extensible, speakers, sounding channels. The
        // many-channel files sound only beyond front left and right, so a mix-down that kept
        // only the first two channels would play silence.
        row("5.1 extensible 48 kHz", wav("51.wav", 700, {6, 48000, 16, 16, true, 0x3F, 0x34}), wave,
            700, -30);
        row("7.1 extensible", wav("71.wav", 700, {8, 48000, 24, 24, true, 0x63F, 0xC0}), wave, 700,
            -30);
        row("3 channels 24-bit", wav("3ch.wav", 700, {3, 44100, 24, 24, false, 0, 0x4}), wave, 700,
            -30);
        row("4 channels, no mask", wav("4ch.wav", 700, {4, 22050, 16, 16, true, 0, 0xC}), wave, 700,
            -30);
        row("5 channels, plain", wav("5ch.wav", 700, {5, 44100, 16, 16, false, 0, 0x1C}), wave, 700,
            -30);
        row("6 channels, plain", wav("6ch.wav", 700, {6, 44100, 16, 16, false, 0, 0x34}), wave, 700,
            -30);
        row("8 channels, plain", wav("8ch.wav", 700, {8, 44100, 16, 16, false, 0, 0xC0}), wave, 700,
            -30);
        row("10 channels extensible", wav("10ch.wav", 700, {10, 48000, 16, 16, true, 0x3FF, 0xC0}),
            wave, 700, -30);
        row("12 channels, plain", wav("12ch.wav", 700, {12, 44100, 16, 16, false, 0, 0xFFC}), wave,
            700, -30);
        row("18 channels, plain", wav("18ch.wav", 700, {18, 22050, 16, 16, false, 0, 0x3FFFC}),
            wave, 700, -30);
        row("mask naming too few speakers", wav("few.wav", 700, {4, 44100, 16, 16, true, 0x3, 0xC}),
            wave, 700, -30);
        row("5-bit in 8", wav("5bit.wav", 700, {1, 8000, 5, 8, false, 0}), wave, 700, -30);
        row("12-bit in 16", wav("12bit.wav", 700, {2, 44100, 12, 16, false, 0}), wave, 700, -30);
        row("20-bit in 24", wav("20bit.wav", 700, {2, 44100, 20, 24, false, 0}), wave, 700, -30);
        row("20-bit in 24, extensible", wav("20bitx.wav", 700, {2, 44100, 20, 24, true, 0x3}), wave,
            700, -30);
        row("24-bit in 32", wav("24in32.wav", 700, {2, 44100, 24, 32, false, 0}), wave, 700, -30);
        row("24-bit in 32, extensible", wav("24in32x.wav", 700, {2, 48000, 24, 32, true, 0x3}),
            wave, 700, -30);
        row("20-bit in 32, 3 channels", wav("20in32.wav", 700, {3, 44100, 20, 32, false, 0}), wave,
            700, -30);
        const QString rf64 =
            testmedia::makeWav(path("rf64.wav"), 700, WavKind::Rf64Pcm16Stereo, 44100);
        row("rf64", rf64, wave, 700, -30);
        // BW64 is RF64's layout under the broadcast id.
        QFile rf64File(rf64);
        rf64File.open(QIODevice::ReadOnly);
        row("bw64", testmedia::writeFile(path("bw64.wav"), "BW64" + rf64File.readAll().mid(4)),
            wave, 700, -30);
        row("wave64", testmedia::makeWav(path("w64.wav"), 700, WavKind::Wave64Pcm24Stereo, 48000),
            wave, 700, -30);
        // Five samples: less than a millisecond.
        row("a few samples", testmedia::writeWav(path("blip.wav"), 5, {}), wave, 0, 0);

        // Sizes in the header that disagree with the file: the length is that of the samples
        // there. A plain 16-bit stereo file has its RIFF size at 4 and its data size at 40;
        // RF64 has its ds64 RIFF and data sizes at 20 and 28.
        const auto le = testmedia::littleEndian;
        const auto altered = [&](const char* name, const QString& from,
                                 const QList<QPair<int, QByteArray>>& writes, qint64 keep = -1) {
            QFile in(from);
            in.open(QIODevice::ReadOnly);
            QByteArray bytes = in.readAll();
            for (const auto& [at, with] : writes)
                bytes.replace(at, with.size(), with);
            return testmedia::writeFile(path(name), keep < 0 ? bytes : bytes.left(int(keep)));
        };
        const QString plain = wav("plain.wav", 700, {2, 22050, 16, 16, false, 0});
        row("data size past the end", altered("over.wav", plain, {{40, le(0x7FFF0000, 4)}}), wave,
            700, -30);
        row("riff and data sizes past the end",
            altered("over2.wav", plain, {{4, le(0xFFFFFFF0, 4)}, {40, le(0xFFFFFFF0, 4)}}), wave,
            700, -30);
        // A recorder that streams leaves the sizes at 0 or all ones until it stops.
        row("streamed, sizes 0", altered("stream0.wav", plain, {{4, le(0, 4)}, {40, le(0, 4)}}),
            wave, 700, -30);
        row("streamed, header-only riff size",
            altered("stream36.wav", plain, {{4, le(36, 4)}, {40, le(0, 4)}}), wave, 700, -30);
        row("streamed, sizes all ones",
            altered("streamff.wav", plain, {{4, le(0xFFFFFFFF, 4)}, {40, le(0xFFFFFFFF, 4)}}), wave,
            700, -30);
        row("streamed rf64, ds64 sizes 0",
            altered("stream64.wav", rf64, {{20, le(0, 8)}, {28, le(0, 8)}}), wave, 700, -30);
        // The header written for 1.4 s, the file cut after 0.7 s of it.
        row("recording cut short",
            altered("cut.wav", wav("long.wav", 1400, {2, 22050, 16, 16, false, 0}), {},
                    44 + 22050 * 7 / 10 * 4),
            wave, 700, -30);

        const DeviceType midi = DeviceType::Sequencer;
        // 2 beats at 120 a minute: 1 s.
        row("rmid named .mid",
            testmedia::makeMid(path("rmid.mid"), testmedia::riffMidi(testmedia::midiFile(960))),
            midi, 1000, 0);
        row("rmid named .rmi",
            testmedia::makeMid(path("tune.rmi"),
                               testmedia::riffMidi(testmedia::midiFile(960, {{0, 250000}}))),
            midi, 500, 0);
        // Notes on channel 1 whose running status carries on across a lyric, a marker and a
        // SysEx event, as karaoke files have it; 3 beats at 120 a minute.
        const QByteArray notes =
            testmedia::midiVariable(0) + QByteArray("\xC0\x00\x00\x90\x3C\x64", 6) +
            testmedia::midiVariable(0) + QByteArray("\xFF\x05\x03la-", 6) +
            testmedia::midiVariable(480) + QByteArray("\x3C\x00", 2) + testmedia::midiVariable(0) +
            QByteArray("\xFF\x06\x01X", 4) + testmedia::midiVariable(0) +
            QByteArray("\x40\x64", 2) + testmedia::midiVariable(240) +
            QByteArray("\xF0\x05\x7E\x7F\x09\x01\xF7", 7) + testmedia::midiVariable(240) +
            QByteArray("\x40\x00", 2) + testmedia::midiVariable(480) +
            QByteArray("\xFF\x2F\x00", 3);
        row("running status after lyric, marker and sysex",
            testmedia::makeMid(path("karaoke.mid"), testmedia::midiHeader(0, 1, 480) +
                                                        testmedia::midiChunk("MTrk", notes)),
            midi, 1500, 0);
    }
    void playsWhole() {
        QFETCH(QString, file);
        QFETCH(DeviceType, type);
        QFETCH(qint64, lengthMs);
        QFETCH(double, quietestDb);
        const qint64 tolerance = 30;
        QVERIFY(!file.isEmpty());
        MediaDevice device;
        QSignalSpy notices(&device, &MediaDevice::notify);
        QSignalSpy levels(&device, &MediaDevice::outputLevel);
        device.open(file);
        device.setTimeFormatMilliseconds();
        QCOMPARE(device.type(), type);
        QVERIFY2(qAbs(device.length() - lengthMs) <= tolerance,
                 qPrintable(QString::number(device.length())));

        QElapsedTimer clock;
        clock.start();
        device.play(true);
        QVERIFY(notices.wait(kPatienceMs));
        QCOMPARE(notices.count(), 1);
        QCOMPARE(notices.at(0).at(0).value<NotifyResult>(), NotifyResult::Successful);
        QVERIFY2(clock.elapsed() >= device.length() - tolerance,
                 qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(device.mode(), Mode::Stop);
        QCOMPARE(device.position(), device.length());

        double quietest = 1000, loudest = -1000;
        for (const QList<QVariant>& l : levels) {
            const qint64 at = l.at(0).toLongLong();
            const double level = std::min(l.at(1).toDouble(), l.at(2).toDouble());
            loudest = std::max(loudest, level);
            if (at >= lengthMs * 3 / 4 && at <= lengthMs - 100)
                quietest = std::min(quietest, level);
        }
        if (quietestDb < 0)
            QVERIFY2(quietest > quietestDb, qPrintable(QString::number(quietest)));
        // MIDI: the notes sound in both channels.
        if (type == DeviceType::Sequencer)
            QVERIFY2(loudest > -40, qPrintable(QString::number(loudest)));
    }
};

QTEST_GUILESS_MAIN(TestMediaFormats)
#include "tst_mediaformats.moc"
