// Media device benchmarks: open-to-ready of each kind, first (in a fresh process, so GStreamer's
// start and the soundfont load count) and warm (the kind's pipeline and synthesizer kept), the
// CPU time to play a 20 s 640x480 AVI (MJPEG, and MPEG-4 with a 44.1 kHz stereo PCM track as
// bench/media/playcost.sh plays it) through the device next to gst-play-1.0 playing the same
// file in the same run, and the time each transport command takes to return while the audio
// output is stalled (aim: under 5 ms).
#include "mediadevice.h"
#include "stallsink.h"
#include "testmedia.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstring>

namespace {

QString selfPath;

struct Media {
    QTemporaryDir dir;
    QString wav, avi, mid, soundAvi, longAvi, longMpeg4;
};

Media& media() {
    static Media m;
    if (m.wav.isEmpty()) {
        m.wav = testmedia::makeWav(m.dir.filePath("tone.wav"), 2000);
        m.avi = testmedia::makeAvi(m.dir.filePath("clip.avi"), 2000, 320, 240,
                                   testmedia::AviAudio::Pcm);
        m.mid = testmedia::makeMid(m.dir.filePath("tune.mid"),
                                   testmedia::midiFile(480 * 8, {{0, 500000}, {960, 250000}}, 480));
        m.soundAvi = testmedia::ffmpeg(m.dir.filePath("sound.avi"),
                                       {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=22050",
                                        "-t", "2", "-c:a", "pcm_s16le"});
    }
    return m;
}

const QString& longAvi() {
    Media& m = media();
    if (m.longAvi.isEmpty())
        m.longAvi = testmedia::makeAvi(m.dir.filePath("long.avi"), 20000, 640, 480,
                                       testmedia::AviAudio::Pcm);
    return m.longAvi;
}

const QString& longMpeg4() {
    Media& m = media();
    if (m.longMpeg4.isEmpty())
        m.longMpeg4 =
            testmedia::ffmpeg(m.dir.filePath("long-mpeg4.avi"),
                              {"-f", "lavfi", "-i", "testsrc=size=640x480:rate=25", "-f", "lavfi",
                               "-i", "sine=frequency=440:sample_rate=44100", "-t", "20", "-ac", "2",
                               "-c:v", "mpeg4", "-q:v", "4", "-c:a", "pcm_s16le"});
    return m.longMpeg4;
}

// The 20 s file of a playing benchmark: 0 MJPEG, 1 MPEG-4.
const QString& playFile(int codec) {
    return codec ? longMpeg4() : longAvi();
}
const char* codecName(int codec) {
    return codec ? "mpeg4" : "mjpeg";
}

QString fileOf(int kind) {
    Media& m = media();
    return kind == 0 ? m.wav : kind == 1 ? m.avi : kind == 2 ? m.mid : m.soundAvi;
}

const char* nameOf(int kind) {
    return kind == 0 ? "wav" : kind == 1 ? "avi" : kind == 2 ? "mid" : "avi of sound alone";
}

double cpuSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The child's side of the first-open benchmark: a fresh process opens one file and prints the
// microseconds from making the device to its being ready.
int firstOpen(const char* path) {
    media::setSilentOutput(true);
    QElapsedTimer clock;
    clock.start();
    media::MediaDevice device;
    device.open(QString::fromLocal8Bit(path));
    std::printf("%lld\n", static_cast<long long>(clock.nsecsElapsed() / 1000));
    return 0;
}

void BM_OpenFirst(benchmark::State& state) {
    const QString file = fileOf(int(state.range(0)));
    state.SetLabel(nameOf(int(state.range(0))));
    for (auto _ : state) {
        QProcess child;
        child.start(selfPath, {QStringLiteral("--first-open"), file});
        child.waitForFinished(60000);
        const double us = QString::fromLatin1(child.readAllStandardOutput()).trimmed().toDouble();
        if (us <= 0) {
            state.SkipWithError("the child did not open the file");
            return;
        }
        state.SetIterationTime(us / 1e6);
    }
}
BENCHMARK(BM_OpenFirst)
    ->DenseRange(0, 2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

void BM_OpenWarm(benchmark::State& state) {
    media::setSilentOutput(true);
    const QString file = fileOf(int(state.range(0)));
    state.SetLabel(nameOf(int(state.range(0))));
    media::MediaDevice device;
    device.open(file);
    for (auto _ : state)
        device.open(file);
}
BENCHMARK(BM_OpenWarm)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->UseRealTime();

// Playing CPU: the device with the silent output, with no display (frames at the video's own
// size) and with the player window's display rectangle.
void BM_PlayCpu_Device(benchmark::State& state) {
    media::setSilentOutput(true);
    const QString file = playFile(int(state.range(0)));
    state.SetLabel(
        QStringLiteral("%1, %2")
            .arg(codecName(int(state.range(0))), state.range(1) ? "display 286x230" : "no display")
            .toStdString());
    for (auto _ : state) {
        media::MediaDevice device;
        device.open(file);
        if (state.range(1))
            device.setDisplayRect(QRect(2, 2, 286, 230));
        QEventLoop loop;
        QObject::connect(&device, &media::MediaDevice::notify, &loop, &QEventLoop::quit);
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        const double cpu = cpuSeconds(RUSAGE_SELF);
        QElapsedTimer clock;
        clock.start();
        device.play(true);
        loop.exec();
        state.counters["cpu_s"] = cpuSeconds(RUSAGE_SELF) - cpu;
        state.counters["wall_s"] = clock.elapsed() / 1000.0;
    }
}
BENCHMARK(BM_PlayCpu_Device)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// The same file played by gst-play-1.0 into fake sinks, its CPU read from the child's usage.
void BM_PlayCpu_GstPlay(benchmark::State& state) {
    const QString file = playFile(int(state.range(0)));
    state.SetLabel(codecName(int(state.range(0))));
    for (auto _ : state) {
        const double cpu = cpuSeconds(RUSAGE_CHILDREN);
        QElapsedTimer clock;
        clock.start();
        const int status =
            QProcess::execute(QStringLiteral("gst-play-1.0"),
                              {QStringLiteral("--no-interactive"), QStringLiteral("-q"),
                               QStringLiteral("--audiosink=fakesink sync=true"),
                               QStringLiteral("--videosink=fakesink sync=true"), file});
        if (status != 0) {
            state.SkipWithError("gst-play-1.0 did not run");
            return;
        }
        state.counters["cpu_s"] = cpuSeconds(RUSAGE_CHILDREN) - cpu;
        state.counters["wall_s"] = clock.elapsed() / 1000.0;
    }
}
BENCHMARK(BM_PlayCpu_GstPlay)->DenseRange(0, 1)->Iterations(1)->Unit(benchmark::kSecond);

// Each command against a device whose output has stalled (its sink blocked in render): the
// time until the command returns. A command the next one needs undone is undone untimed.
void BM_StalledCommand(benchmark::State& state) {
    static const char* const names[] = {
        "pause", "resume", "stop", "seek", "step", "back", "display rectangle", "open"};
    const int command = int(state.range(0));
    const int kind = int(state.range(1));
    state.SetLabel(QStringLiteral("%1 %2").arg(names[command], nameOf(kind)).toStdString());
    stallsink::registerElement();
    media::setOutputSinkFactory("teststallsink");
    {
        media::MediaDevice device;
        device.open(fileOf(kind));
        stallsink::stall();
        device.play(false);
        const auto stalled = [] {
            QElapsedTimer wait;
            wait.start();
            while (!stallsink::blocking() && wait.elapsed() < 20000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            return stallsink::blocking();
        };
        bool flip = false;
        for (auto _ : state) {
            flip = !flip;
            if (command == 7)
                device.play(false);
            if (!stalled()) {
                state.SkipWithError("the output did not stall");
                break;
            }
            if (command == 1)
                device.pause();
            QElapsedTimer clock;
            clock.start();
            switch (command) {
            case 0:
                device.pause();
                break;
            case 1:
                device.resume();
                break;
            case 2:
                device.stop();
                break;
            case 3:
                device.seek(flip ? 500 : 1000);
                break;
            case 4:
                device.step(1);
                break;
            case 5:
                device.step(-1);
                break;
            case 6:
                device.setDisplayRect(flip ? QRect(2, 2, 286, 230) : QRect(0, 0, 160, 120));
                break;
            default:
                device.open(fileOf(kind));
                break;
            }
            state.SetIterationTime(clock.nsecsElapsed() / 1e9);
            if (command == 0 || command == 2)
                device.play(false);
            QCoreApplication::processEvents();
        }
        stallsink::release();
    }
    media::setOutputSinkFactory(QByteArray());
}
BENCHMARK(BM_StalledCommand)
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1, 2, 3}})
    ->ArgsProduct({{4, 5, 6}, {1}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(200);
// Opening a file while the last one's output is stalled: the stalled pipeline is given up.
BENCHMARK(BM_StalledCommand)
    ->ArgsProduct({{7}, {0, 1, 2, 3}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--first-open") == 0) {
        QCoreApplication app(argc, argv);
        return firstOpen(argv[2]);
    }
    QCoreApplication app(argc, argv);
    selfPath = QCoreApplication::applicationFilePath();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
