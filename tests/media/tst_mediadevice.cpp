#include "auxaudio.h"
#include "mediadevice.h"
#include "midisource.h"
#include "nativepath.h"
#include "pipeline.h"
#include "stallsink.h"
#include "testmedia.h"
#include "testsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <gst/gst.h>
#include <sys/stat.h>
#include <unistd.h>

using media::DeviceType;
using media::MediaDevice;
using media::MediaError;
using media::Mode;
using media::NotifyResult;
using testmedia::AviAudio;
using testmedia::WavKind;

Q_DECLARE_METATYPE(media::DeviceType)
Q_DECLARE_METATYPE(media::NotifyResult)

using testsupport::kPatienceMs;
using testsupport::nearColour;

namespace {

NotifyResult resultAt(const QSignalSpy& spy, int i) {
    return spy.at(i).at(0).value<NotifyResult>();
}

// The lowest output level over the stretch of the file from fromMs to toMs.
double quietestLevel(const QSignalSpy& levels, qint64 fromMs, qint64 toMs) {
    double lowest = 1000;
    for (const QList<QVariant>& l : levels) {
        const qint64 at = l.at(0).toLongLong();
        if (at >= fromMs && at <= toMs)
            lowest = std::min({lowest, l.at(1).toDouble(), l.at(2).toDouble()});
    }
    return lowest;
}

} // namespace

class TestMediaDevice : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString wav, avi, mid, soundAvi;

    QString path(const QString& name) const { return dir.filePath(name); }

