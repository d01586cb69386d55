// The gap between two entries of a sequence: from the completion notice of one file played
// to its end, through what the player window does on it (open the next file, time format,
// length, play with a notice), to the first position above 0 of the next file. The counter
// notice_after_end_ms adds how long after the first file's end (reckoned from its first
// moving position and its length) the notice came. Both files of
// a kind; video drawn into a display of the view panel's size. The silent real-time output
// stands in for a sound card.

#include "mediaplayer.h"
#include "testmedia.h"
#include "widgetbench.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

enum Kind { Wave, Video, Midi };

struct Files {
    QString first; // played to its end
    QString next;  // started on its notice
};

Files files(Kind kind) {
    static QTemporaryDir folder;
    auto make = [](Kind k, const QString& path, int ms) {
        switch (k) {
        case Wave:
            return testmedia::makeWav(path + ".wav", ms);
        case Video:
            return testmedia::makeAvi(path + ".avi", ms);
        case Midi:
            // 120 beats a minute at 480 ticks a beat: 960 ticks a second.
            return testmedia::makeMid(path + ".mid", testmedia::midiFile(ms * 960 / 1000));
        }
        return QString();
    };
    const QString base = folder.filePath(QString::number(kind));
    return {make(kind, base + "-first", 300), make(kind, base + "-next", 2000)};
}

void BM_SequenceGap(benchmark::State& state) {
    const Files f = files(Kind(state.range(0)));
    if (f.first.isEmpty() || f.next.isEmpty()) {
        state.SkipWithError("could not make the media files");
        return;
    }
    QWidget view;
    view.resize(290, 234);
    view.show();
    TMediaPlayer player;
    player.setDisplay(&view);
    player.setDisplayRect(QRect(2, 2, 286, 230));

    QElapsedTimer clock;
    qint64 noticeAt = -1;
    QObject::connect(&player, &TMediaPlayer::OnNotify, [&] {
        if (player.notifyValue() != media::NotifyResult::Successful || noticeAt >= 0)
            return;
        // The player window's steps for the next entry.
        noticeAt = clock.nsecsElapsed();
        player.setFileName(f.next);
        player.Open();
        player.setTimeFormat(tfMilliseconds);
        benchmark::DoNotOptimize(player.Length());
        player.setNotify(true);
        player.Play();
    });

    double lateMs = 0;
    for (auto _ : state) {
        noticeAt = -1;
        player.setFileName(f.first);
        player.Open();
        player.setNotify(true);
        player.Play();
        clock.start();
        // When the first file will have played to its end, from its first moving position.
        qint64 endsAt = -1;
        bool started = false;
        while (!started && clock.elapsed() < 10000) {
            QCoreApplication::processEvents();
            if (endsAt < 0 && noticeAt < 0) {
                const qint64 position = player.Position();
                if (position > 0)
                    endsAt = clock.nsecsElapsed() + (player.Length() - position) * 1000000;
            }
            started = noticeAt >= 0 && player.Position() > 0;
            if (!started)
                QThread::usleep(200);
        }
        if (!started) {
            state.SkipWithError("the next entry did not start");
            break;
        }
        state.SetIterationTime((clock.nsecsElapsed() - noticeAt) / 1e9);
        if (endsAt >= 0)
            lateMs += (noticeAt - endsAt) / 1e6;
        player.Stop();
    }
    // How long after the first file's end its notice came (the part of the silence between
    // two entries that lies before the notice).
    state.counters["notice_after_end_ms"] = benchmark::Counter(lateMs / state.iterations());
    player.Close();
}
BENCHMARK(BM_SequenceGap)
    ->ArgName("kind")
    ->Arg(Wave)
    ->Arg(Video)
    ->Arg(Midi)
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return runWidgetBenchmarks(argc, argv, [] {
        media::setSilentOutput(true);
        return true;
    });
}
