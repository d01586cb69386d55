// Writes the fuzz targets' seed corpus into a folder: valid files of each kind the device
// opens, made by the test media makers (AVI with and without soundtracks; WAV in each coding,
// in RF64 and Wave64, with six channels and with wide containers; MIDI with tempo changes,
// formats 0 and 1, and in an RMID file).
// Usage: fuzz_make_corpus FOLDER

#include "testmedia.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!dir.mkpath(QStringLiteral(".")))
        return 1;
    const auto at = [&](const char* name) { return dir.filePath(QLatin1String(name)); };
    using namespace testmedia;
    // Small files keep each run of the target short.
    const QStringList made = {
        makeAvi(at("video.avi"), 200, 32, 24),
        makeAvi(at("video-pcm.avi"), 200, 32, 24, AviAudio::Pcm),
        writeAvi(at("video-ima.avi"), 200, 32, 24, AviAudio::MonoImaAdpcm, 10),
        writeAvi(at("video-ms.avi"), 200, 32, 24, AviAudio::MonoMsAdpcm, 10),
        makeWav(at("pcm16.wav"), 100, WavKind::Pcm16Stereo, 8000),
        makeWav(at("pcm8.wav"), 100, WavKind::Pcm8Mono, 8000),
        makeWav(at("ima.wav"), 100, WavKind::ImaAdpcmMono, 8000),
        makeWav(at("ms.wav"), 100, WavKind::MsAdpcmMono, 8000),
        makeWav(at("trailing.wav"), 100, WavKind::Pcm16Stereo, 8000, true),
        makeWav(at("rf64.wav"), 50, WavKind::Rf64Pcm16Stereo, 8000),
        makeWav(at("wave64.wav"), 50, WavKind::Wave64Pcm24Stereo, 8000),
        writeWav(at("surround.wav"), 400, {6, 8000, 16, 16, true, 0x3F}),
        writeWav(at("24in32.wav"), 400, {3, 8000, 24, 32, false, 0}),
        makeMid(at("plain.mid"), midiFile(480)),
        makeMid(at("rmid.mid"), riffMidi(midiFile(480))),
        makeMid(at("tempos.mid"), midiFile(960, {{0, 400000}, {240, 800000}, {720, 300000}})),
        makeMid(at("division96.mid"), midiFile(96, {{0, 600000}}, 96, 48)),
        makeMid(at("format0.mid"),
                midiHeader(0, 1, 96) +
                    midiChunk("MTrk", QByteArray("\x00\xFF\x51\x03\x07\xA1\x20"
                                                 "\x00\x90\x3C\x40\x60\x80\x3C\x00"
                                                 "\x00\xFF\x2F\x00",
                                                 19))),
    };
    for (const QString& file : made) {
        if (file.isEmpty())
            return 1;
    }
    std::printf("%lld seed files in %s\n", static_cast<long long>(made.size()), argv[1]);
    return 0;
}