private slots:
    void initTestCase() {
        media::setSilentOutput(true);
        media::setOutputLevelMonitor(true);
        QVERIFY(dir.isValid());
        wav = testmedia::makeWav(path("tone.wav"), 1200);
        avi = testmedia::makeAvi(path("bars.avi"), 1200, 320, 240, AviAudio::Pcm);
        mid = testmedia::makeMid(path("tune.mid"), testmedia::midiFile(2400));
        // An AVI of sound alone, with no video stream at all (GStreamer's muxer cannot write one).
        soundAvi = testmedia::ffmpeg(path("soundonly.avi"),
                                     {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=22050",
                                      "-t", "1.2", "-c:a", "pcm_s16le"});
        QVERIFY(!wav.isEmpty() && !avi.isEmpty() && !mid.isEmpty() && !soundAvi.isEmpty());
    }

    // Each kind of file: its type, capabilities and true length, and a play that takes that
    // long and ends successfully in Stop at the end. Where the file holds a tone to its end,
    // the output still carries it in the last quarter (a decoder that plays only half of a
    // mono ADPCM stream falls silent there).
    void playsWhole_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<DeviceType>("type");
        QTest::addColumn<qint64>("lengthMs");
        QTest::addColumn<bool>("toneToEnd");
        const auto w = [&](const char* name, WavKind kind, int rate, bool trailing) {
            return testmedia::makeWav(path(name), 800, kind, rate, trailing);
        };
        QTest::newRow("wav 16-bit stereo") << wav << DeviceType::WaveAudio << qint64(1200) << true;
        QTest::newRow("wav 8-bit") << w("u8.wav", WavKind::Pcm8Mono, 11025, false)
                                   << DeviceType::WaveAudio << qint64(800) << true;
        QTest::newRow("wav ima adpcm") << w("ima.wav", WavKind::ImaAdpcmMono, 22050, false)
                                       << DeviceType::WaveAudio << qint64(800) << true;
        QTest::newRow("wav ms adpcm") << w("ms.wav", WavKind::MsAdpcmMono, 22050, false)
                                      << DeviceType::WaveAudio << qint64(800) << true;
        QTest::newRow("wav bytes after data") << w("trail.wav", WavKind::Pcm16Stereo, 44100, true)
                                              << DeviceType::WaveAudio << qint64(800) << true;
        QTest::newRow("wav ima adpcm, bytes after data")
            << w("imatrail.wav", WavKind::ImaAdpcmMono, 22050, true) << DeviceType::WaveAudio
            << qint64(800) << true;
        QTest::newRow("avi pcm") << avi << DeviceType::DigitalVideo << qint64(1200) << true;
        // The first sound track plays; the other is left aside without holding up the play.
        QTest::newRow("avi two sound tracks")
            << testmedia::makeAvi(path("two.avi"), 1200, 160, 120, AviAudio::TwoPcm)
            << DeviceType::DigitalVideo << qint64(1200) << true;
        QTest::newRow("avi mono ima adpcm")
            << testmedia::makeAvi(path("ima.avi"), 1200, 160, 120, AviAudio::MonoImaAdpcm)
            << DeviceType::DigitalVideo << qint64(1200) << true;
        QTest::newRow("avi mono ms adpcm")
            << testmedia::makeAvi(path("msadpcm.avi"), 1200, 160, 120, AviAudio::MonoMsAdpcm)
            << DeviceType::DigitalVideo << qint64(1200) << true;
        QTest::newRow("avi silent") << testmedia::makeAvi(path("silent.avi"), 800, 160, 120)
                                    << DeviceType::DigitalVideo << qint64(800) << false;
        QTest::newRow("mid") << mid << DeviceType::Sequencer << qint64(2500) << false;
        // 2 beats at 120 a minute, then 2 at 240: 1.5 s.
        QTest::newRow("mid tempo change")
            << testmedia::makeMid(path("tempo.mid"),
                                  testmedia::midiFile(1920, {{0, 500000}, {960, 250000}}, 480))
            << DeviceType::Sequencer << qint64(1500) << false;
    }
    void playsWhole() {
        QFETCH(QString, file);
        QFETCH(DeviceType, type);
        QFETCH(qint64, lengthMs);
        QFETCH(bool, toneToEnd);
        // Lengths are within a frame or an ADPCM block of the truth.
        const qint64 tolerance = 50;
        QVERIFY(!file.isEmpty());
        MediaDevice device;
        QSignalSpy notices(&device, &MediaDevice::notify);
        QSignalSpy levels(&device, &MediaDevice::outputLevel);
        device.open(file);
        device.setTimeFormatMilliseconds();
        QCOMPARE(device.type(), type);
        QCOMPARE(device.mode(), Mode::Stop);
        QCOMPARE(device.position(), qint64(0));
        QVERIFY2(qAbs(device.length() - lengthMs) <= tolerance,
                 qPrintable(QString::number(device.length())));
        QVERIFY(device.canPlay());
        QVERIFY(!device.canRecord());
        QVERIFY(!device.canEject());
        QCOMPARE(device.canStep(), type == DeviceType::DigitalVideo);
        QCOMPARE(device.hasVideo(), type == DeviceType::DigitalVideo);

        QElapsedTimer clock;
        clock.start();
        device.play(true);
        QCOMPARE(device.mode(), Mode::Play);
        QVERIFY(notices.wait(kPatienceMs));
        const qint64 took = clock.elapsed();
        QCOMPARE(notices.count(), 1);
        QCOMPARE(resultAt(notices, 0), NotifyResult::Successful);
        // The output runs in real time: a play cannot end sooner than the file's length.
        QVERIFY2(took >= device.length() - tolerance, qPrintable(QString::number(took)));
        QCOMPARE(device.mode(), Mode::Stop);
        QCOMPARE(device.position(), device.length());
        if (toneToEnd) {
            const double quietest =
                quietestLevel(levels, device.length() * 3 / 4, device.length() - 100);
            QVERIFY2(quietest > -30, qPrintable(QString::number(quietest)));
        }
        // Played to its end, the file plays again once moved back to the start.
        device.previous();
        QCOMPARE(device.position(), qint64(0));
        device.play(true);
        QTRY_VERIFY_WITH_TIMEOUT(device.position() > 0, kPatienceMs);
        device.close();
        QTRY_COMPARE_WITH_TIMEOUT(notices.count(), 2, kPatienceMs);
        QCOMPARE(resultAt(notices, 1), NotifyResult::Aborted);
        QCOMPARE(device.mode(), Mode::NotReady);
    }

    // Pause, resume, stop, seek and the ends on each kind.
    void transport_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("wav") << wav;
        QTest::newRow("avi") << avi;
        QTest::newRow("mid") << mid;
    }
    void transport() {
        QFETCH(QString, file);
        MediaDevice device;
        QSignalSpy notices(&device, &MediaDevice::notify);
        device.open(file);
        const qint64 length = device.length();

        device.play(true);
        QTRY_VERIFY_WITH_TIMEOUT(device.position() >= 200, kPatienceMs);
        device.pause();
        QCOMPARE(device.mode(), Mode::Pause);
        const qint64 paused = device.position();
        QVERIFY(paused >= 200 && paused < length);
        device.resume();
        QCOMPARE(device.mode(), Mode::Play);
        QTRY_VERIFY_WITH_TIMEOUT(device.position() > paused, kPatienceMs);

        device.stop();
        QCOMPARE(device.mode(), Mode::Stop);
        const qint64 stopped = device.position();
        QVERIFY(stopped > paused && stopped < length);
        QTRY_COMPARE_WITH_TIMEOUT(notices.count(), 1, kPatienceMs);
        QCOMPARE(resultAt(notices, 0), NotifyResult::Aborted);
        QCOMPARE(device.position(), stopped);

        // Play goes on from where it stopped.
        device.play(false);
        QTRY_VERIFY_WITH_TIMEOUT(device.position() > stopped, kPatienceMs);
        device.stop();

        device.seek(length / 2, true);
        QCOMPARE(device.mode(), Mode::Stop);
        QCOMPARE(device.position(), length / 2);
        QTRY_COMPARE_WITH_TIMEOUT(notices.count(), 2, kPatienceMs);
        QCOMPARE(resultAt(notices, 1), NotifyResult::Successful);
        QElapsedTimer clock;
        clock.start();
        device.play(true);
        QVERIFY(notices.wait(kPatienceMs));
        QCOMPARE(resultAt(notices, 2), NotifyResult::Successful);
        QVERIFY(clock.elapsed() >= length / 2 - 50);
        QVERIFY(clock.elapsed() < length - 100 + kPatienceMs / 4);
        QCOMPARE(device.position(), length);

        // At its end a play ends at once; the button bar rewinds first.
        device.play(true);
        QVERIFY(notices.wait(kPatienceMs));
        QCOMPARE(resultAt(notices, 3), NotifyResult::Successful);
        QCOMPARE(device.mode(), Mode::Stop);

        device.previous();
        QCOMPARE(device.position(), qint64(0));
        device.next();
        QCOMPARE(device.position(), length);
        device.seek(length + 1000);
        QCOMPARE(device.position(), length);
        device.seek(-5);
        QCOMPARE(device.position(), qint64(0));
    }

    // With the output stalled (its sink blocked in render, deaf to every request to unblock,
    // as a frozen sound server is), every command returns with the mode already its target;
    // opening another file gives the stalled pipeline up; released, the play goes on to its
    // end. A command that waited on the output would hang here.
    void stalledOutput_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("wav") << wav;
        QTest::newRow("avi") << avi;
        QTest::newRow("avi of sound alone") << soundAvi;
        QTest::newRow("mid") << mid;
    }
    void stalledOutput() {
        QFETCH(QString, file);
        stallsink::registerElement();
        media::setOutputSinkFactory("teststallsink");
        const auto restore = qScopeGuard([] {
            stallsink::release();
            media::setOutputSinkFactory(QByteArray());
        });
        MediaDevice device;
        // The stall lasts as long as the commands below take, which a loaded machine stretches.
        device.setOutputPatience(10 * kPatienceMs);
        QSignalSpy notices(&device, &MediaDevice::notify);
        const int taken = stallsink::buffersTaken();
        device.open(file);
        const qint64 length = device.length();
        // An open can return before its output has prerolled. The commands below are to meet an
        // output stalled in render, as a sound server freezing mid-play is; one caught in its
        // preroll while the play starts and pauses can leave the pipeline waiting on a state change
        // that has already ended.
        QTRY_VERIFY_WITH_TIMEOUT(stallsink::buffersTaken() > taken, kPatienceMs);
        stallsink::stall();
        device.play(true);
        QTRY_VERIFY_WITH_TIMEOUT(stallsink::blocking(), kPatienceMs);

        device.pause();
        QCOMPARE(device.mode(), Mode::Pause);
        device.resume();
        QCOMPARE(device.mode(), Mode::Play);
        device.stop();
        QCOMPARE(device.mode(), Mode::Stop);
        device.seek(length / 2);
        QCOMPARE(device.mode(), Mode::Stop);
        QCOMPARE(device.position(), length / 2);
        if (device.canStep()) {
            device.step(1);
            device.step(-1);
            QCOMPARE(device.position(), length / 2);
        }
        device.setDisplayRect(QRect(0, 0, 100, 80));
        device.play(true);
        QCOMPARE(device.mode(), Mode::Play);
        device.pause();
        QCOMPARE(device.mode(), Mode::Pause);
        device.resume();
        QCOMPARE(device.mode(), Mode::Play);
        QVERIFY(stallsink::blocking());

        stallsink::release();
        QTRY_COMPARE_WITH_TIMEOUT(notices.count(), 2, kPatienceMs);
        QCOMPARE(resultAt(notices, 0), NotifyResult::Aborted);
        QCOMPARE(resultAt(notices, 1), NotifyResult::Successful);
        QCOMPARE(device.mode(), Mode::Stop);
        QCOMPARE(device.position(), length);

        // Stalled again: a new file opens all the same, and plays once the output is back.
        device.previous();
        stallsink::stall();
        device.play(true);
        QTRY_VERIFY_WITH_TIMEOUT(stallsink::blocking(), kPatienceMs);
        device.open(file);
        QCOMPARE(device.mode(), Mode::Stop);
        QTRY_COMPARE_WITH_TIMEOUT(notices.count(), 3, kPatienceMs);
        QCOMPARE(resultAt(notices, 2), NotifyResult::Aborted);
        device.play(true);
        stallsink::release();
        QTRY_COMPARE_WITH_TIMEOUT(notices.count(), 4, kPatienceMs);
        QCOMPARE(resultAt(notices, 3), NotifyResult::Successful);
    }

    // An output that stays away for long ends the play in failure, saying why; also when it was
    // away from the open on, which then returned before the output had taken anything.
    void outputAwayForLong_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("awayAtOpen");
        QTest::newRow("wav") << wav << false;
        QTest::newRow("avi of sound alone, away at the open") << soundAvi << true;
    }
    void outputAwayForLong() {
        QFETCH(QString, file);
        QFETCH(bool, awayAtOpen);
        stallsink::registerElement();
        media::setOutputSinkFactory("teststallsink");
        const auto restore = qScopeGuard([] {
            stallsink::release();
            media::setOutputSinkFactory(QByteArray());
        });
        MediaDevice device;
        QSignalSpy notices(&device, &MediaDevice::notify);
        if (awayAtOpen)
            stallsink::stall();
        device.open(file);
        stallsink::stall();
        device.play(true);
        QTRY_COMPARE_WITH_TIMEOUT(notices.count(), 1, kPatienceMs);
        QCOMPARE(resultAt(notices, 0), NotifyResult::Failure);
        QCOMPARE(device.lastError(), QStringLiteral("The sound output stopped responding"));
        QCOMPARE(device.mode(), Mode::Stop);
    }

    // A seek in a MIDI file lands at its time, tempo changes counted: notes play only in the
    // first second (120 beats a minute), then the tempo halves and two silent seconds follow.
    void midiSeekLands() {
        const QString file = testmedia::makeMid(
            path("half.mid"), testmedia::midiFile(1920, {{0, 500000}, {960, 1000000}}, 480, 960));
        MediaDevice device;
        QSignalSpy levels(&device, &MediaDevice::outputLevel);
        device.open(file);
        QCOMPARE(device.length(), qint64(3000));
        device.seek(1500);
        levels.clear();
        device.play(false);
        QTRY_VERIFY_WITH_TIMEOUT(levels.count() >= 12, kPatienceMs);
        QVERIFY(device.position() < 2900);
        // The level's first stretch still holds what played before the seek; after it only
        // the reverberation of the earlier notes may be left, far below a note.
        double loudest = -1000;
        for (int i = 2; i < levels.count(); ++i)
            loudest = std::max(loudest, levels.at(i).at(1).toDouble());
        QVERIFY2(loudest < -55, qPrintable(QString::number(loudest)));
        // Back at the start the notes sound.
        device.seek(0);
        levels.clear();
        device.play(false);
        QTRY_VERIFY_WITH_TIMEOUT(!levels.isEmpty() && levels.last().at(1).toDouble() > -50,
                                 kPatienceMs);
    }

    // Which result a pending play notice gets from the command that follows it.
    void notifyResults_data() {
        QTest::addColumn<std::function<void(MediaDevice&)>>("command");
        QTest::addColumn<QList<NotifyResult>>("results");
        using R = NotifyResult;
        const auto row = [](const char* name, std::function<void(MediaDevice&)> f,
                            QList<NotifyResult> r) { QTest::newRow(name) << f << r; };
        row("play with notice", [](MediaDevice& d) { d.play(true); },
            {R::Superseded, R::Successful});
        row("play without notice", [](MediaDevice& d) { d.play(false); }, {R::Successful});
        row("stop", [](MediaDevice& d) { d.stop(); }, {R::Aborted});
        row("stop with notice", [](MediaDevice& d) { d.stop(true); }, {R::Aborted, R::Successful});
        row("seek", [](MediaDevice& d) { d.seek(100); }, {R::Aborted});
        row("close", [](MediaDevice& d) { d.close(); }, {R::Aborted});
        row("open another", [this](MediaDevice& d) { d.open(wav); }, {R::Aborted});
        row("pause and resume",
            [](MediaDevice& d) {
                d.pause();
                d.resume();
            },
            {R::Successful});
        row("pause with notice", [](MediaDevice& d) { d.pause(true); },
            {R::Superseded, R::Successful});
    }
    void notifyResults() {
        QFETCH(std::function<void(MediaDevice&)>, command);
        QFETCH(QList<NotifyResult>, results);
        MediaDevice device;
        QSignalSpy notices(&device, &MediaDevice::notify);
        device.open(testmedia::makeWav(path("short.wav"), 500));
        device.play(true);
        QTRY_VERIFY_WITH_TIMEOUT(device.position() > 0, kPatienceMs);
        command(device);
        // Wait for every notice, then a little past the file's end for any stray one.
        QTRY_VERIFY_WITH_TIMEOUT(notices.count() >= results.size(), kPatienceMs);
        if (device.isOpen() && device.mode() == Mode::Play)
            QTRY_COMPARE_WITH_TIMEOUT(device.mode(), Mode::Stop, kPatienceMs);
        QCoreApplication::processEvents();
        QList<NotifyResult> got;
        for (int i = 0; i < notices.count(); ++i)
            got << resultAt(notices, i);
        QCOMPARE(got, results);
    }

    // Every picture keeps its shape in the 286 x 230 rectangle: as large as fits, centred on
    // black, however its size compares with the rectangle's.
    void pictureKeepsItsShape_data() {
        QTest::addColumn<QSize>("video");
        QTest::addColumn<QRect>("picture"); // where the picture lands in the frame
        QTest::newRow("16:9") << QSize(320, 180) << QRect(0, 34, 286, 161);
        QTest::newRow("small 4:3, scaled up") << QSize(64, 48) << QRect(0, 8, 286, 214);
        QTest::newRow("portrait") << QSize(90, 160) << QRect(78, 0, 129, 230);
    }
    void pictureKeepsItsShape() {
        QFETCH(QSize, video);
        QFETCH(QRect, picture);
        const QString file = testmedia::makeAvi(
            path(QString("shape-%1x%2.avi").arg(video.width()).arg(video.height())), 400,
            video.width(), video.height());
        QVERIFY(!file.isEmpty());
        MediaDevice device;
        QSignalSpy frames(&device, &MediaDevice::frameReady);
        device.open(file);
        device.setDisplayRect(QRect(2, 2, 286, 230));
        QTRY_VERIFY_WITH_TIMEOUT(!frames.isEmpty() &&
                                     frames.last().at(0).value<QImage>().size() == QSize(286, 230),
                                 kPatienceMs);
        const QImage frame = frames.last().at(0).value<QImage>();
        const auto black = [&](int x, int y) {
            return nearColour(frame.pixel(x, y), Qt::black, 8);
        };
        // The first bar, white, starts at the picture's left edge; outside it all is black.
        const QPoint inside = picture.topLeft() + QPoint(3, 3);
        QVERIFY2(nearColour(frame.pixel(inside), QColor(235, 235, 235), 31),
                 qPrintable(QColor(frame.pixel(inside)).name()));
        if (picture.top() > 0) {
            QVERIFY(black(143, picture.top() - 3));
            QVERIFY(black(143, picture.bottom() + 3));
            QVERIFY(!black(143, picture.top() + 3) && !black(143, picture.bottom() - 3));
        } else {
            QVERIFY(black(picture.left() - 3, 115));
            QVERIFY(black(picture.right() + 3, 115));
            QVERIFY(!black(picture.left() + 3, 115) && !black(picture.right() - 3, 115));
        }
    }

    // A frame of the colour bars reaches the display rectangle's size with the bars' colours,
    // while stopped (the prerolled frame) and while playing.
    void frames() {
        MediaDevice device;
        QSignalSpy frames(&device, &MediaDevice::frameReady);
        device.open(avi);
        device.setDisplayRect(QRect(2, 2, 286, 230));
        QCOMPARE(device.displayRect(), QRect(2, 2, 286, 230));
        const auto sized = [&] {
            return !frames.isEmpty() &&
                   frames.last().at(0).value<QImage>().size() == QSize(286, 230);
        };
        QTRY_VERIFY_WITH_TIMEOUT(sized(), kPatienceMs);
        // Seven bars from white to blue. The 4:3 picture keeps its shape: the full width, 214
        // rows high, centred between black bars of 8 rows.
        const QImage frame = frames.last().at(0).value<QImage>();
        const auto at = [&](int x, int y) { return QColor(frame.pixel(x, y)); };
        QVERIFY(nearColour(at(10, 20), QColor(235, 235, 235), 31));
        QVERIFY(nearColour(at(286 * 3 / 14, 20), QColor(235, 235, 16), 31));
        QVERIFY(nearColour(at(280, 20), QColor(16, 16, 235), 31));
        QVERIFY(nearColour(at(285, 10), QColor(16, 16, 235), 31));
        QVERIFY(nearColour(at(0, 10), QColor(235, 235, 235), 31));
        for (const QPoint p : {QPoint(0, 0), QPoint(285, 6), QPoint(143, 224), QPoint(0, 229)})
            QVERIFY2(nearColour(at(p.x(), p.y()), Qt::black, 8),
                     qPrintable(QString("%1,%2").arg(p.x()).arg(p.y())));

        frames.clear();
        device.play(false);
        QTRY_VERIFY_WITH_TIMEOUT(frames.count() >= 3, kPatienceMs);
        QVERIFY(sized());
        device.setDisplayRect(QRect(0, 0, 100, 50));
        QTRY_VERIFY_WITH_TIMEOUT(frames.last().at(0).value<QImage>().size() == QSize(100, 50),
                                 kPatienceMs);
        // Now the rectangle is the wider: black columns left and right of the picture.
        const QImage narrow = frames.last().at(0).value<QImage>();
        QVERIFY(nearColour(QColor(narrow.pixel(2, 25)), Qt::black, 8));
        QVERIFY(nearColour(QColor(narrow.pixel(97, 25)), Qt::black, 8));
        QVERIFY(nearColour(QColor(narrow.pixel(25, 25)), QColor(235, 235, 235), 31));
        device.stop();

        // Step and back move by frames (25 a second).
        device.seek(400);
        device.step(2);
        QCOMPARE(device.position(), qint64(480));
        device.step(-4);
        QCOMPARE(device.position(), qint64(320));
    }

    // The display changes size at any moment of a play, many times over: every size reaches
    // the frames and the play goes on.
    void resizesWhilePlaying() {
        MediaDevice device;
        QSignalSpy frames(&device, &MediaDevice::frameReady);
        QSignalSpy notices(&device, &MediaDevice::notify);
        // Large frames: the longer the scaling of one, the likelier a change meets it.
        device.open(testmedia::makeAvi(path("resized.avi"), 6000, 640, 480, AviAudio::Pcm));
        device.play(true);
        QTRY_VERIFY_WITH_TIMEOUT(frames.count() >= 2, kPatienceMs);
        for (int i = 0; i < 40; ++i) {
            const QSize size(900 + 37 * (i % 7), 600 + 23 * (i % 5));
            device.setDisplayRect(QRect(QPoint(0, 0), size));
            if (i % 4 != 3)
                continue;
            QTRY_VERIFY_WITH_TIMEOUT(!notices.isEmpty() ||
                                         frames.last().at(0).value<QImage>().size() == size,
                                     kPatienceMs);
            QVERIFY2(notices.isEmpty(), qPrintable(device.lastError()));
        }
        QCOMPARE(device.mode(), Mode::Play);
    }

    // The output level follows each auxiliary device: device 0 for wave audio and video
    // sound, device 1 for MIDI; a change is heard while the file plays.
    void levels_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<unsigned>("own");
        // Long enough to outlast the level changes on a busy machine.
        QTest::newRow("wav") << testmedia::makeWav(path("long.wav"), 8000) << aux::kWaveDevice;
        QTest::newRow("avi") << testmedia::makeAvi(path("long.avi"), 8000, 64, 48, AviAudio::Pcm)
                             << aux::kWaveDevice;
        QTest::newRow("mid") << testmedia::makeMid(path("long.mid"), testmedia::midiFile(480 * 16))
                             << aux::kMidiDevice;
    }
    void levels() {
        QFETCH(QString, file);
        QFETCH(unsigned, own);
        const unsigned other = 1 - own;
        MediaDevice device;
        QSignalSpy levels(&device, &MediaDevice::outputLevel);
        device.open(file);
        device.play(false);
        const auto heard = [&](double atLeast) {
            return !levels.isEmpty() && levels.last().at(1).toDouble() > atLeast;
        };
        QTRY_VERIFY_WITH_TIMEOUT(heard(-50), kPatienceMs);
        aux::auxSetVolume(other, 0);
        levels.clear();
        QTRY_VERIFY_WITH_TIMEOUT(levels.count() >= 3 && heard(-50), kPatienceMs);
        aux::auxSetVolume(own, 0);
        QTRY_VERIFY_WITH_TIMEOUT(levels.last().at(1).toDouble() < -90, kPatienceMs);
        // Left only: the right channel falls silent.
        aux::auxSetVolume(own, 0x0000FFFF);
        QTRY_VERIFY_WITH_TIMEOUT(heard(-50) && levels.last().at(2).toDouble() < -90, kPatienceMs);
        aux::auxSetVolume(own, 0xFFFFFFFF);
        aux::auxSetVolume(other, 0xFFFFFFFF);
        device.close();
    }

    // A file that stops giving data part-way through the play (cut short, or its drive gone)
    // ends the play in failure, not as a play that ran to its end.
    void failsMidPlay() {
        const QString file = testmedia::makeWav(path("vanishing.wav"), 3000);
        MediaDevice device;
        QSignalSpy notices(&device, &MediaDevice::notify);
        device.open(file);
        device.play(true);
        QTRY_VERIFY_WITH_TIMEOUT(device.position() > 100, kPatienceMs);
        QCOMPARE(::truncate(paths::toNative(file).constData(), 1000), 0);
        QVERIFY(notices.wait(kPatienceMs));
        QCOMPARE(resultAt(notices, 0), NotifyResult::Failure);
        QCOMPARE(device.lastError(),
                 QStringLiteral("vanishing.wav: The file cannot be read to its end"));
        QCOMPARE(device.mode(), Mode::Stop);
        QVERIFY(device.position() < 3000);
        QVERIFY(device.isOpen());
    }

    // Bad input: one clear error, no device left open, no hang.
    void badInput_data() {
        QTest::addColumn<std::function<QString()>>("make");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("before"); // open and playing when the file is opened
        const auto row = [this](const char* name, std::function<QString()> make, const char* error,
                                const QString& before = QString()) {
            QTest::newRow(name) << make << QString::fromLatin1(error)
                                << (before.isEmpty() ? wav : before);
        };
        const auto file = [this](const QString& name, const QByteArray& bytes) {
            return [=] { return testmedia::writeFile(path(name), bytes); };
        };
        QByteArray random(4096, '\0');
        for (int i = 0; i < random.size(); ++i)
            random[i] = char((i * 7919 + 13) ^ (i >> 3));
        const QByteArray text = "These are not the sounds you are looking for.\n";
        for (const char* ext : {"avi", "wav", "mid"}) {
            const QByteArray e(ext);
            row(("zero bytes ." + e).constData(), file("zero." + e, QByteArray()),
                "The file is empty");
            row(("random bytes ." + e).constData(), file("random." + e, random),
                "not a video (AVI), wave audio (WAV) or MIDI file");
            row(("text ." + e).constData(), file("text." + e, text),
                "not a video (AVI), wave audio (WAV) or MIDI file");
        }
        const auto cut = [this](const QString& source, const char* name, int bytes) {
            return [=] {
                QFile in(source);
                in.open(QIODevice::ReadOnly);
                return testmedia::writeFile(path(name), in.read(bytes));
            };
        };
        row("avi cut in its header", cut(avi, "cut.avi", 300), "");
        // decodebin dropped the demuxer's error after a video, and the open waited 10 s.
        row("avi cut in its header after a video", cut(avi, "cut2.avi", 300), "demultiplex", avi);
        row("wav cut in its header", cut(wav, "cut.wav", 30),
            "cut.wav: The wave audio file lacks its format description or its sound data");
        row("mid cut in a track", cut(mid, "cut.mid", 40), "past the end of the file");
        row("avi header then noise",
            file("noise.avi", QByteArray("RIFF\x00\x10\x00\x00"
                                         "AVI ",
                                         12) +
                                  random),
            "");
        row(
            "wav with no sound", [this] { return testmedia::makeWav(path("empty.wav"), 0); },
            "holds no sound");
        // The library's own words, put plainly, after the file's name.
        const auto le = testmedia::littleEndian;
        const auto chunk = [&](const QByteArray& id, const QByteArray& data) {
            return id + le(quint32(data.size()), 4) + data;
        };
        const auto fmt = [&](int tag, int rate) {
            return chunk("fmt ", le(tag, 2) + le(1, 2) + le(rate, 4) + le(rate * 2, 4) + le(2, 2) +
                                     le(16, 2));
        };
        const auto wave = [&](const QByteArray& body) {
            return "RIFF" + le(quint32(body.size() + 4), 4) + "WAVE" + body;
        };
        const QByteArray samples = chunk("data", QByteArray(8000, '\x01'));
        row("wav without its fmt chunk", file("nofmt.wav", wave(samples)),
            "nofmt.wav: The wave audio file lacks its format description or its sound data");
        row("wav with its fmt chunk after the data", file("late.wav", wave(samples + fmt(1, 8000))),
            "late.wav: The wave audio file lacks its format description or its sound data");
        row("wav of an unknown format tag", file("tag.wav", wave(fmt(0x1234, 8000) + samples)),
            "tag.wav: The wave audio file's sound format is unknown or damaged");
        row("wav of sample rate 0", file("rate0.wav", wave(fmt(1, 0) + samples)),
            "rate0.wav: The wave audio file's format description is damaged");
        // A data size of 0 whose RIFF size counts chunks after it is an empty recording, not
        // one streamed to the end of the file: the chunks after it are not sound.
        row("wav with no sound and a list after it",
            file("emptylist.wav",
                 wave(fmt(1, 8000) + chunk("data", "") +
                      chunk("LIST", "INFOICMT" + le(2000, 4) + QByteArray(2000, 'x')))),
            "holds no sound");
        row("mid with no tracks", file("notracks.mid", testmedia::midiHeader(1, 0, 480)),
            "no tracks");
        row("mid with division 0",
            file("div0.mid",
                 testmedia::midiHeader(0, 1, 0) +
                     testmedia::midiChunk("MTrk", QByteArray("\x83\x60\xFF\x2F\x00", 5))),
            "division is 0");
        row(
            "folder named x.avi",
            [this] {
                QDir(dir.path()).mkdir("x.avi");
                return path("x.avi");
            },
            "folder");
        row(
            "fifo named x.wav",
            [this] {
                ::mkfifo(paths::toNative(path("x.wav")).constData(), 0600);
                return path("x.wav");
            },
            "Only regular files");
        row(
            "removed before the open",
            [this] {
                const QString p = testmedia::makeWav(path("gone.wav"), 100);
                QFile::remove(p);
                return p;
            },
            "gone.wav: The file cannot be found");
        row(
            "empty name", [] { return QString(); }, "No file name");
        row(
            "no soundfont",
            [this] {
                media::setSoundFontPaths({path("none.sf2"), path("none.sf3")});
                return mid;
            },
            "no General MIDI soundfont");
    }
    void badInput() {
        QFETCH(std::function<QString()>, make);
        QFETCH(QString, error);
        QFETCH(QString, before);
        const QStringList fonts = media::soundFontPaths();
        MediaDevice device;
        QSignalSpy notices(&device, &MediaDevice::notify);
        device.open(before);
        device.play(true);
        const QString file = make();
        try {
            device.open(file);
            media::setSoundFontPaths(fonts);
            QFAIL("opened");
        } catch (const MediaError& e) {
            media::setSoundFontPaths(fonts);
            QVERIFY2(!e.message().isEmpty() && e.message().contains(error),
                     qPrintable(e.message()));
        }
        QVERIFY(!device.isOpen());
        QCOMPARE(device.mode(), Mode::NotReady);
        QCOMPARE(device.type(), DeviceType::None);
        QTRY_COMPARE_WITH_TIMEOUT(notices.count(), 1, kPatienceMs);
        QCOMPARE(resultAt(notices, 0), NotifyResult::Aborted);
        try {
            device.position();
            QFAIL("a closed device answered");
        } catch (const MediaError& e) {
            QCOMPARE(e.message(), QStringLiteral("No MCI device open"));
        }
        // The device opens the next good file, and one of the kind it had before.
        device.open(mid);
        QCOMPARE(device.type(), DeviceType::Sequencer);
        try {
            device.open(before);
        } catch (const MediaError& e) {
            QFAIL(qPrintable("the next file failed: " + e.message()));
        }
        QVERIFY(device.length() > 0);
    }

    // An element the device needs that is not installed (hidden from the registry here) makes
    // the open fail with its name and the package that brings it; nothing is left open.
    void missingElement_data() {
        QTest::addColumn<QByteArray>("element");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("package");
        QTest::newRow("audiopanorama, wav")
            << QByteArray("audiopanorama") << wav << "gstreamer1.0-plugins-good";
        QTest::newRow("audiopanorama, avi")
            << QByteArray("audiopanorama") << avi << "gstreamer1.0-plugins-good";
        QTest::newRow("appsink") << QByteArray("appsink") << avi << "gstreamer1.0-plugins-base";
        QTest::newRow("appsrc") << QByteArray("appsrc") << mid << "gstreamer1.0-plugins-base";
        QTest::newRow("uridecodebin")
            << QByteArray("uridecodebin") << avi << "gstreamer1.0-plugins-base";
        QTest::newRow("level") << QByteArray("level") << wav << "gstreamer1.0-plugins-good";
    }
    void missingElement() {
        QFETCH(QByteArray, element);
        QFETCH(QString, file);
        QFETCH(QString, package);
        gst_init(nullptr, nullptr);
        GstRegistry* registry = gst_registry_get();
        GstPluginFeature* feature = gst_registry_lookup_feature(registry, element.constData());
        QVERIFY(feature);
        gst_registry_remove_feature(registry, feature);
        const auto restore = qScopeGuard([&] {
            gst_registry_add_feature(registry, feature);
            gst_object_unref(feature);
        });
        MediaDevice device;
        try {
            device.open(file);
            QFAIL("opened");
        } catch (const MediaError& e) {
            QCOMPARE(e.message(), QStringLiteral("The GStreamer element \"%1\" is missing: "
                                                 "install the package %2")
                                      .arg(QString::fromLatin1(element), package));
        }
        QVERIFY(!device.isOpen());
    }

    // GStreamer's and libsndfile's own words never reach the user: each error, by its kind,
    // becomes a plain sentence; the device's own text posted from a streaming thread stays.
    void libraryWordsPutPlainly_data() {
        QTest::addColumn<quint32>("domain");
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("words");
        QTest::addColumn<bool>("fromSink");
        QTest::addColumn<QString>("plain");
        QTest::newRow("internal data stream error")
            << quint32(GST_STREAM_ERROR) << int(GST_STREAM_ERROR_FAILED)
            << QByteArray("Internal data stream error.") << false
            << QStringLiteral("The file cannot be played");
        QTest::newRow("decoder") << quint32(GST_STREAM_ERROR) << int(GST_STREAM_ERROR_DECODE)
                                 << QByteArray("Could not decode stream.") << false
                                 << QStringLiteral("The file's sound or picture cannot be decoded");
        QTest::newRow("no decoder")
            << quint32(GST_STREAM_ERROR) << int(GST_STREAM_ERROR_CODEC_NOT_FOUND)
            << QByteArray("No decoder available for type 'audio/x-zz'.") << false
            << QStringLiteral("The file's sound or picture is in a format that cannot be played");
        QTest::newRow("read") << quint32(GST_RESOURCE_ERROR) << int(GST_RESOURCE_ERROR_READ)
                              << QByteArray("Could not read from resource.") << false
                              << QStringLiteral("The file cannot be read");
        QTest::newRow("sound server away")
            << quint32(GST_RESOURCE_ERROR) << int(GST_RESOURCE_ERROR_FAILED)
            << QByteArray("Failed to connect: Connection refused") << true
            << QStringLiteral("The sound output cannot be used");
        QTest::newRow("cut short, the device's own")
            << quint32(GST_RESOURCE_ERROR) << int(GST_RESOURCE_ERROR_READ)
            << QByteArray("The file cannot be read to its end") << false
            << QStringLiteral("The file cannot be read to its end");
    }
    void libraryWordsPutPlainly() {
        QFETCH(quint32, domain);
        QFETCH(int, code);
        QFETCH(QByteArray, words);
        QFETCH(bool, fromSink);
        QFETCH(QString, plain);
        gst_init(nullptr, nullptr);
        GstElement* source = gst_element_factory_make(fromSink ? "fakesink" : "identity", nullptr);
        GError* error = g_error_new_literal(domain, code, words.constData());
        GstMessage* message = gst_message_new_error(GST_OBJECT(source), error, "debug details");
        QCOMPARE(media::errorText(message), plain);
        gst_message_unref(message);
        g_error_free(error);
        gst_object_unref(source);
    }

    // A wave file that libsndfile refuses in words with no plainer sentence of their own (a
    // 'PEAK' chunk before the 'fmt ' chunk) fails in the device's words all the same.
    void wavLibraryWordsPutPlainly() {
        const QByteArray format("\x01\x00\x01\x00\x40\x1F\x00\x00\x80\x3E\x00\x00\x02\x00\x10\x00",
                                16);
        const QByteArray body = "WAVE" + testmedia::riffChunk("PEAK", QByteArray(24, '\0')) +
                                testmedia::riffChunk("fmt ", format) +
                                testmedia::riffChunk("data", QByteArray(8000, '\1'));
        const QString file =
            testmedia::writeFile(path("peak.wav"), testmedia::riffChunk("RIFF", body));
        MediaDevice device;
        try {
            device.open(file);
            QFAIL("opened");
        } catch (const MediaError& e) {
            QCOMPARE(e.message(), QStringLiteral("peak.wav: The wave audio file cannot be read"));
        }
    }

    // AVI files whose video the AVI reader leaves unnamed (as FFmpeg writes them): a VP9
    // picture shows; a codec that no installed decoder reads fails the open, naming its FourCC,
    // rather than playing the sound alone; an AVI of sound alone plays it, with no picture.
    void aviCodecs() {
        const QStringList red = {"-f", "lavfi", "-i", "color=c=red:size=160x120:rate=25"};
        const QStringList tone = {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=22050"};
        const QString vp9 = testmedia::ffmpeg(
            path("vp9.avi"),
            red + tone + QStringList{"-t", "0.6", "-c:v", "libvpx-vp9", "-c:a", "pcm_s16le"});
        QVERIFY(!vp9.isEmpty());

        MediaDevice device;
        QSignalSpy frames(&device, &MediaDevice::frameReady);
        QSignalSpy notices(&device, &MediaDevice::notify);
        device.open(vp9);
        QVERIFY(device.hasVideo());
        QVERIFY(qAbs(device.length() - 600) <= 50);
        device.setDisplayRect(QRect(0, 0, 160, 120));
        device.play(true);
        QVERIFY(notices.wait(kPatienceMs));
        QCOMPARE(resultAt(notices, 0), NotifyResult::Successful);
        QVERIFY(!frames.isEmpty());
        const QImage frame = frames.last().at(0).value<QImage>();
        QVERIFY2(nearColour(frame.pixel(80, 60), Qt::red),
                 qPrintable(QColor(frame.pixel(80, 60)).name()));

        device.open(soundAvi);
        QCOMPARE(device.type(), DeviceType::DigitalVideo);
        QVERIFY(!device.hasVideo());
        device.play(true);
        QVERIFY(notices.wait(kPatienceMs));
        QCOMPARE(notices.count(), 2);
        QCOMPARE(resultAt(notices, 1), NotifyResult::Successful);
        QCOMPARE(device.position(), device.length());

        // The colour bars' MJPEG renamed to a FourCC nobody knows, with sound and without.
        for (const AviAudio audio : {AviAudio::Pcm, AviAudio::None}) {
            QFile made(testmedia::makeAvi(path("zzzz.tmp"), 400, 64, 48, audio));
            QVERIFY(made.open(QIODevice::ReadOnly));
            const QString unknown =
                testmedia::writeFile(path("zzzz.avi"), made.readAll().replace("MJPG", "ZZZZ"));
            try {
                device.open(unknown);
                QFAIL("opened");
            } catch (const MediaError& e) {
                QCOMPARE(e.message(), QStringLiteral("zzzz.avi: The video's picture cannot be "
                                                     "shown: no installed decoder reads its codec "
                                                     "(ZZZZ)"));
            }
            QVERIFY(!device.isOpen());
        }
    }

    // Names that break naive URI pasting, shell use or 8-bit assumptions all open, and the
    // path is never cut.
    void awkwardNames_data() {
        QTest::addColumn<QByteArray>("name");
        for (const testmedia::AwkwardName& awkward : testmedia::awkwardNames())
            QTest::newRow(awkward.tag) << awkward.name;
    }
    void awkwardNames() {
        QFETCH(QByteArray, name);
        MediaDevice device;
        const QString base = paths::fromNative(paths::toNative(dir.path()) + '/' + name);
        for (const QString& file : {testmedia::makeAvi(base + ".avi", 200, 64, 48),
                                    testmedia::makeWav(base + ".wav", 200),
                                    testmedia::makeMid(base + ".mid", testmedia::midiFile(480))}) {
            QVERIFY(!file.isEmpty());
            device.open(file);
            QVERIFY(device.length() > 0);
            QCOMPARE(device.fileName(), file);
            device.close();
            // QTemporaryDir cannot remove a name that is not UTF-8.
            ::unlink(paths::toNative(file).constData());
        }
    }

    void longPath() {
        QByteArray native = paths::toNative(dir.path());
        for (int i = 0; native.size() < 300; ++i) {
            native += "/folder-with-a-rather-long-name-" + QByteArray::number(i);
            QVERIFY(::mkdir(native.constData(), 0700) == 0);
        }
        const QString base = paths::fromNative(native + "/clip");
        MediaDevice device;
        for (const QString& file : {testmedia::makeAvi(base + ".avi", 200, 64, 48),
                                    testmedia::makeWav(base + ".wav", 200),
                                    testmedia::makeMid(base + ".mid", testmedia::midiFile(480))}) {
            QVERIFY(file.size() > 255);
            device.open(file);
            QVERIFY(device.length() > 0);
        }
    }

    void closedDevice() {
        MediaDevice device;
        QCOMPARE(device.mode(), Mode::NotReady);
        QVERIFY(!device.isOpen());
        QVERIFY(!device.canPlay());
        const QList<std::function<void()>> commands = {
            [&] { device.play(true); }, [&] { device.stop(); },   [&] { device.pause(); },
            [&] { device.seek(0); },    [&] { device.length(); }, [&] { device.position(); }};
        for (const auto& command : commands) {
            try {
                command();
                QFAIL("a closed device took a command");
            } catch (const MediaError& e) {
                QCOMPARE(e.message(), QStringLiteral("No MCI device open"));
            }
        }
        device.close();
        device.setTimeFormatMilliseconds();
        QCOMPARE(media::typeName(DeviceType::DigitalVideo), QStringLiteral("digitalvideo"));
        QCOMPARE(media::typeName(DeviceType::WaveAudio), QStringLiteral("waveaudio"));
        QCOMPARE(media::typeName(DeviceType::Sequencer), QStringLiteral("sequencer"));
    }

    void nonVideoCannotStep() {
        MediaDevice device;
        device.open(wav);
        QVERIFY_THROWS_EXCEPTION(MediaError, device.step(1));
        // A display rectangle is only remembered.
        device.setDisplayRect(QRect(1, 2, 3, 4));
        QCOMPARE(device.displayRect(), QRect(1, 2, 3, 4));
    }
};

QTEST_MAIN(TestMediaDevice)
#include "tst_mediadevice.moc"
