// Resident memory of the player window over many open/play/stop cycles: each cycle clicks
// the next file of a folder (a video, a MIDI sequence and a wave in turn) as the file list
// does, presses Play on the button bar, lets it play until its position passes 100 ms and
// presses Stop (with the pause mode, Pause first, then Play again to resume, Pause, Stop). The
// marquee runs all the while, except behind a video. Prints VmRSS at the start, after a
// warm-up of 10 cycles, every 50 cycles (every 100 beyond 500 cycles) and at the end.
// Usage: telvo-memory-cycles [cycles, default 200] [kinds, default avi,mid,wav: the files
// played in turn] [pause]
// The soak run: telvo-memory-cycles 1000 avi,mid,wav pause

#include "mainform.h"
#include "mediaplayer.h"
#include "procstatus.h"
#include "testmedia.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cstdio>
#include <cstdlib>

namespace {

double residentMb() {
    const long kb = procStatusKb("self", "VmRSS");
    return kb < 0 ? -1 : kb / 1024.0;
}

// Runs the event loop until done() or timeoutMs; false on timeout.
template <typename Done> bool pumpUntil(Done done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents();
        QThread::msleep(2);
    }
    return true;
}

void press(TMediaPlayer* bar, TMPBtnType button) {
    QTest::mouseClick(bar, Qt::LeftButton, {}, mpButtonRect(button, bar->size()).center());
}

} // namespace

int main(int argc, char** argv) {
    const int cycles = argc > 1 ? std::atoi(argv[1]) : 200;
    const QStringList kinds = QString(argc > 2 ? argv[2] : "avi,mid,wav").split(',');
    const bool pauses = argc > 3 && QByteArray(argv[3]) == "pause";
    const int every = cycles > 500 ? 100 : 50;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    media::setSilentOutput(true);

    QTemporaryDir folder;
    if (testmedia::makeAvi(folder.filePath("clip.avi"), 2000).isEmpty() ||
        testmedia::makeMid(folder.filePath("song.mid"), testmedia::midiFile(2 * 960)).isEmpty() ||
        testmedia::makeWav(folder.filePath("tone.wav"), 2000).isEmpty()) {
        std::fprintf(stderr, "could not make the media files\n");
        return 1;
    }

    TForm1 form;
    form.show();
    form.FileBox->setDirectory(folder.path());
    if (form.FileBox->count() != 3) {
        std::fprintf(stderr, "the file list does not show the three files\n");
        return 1;
    }
    pumpUntil([] { return false; }, 200);
    const double start = residentMb();
    double warm = start;
    std::printf("cycles: %d over %s%s\nstart: VmRSS %.1f MB\n", cycles, qPrintable(kinds.join(',')),
                pauses ? " with pauses" : "", start);
    std::fflush(stdout);

    for (int i = 0; i < cycles; ++i) {
        const QString kind = kinds.at(i % kinds.size());
        const int row = kind == "avi" ? 0 : kind == "mid" ? 1 : 2;
        for (int r = 0; r < 3; ++r)
            form.FileBox->setSelected(r, r == row);
        form.FileBox->setItemIndex(row);
        form.FileBoxClick(form.FileBox);
        press(form.Player, btPlay);
        if (!pumpUntil([&] { return form.Player->Position() > 100; }, 10000)) {
            std::fprintf(stderr, "cycle %d: %s did not play\n", i,
                         qPrintable(form.FileBox->Item(row)));
            return 1;
        }
        if (pauses) {
            press(form.Player, btPause);
            press(form.Player, btPlay);
            const qint64 resumed = form.Player->Position();
            if (!pumpUntil([&] { return form.Player->Position() > resumed + 50; }, 10000)) {
                std::fprintf(stderr, "cycle %d: %s did not resume\n", i,
                             qPrintable(form.FileBox->Item(row)));
                return 1;
            }
            press(form.Player, btPause);
        }
        press(form.Player, btStop);
        pumpUntil([] { return false; }, 10);
        if (i + 1 == 10)
            warm = residentMb();
        if (i + 1 == 10 || (i + 1) % every == 0) {
            std::printf("after %d cycles: VmRSS %.1f MB\n", i + 1, residentMb());
            std::fflush(stdout);
        }
    }
    // Let the timer's tick reset the display and deferred deletions run.
    pumpUntil([] { return false; }, 600);
    const double end = residentMb();
    std::printf("end: VmRSS %.1f MB\ngrowth: %.1f MB since the start, %.1f MB since cycle 10\n",
                end, end - start, end - warm);
    std::printf("marquee active at the end: %s\n", form.Marque->Active() ? "yes" : "no");
    return 0;
}
