// libFuzzer target: each input is written to a file and opened by the media device as the
// player opens a clicked file: type sniffing, the AVI, WAV or MIDI open with the MIDI tempo
// reader and the WAV header checks, the length query, a seek into the middle and a short
// play on the silent output, then close. A damaged input must end in a MediaError, never in
// a crash, a sanitizer report or a hang.
//
// TELVO_FUZZ_PLAY_MS (default 40) sets how long each opened input plays; 0 skips the play.

#include "mediadevice.h"
#include "mediafile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

QCoreApplication* app = nullptr;
QTemporaryDir* folder = nullptr;
media::MediaDevice* device = nullptr;
int playMs = 40;

void pumpFor(int ms) {
    QElapsedTimer clock;
    clock.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    } while (clock.elapsed() < ms);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    app = new QCoreApplication(*argc, *argv);
    folder = new QTemporaryDir;
    media::setSilentOutput(true);
    if (const char* play = std::getenv("TELVO_FUZZ_PLAY_MS"))
        playMs = std::atoi(play);
    // One device for the whole run, as the player keeps one: each open reuses its pipelines.
    device = new media::MediaDevice;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path = folder->filePath(QStringLiteral("input"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    try {
        device->open(path);
        device->setTimeFormatMilliseconds();
        const qint64 length = device->length();
        // A file of a few samples is 0 ms long; longer than the longest is refused at open.
        if (length < 0 || length > media::kLongestPlayMs)
            std::abort();
        device->seek(length / 2);
        if (device->position() > length)
            std::abort();
        if (playMs > 0) {
            device->play(true);
            pumpFor(playMs);
            device->position();
            device->stop();
        }
        device->close();
    } catch (const media::MediaError&) {
        // The expected end of a damaged file; the device must be closed.
        if (device->isOpen())
            std::abort();
    }
    QCoreApplication::processEvents();
    return 0;
}
