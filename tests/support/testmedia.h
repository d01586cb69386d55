#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Real media files for tests, made on the spot: video with GStreamer (videotestsrc, jpegenc,
// avimux), wave audio with libsndfile, MIDI with a small Standard MIDI File writer. Paths go
// to the system as native bytes (paths::toNative), so awkward names work. Every maker answers
// the path it wrote, or an empty string (after a warning saying why) when it failed.
namespace testmedia {

// Soundtrack of a made AVI: a 440 Hz tone; TwoPcm adds a second track after it.
enum class AviAudio { None, Pcm, TwoPcm, MonoImaAdpcm, MonoMsAdpcm };

// An MJPEG AVI of videotestsrc's SMPTE colour bars (white first, blue last; decoded to about
// (235, 235, 235) and (16, 16, 235) in RGB), ms long at fps frames a second, made by avimux
// (ADPCM soundtracks by writeAvi below).
QString makeAvi(const QString& path, int ms, int width = 320, int height = 240,
                AviAudio audio = AviAudio::None, int fps = 25);

// The same written by our own RIFF writer, for soundtracks avimux cannot carry (ADPCM).
QString writeAvi(const QString& path, int ms, int width, int height, AviAudio audio, int fps);

enum class WavKind {
    Pcm16Stereo,
    Pcm8Mono,     // unsigned 8-bit
    ImaAdpcmMono, // IMA ADPCM, as sound recorders write it
    MsAdpcmMono,
    Rf64Pcm16Stereo,   // RF64, as broadcast recorders write long recordings
    Wave64Pcm24Stereo, // Sony Wave64
};

// A 440 Hz tone at half scale, ms long. trailing adds an odd-length LIST chunk and its pad
// byte after the data chunk, as editors write them.
QString makeWav(const QString& path, int ms, WavKind kind = WavKind::Pcm16Stereo, int rate = 22050,
                bool trailing = false);

// The layout of a wave file written byte by byte, for what libsndfile does not write: more
// channels with or without a WAVE_FORMAT_EXTENSIBLE speaker mask, odd sample widths in wider
// containers. A plain file states the sample's own width in wBitsPerSample (as recorders
// writing 24 bits in 32-bit containers do); an extensible one states the container's there
// and the sample's in wValidBitsPerSample.
struct WavFormat {
    int channels = 2;
    int rate = 44100;
    int bits = 16;          // the sample's own width: 5, 12, 20, 24...
    int containerBits = 16; // what each sample takes in the file: 8, 16, 24 or 32
    bool extensible = false;
    quint32 speakers = 0; // channel mask of an extensible file (0x3F is 5.1)
    // The channels that carry the tone, one bit a channel from the first; the rest are
    // silent (0x30 in 5.1: only the rear speakers sound).
    quint32 sounding = 0xFFFFFFFF;
};
// A 440 Hz tone at half scale in the sounding channels, frames samples a channel long.
QString writeWav(const QString& path, qint64 frames, const WavFormat& format);

// --- MIDI -----------------------------------------------------------------------------------

struct Tempo {
    qint64 tick;
    quint32 usPerQuarter; // 500000 is 120 beats a minute
};

// A variable-length quantity as MIDI files write delta times and lengths.
QByteArray midiVariable(quint32 value);
// A chunk: four-letter id, big-endian length, data.
QByteArray midiChunk(const QByteArray& id, const QByteArray& data);
// The MThd chunk.
QByteArray midiHeader(int format, int tracks, int division);

// A format-1 file: a tempo track with tempos (the first at tick 0 if given) and a track of
// notes on the beat, both ending at endTick. With no tempos the file plays at 120 beats a
// minute: endTick = 2 * division lasts 1 s. With notesUntil >= 0 the notes stop there and the
// rest is silence.
QByteArray midiFile(qint64 endTick, const QList<Tempo>& tempos = {}, int division = 480,
                    qint64 notesUntil = -1);

// value as bytes little-endian, least significant first.
QByteArray littleEndian(quint64 value, int bytes);

// A RIFF chunk: four-letter id, little-endian length, data and its pad byte.
QByteArray riffChunk(const QByteArray& id, const QByteArray& data);

// A RIFF RMID file (what .rmi files are) holding smf in its data chunk, with an INFO list
// after it as editors write.
QByteArray riffMidi(const QByteArray& smf);

// What GStreamer cannot write (VP9 in AVI, an AVI of sound alone): FFmpeg's output of args
// (its own lavfi test sources and codecs) written to path.
QString ffmpeg(const QString& path, const QList<QString>& args);

// --- files ----------------------------------------------------------------------------------

// File names (native bytes, no extension) that break naive URI pasting, shell use or 8-bit
// assumptions, each with a tag for a test table.
struct AwkwardName {
    const char* tag;
    QByteArray name;
};
QList<AwkwardName> awkwardNames();

// Writes bytes to path; answers path, or empty on failure.
QString writeFile(const QString& path, const QByteArray& bytes);
QString makeMid(const QString& path, const QByteArray& smf);

} // namespace testmedia
