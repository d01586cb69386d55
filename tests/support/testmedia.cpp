/*
 * Builds test media files on disk in three ways: GStreamer pipelines that end in a filesink named
 * out or an appsink, libsndfile for wave files, and hand-assembled RIFF and Standard MIDI File
 * bytes. All file access goes through paths::toNative and raw POSIX calls, and each maker sends
 * its failures through failed, which logs and answers an empty string. writeAvi builds on the
 * lower pieces: a temporary WAV from makeWav supplies the soundtrack's fmt and data chunks, which
 * findChunk extracts and writeAvi interleaves with JPEG frames from jpegFrames. gst_init runs
 * lazily on first use.
 */
#include "testmedia.h"

#include "nativepath.h"

#include <QDebug>
#include <QProcess>
#include <QtEndian>

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <sndfile.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace testmedia {

namespace {

// Logs why and answers an empty string, so each maker can end a failing branch with return
// failed(...).
QString failed(const QString& path, const QString& why) {
    qWarning().noquote() << "testmedia: cannot make" << path << ":" << why;
    return QString();
}

// Runs a parsed pipeline whose filesink is named "out" to its end.
QString runPipeline(const QString& path, const QByteArray& description) {
    // A function-local static runs gst_init once, on the first call, before any pipeline is
    // parsed.
    static const bool initialised = (gst_init(nullptr, nullptr), true);
    Q_UNUSED(initialised);
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(description.constData(), &error);
    // gst_parse_launch can hand back a pipeline and a non-fatal error together; either is treated
    // as failure, and both are freed before returning.
    if (!pipeline || error) {
        const QString why = error ? QString::fromUtf8(error->message) : QString();
        if (error)
            g_error_free(error);
        if (pipeline)
            gst_object_unref(pipeline);
        return failed(path, why);
    }
    // The description must name its filesink "out"; its location is set here, before the pipeline
    // starts, so the parsed text never has to quote the path.
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "out");
    g_object_set(sink, "location", paths::toNative(path).constData(), nullptr);
    gst_object_unref(sink);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    // Waits up to 60 s for end of stream or an error; a timeout leaves message null and counts as
    // failure.
    GstMessage* message = gst_bus_timed_pop_filtered(
        bus, 60 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    QString result = path;
    if (!message || GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR)
        result = failed(path, QStringLiteral("pipeline error"));
    if (message)
        gst_message_unref(message);
    gst_object_unref(bus);
    // The pipeline is taken to NULL before the last unref so its elements let go of the file and
    // other resources.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return result;
}

// Whole-file reads and writes by native path: QFile cannot name files whose names are not
// valid UTF-8.
bool readAll(const QString& path, QByteArray* bytes) {
    // Appends to *bytes without clearing it first.
    const int fd = ::open(paths::toNative(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char buffer[65536];
    ssize_t got;
    // read gives 0 at end of file and -1 on error, so true is answered only after a clean end; on
    // error, what was read so far stays appended.
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0)
        bytes->append(buffer, int(got));
    ::close(fd);
    return got == 0;
}

bool writeAll(const QString& path, const QByteArray& bytes) {
    const int fd =
        ::open(paths::toNative(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    // A short write counts as failure, and so does a failing close.
    const bool ok = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    return ::close(fd) == 0 && ok;
}

void putBig(QByteArray& out, quint32 value, int bytes) {
    // Most significant byte first: value 0x012345 with bytes 3 gives 01 23 45.
    for (int i = bytes - 1; i >= 0; --i)
        out += char((value >> (8 * i)) & 0xFF);
}

void putLittle(QByteArray& out, quint32 value, int bytes) {
    out += littleEndian(value, bytes);
}

} // namespace

QByteArray littleEndian(quint64 value, int bytes) {
    QByteArray out;
    // Least significant byte first: 0x1234 with bytes 2 gives 34 12.
    for (int i = 0; i < bytes; ++i)
        out += char((value >> (8 * i)) & 0xFF);
    return out;
}

QByteArray riffChunk(const QByteArray& id, const QByteArray& data) {
    QByteArray out = id;
    // The size field counts the data alone; odd data gets one zero pad byte after it, so 11 bytes
    // of data make a 20-byte chunk.
    putLittle(out, quint32(data.size()), 4);
    out += data;
    if (data.size() % 2)
        out += '\0';
    return out;
}

namespace {

QByteArray riffList(const QByteArray& type, const QByteArray& data) {
    return riffChunk("LIST", type + data);
}

// JPEG pictures of the colour bars, one per frame.
QList<QByteArray> jpegFrames(int count, int width, int height, int fps) {
    static const bool initialised = (gst_init(nullptr, nullptr), true);
    Q_UNUSED(initialised);
    const QByteArray d = QStringLiteral("videotestsrc num-buffers=%1 ! video/x-raw,width=%2,"
                                        "height=%3,framerate=%4/1 ! jpegenc ! appsink name=out "
                                        "sync=false")
                             .arg(count)
                             .arg(width)
                             .arg(height)
                             .arg(fps)
                             .toUtf8();
    QList<QByteArray> frames;
    GstElement* pipeline = gst_parse_launch(d.constData(), nullptr);
    if (!pipeline)
        return frames;
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "out");
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    // Pulls until no sample comes within 10 s, which is how end of stream shows here; each buffer
    // is copied out while mapped, so the frames outlive the pipeline. The caller checks the count.
    while (GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(sink), 10 * GST_SECOND)) {
        GstMapInfo map;
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        gst_buffer_map(buffer, &map, GST_MAP_READ);
        frames << QByteArray(reinterpret_cast<const char*>(map.data), int(map.size));
        gst_buffer_unmap(buffer, &map);
        gst_sample_unref(sample);
    }
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(sink);
    gst_object_unref(pipeline);
    return frames;
}

// A RIFF file's chunk of the given id (top level, after the form type).
QByteArray findChunk(const QByteArray& riff, const QByteArray& id) {
    // Starts after the 12-byte RIFF header (id, size, form type) and steps over each chunk's
    // 8-byte header, data and pad: a chunk of size 11 moves at on by 20. Answers empty when the id
    // is absent.
    for (int at = 12; at + 8 <= riff.size();) {
        const quint32 size = qFromLittleEndian<quint32>(riff.constData() + at + 4);
        if (riff.mid(at, 4) == id)
            return riff.mid(at + 8, int(size));
        at += 8 + int(size + (size & 1));
    }
    return QByteArray();
}

} // namespace

QString makeAvi(const QString& path, int ms, int width, int height, AviAudio audio, int fps) {
    // For example 1000 ms at 25 fps gives 25 frames; anything shorter than one frame still gives
    // 1.
    const int frames = std::max(1, ms * fps / 1000);
    // ADPCM soundtracks go to the hand-written writer, so only None, Pcm and TwoPcm reach the
    // pipeline below.
    if (audio == AviAudio::MonoImaAdpcm || audio == AviAudio::MonoMsAdpcm)
        return writeAvi(path, ms, width, height, audio, fps);
    QByteArray d = QStringLiteral("videotestsrc num-buffers=%1 ! video/x-raw,width=%2,height=%3,"
                                  "framerate=%4/1 ! jpegenc ! avimux name=mux ! filesink name=out")
                       .arg(frames)
                       .arg(width)
                       .arg(height)
                       .arg(fps)
                       .toUtf8();
    const int tracks = audio == AviAudio::TwoPcm ? 2 : audio == AviAudio::Pcm ? 1 : 0;
    for (int track = 0; track < tracks; ++track) {
        // The sound lasts as long as the whole frames, not ms: 25 frames at 25 fps is 1000 ms, or
        // 22050 samples, rounded up to 22 buffers of 1024. Each track is its own audiotestsrc
        // branch linked into the muxer named mux.
        const int samples = int(qint64(frames) * 1000 / fps * 22050 / 1000);
        d += QStringLiteral(" audiotestsrc samplesperbuffer=1024 num-buffers=%1 volume=0.5 ! "
                            "audio/x-raw,rate=22050,channels=1,format=S16LE ! mux.")
                 .arg((samples + 1023) / 1024)
                 .toUtf8();
    }
    return runPipeline(path, d);
}

QString writeAvi(const QString& path, int ms, int width, int height, AviAudio audio, int fps) {
    const int count = std::max(1, ms * fps / 1000);
    const QList<QByteArray> frames = jpegFrames(count, width, height, fps);
    // Fewer JPEG frames than asked, including none when the pipeline could not be parsed, is a
    // failure.
    if (frames.size() != count)
        return failed(path, QStringLiteral("no frames"));

    // The soundtrack: a WAV made by libsndfile gives the format block and the ADPCM blocks.
    QByteArray format, sound;
    if (audio != AviAudio::None) {
        // Pcm and TwoPcm both become a single unsigned 8-bit mono track here.
        const WavKind kind = audio == AviAudio::MonoImaAdpcm  ? WavKind::ImaAdpcmMono
                             : audio == AviAudio::MonoMsAdpcm ? WavKind::MsAdpcmMono
                                                              : WavKind::Pcm8Mono;
        // The temporary WAV sits beside path and is removed once its bytes are read; its length
        // matches the whole frames, so 25 frames at 25 fps give 1000 ms.
        const QString wav = path + QStringLiteral(".sound.wav");
        QByteArray riff;
        if (makeWav(wav, count * 1000 / fps, kind, 22050).isEmpty() || !readAll(wav, &riff))
            return failed(path, QStringLiteral("no soundtrack"));
        ::unlink(paths::toNative(wav).constData());
        format = findChunk(riff, "fmt ");
        sound = findChunk(riff, "data");
    }
    // In the fmt chunk the byte rate sits at offset 8 and the block size at offset 12. Without
    // sound both default to 1, so the division below is defined and blocks is 0; a partial block
    // at the end of the data is dropped.
    const int blockAlign =
        format.isEmpty() ? 1 : qFromLittleEndian<quint16>(format.constData() + 12);
    const quint32 bytesPerSecond =
        format.isEmpty() ? 1 : qFromLittleEndian<quint32>(format.constData() + 8);
    const int blocks = sound.size() / blockAlign;
    const int streams = format.isEmpty() ? 1 : 2;

    QByteArray avih;
    // The main header: microseconds per frame (40000 at 25 fps), the 0x10 flag, the frame count,
    // the stream count, width and height; the other fields and 16 reserved bytes stay zero.
    putLittle(avih, 1000000 / fps, 4);
    putLittle(avih, 0, 4);
    putLittle(avih, 0, 4);
    putLittle(avih, 0x10, 4); // has an index
    putLittle(avih, quint32(count), 4);
    putLittle(avih, 0, 4);
    putLittle(avih, quint32(streams), 4);
    putLittle(avih, 0, 4);
    putLittle(avih, quint32(width), 4);
    putLittle(avih, quint32(height), 4);
    avih += QByteArray(16, '\0');

    // A stream's rate over its scale is its units per second: fps frames for video, and for sound
    // the byte rate over the block size, so sound's length and sample size are counted in blocks.
    // The last field gives the frame rectangle (0, 0, w, h) as four 16-bit values.
    const auto streamHeader = [](const char* type, const char* handler, quint32 scale, quint32 rate,
                                 quint32 length, quint32 sampleSize, int w, int h) {
        QByteArray strh = QByteArray(type, 4) + QByteArray(handler, 4);
        putLittle(strh, 0, 4); // flags
        putLittle(strh, 0, 4); // priority and language
        putLittle(strh, 0, 4); // initial frames
        putLittle(strh, scale, 4);
        putLittle(strh, rate, 4);
        putLittle(strh, 0, 4); // start
        putLittle(strh, length, 4);
        putLittle(strh, 0, 4); // suggested buffer size
        putLittle(strh, 0xFFFFFFFF, 4);
        putLittle(strh, sampleSize, 4);
        putLittle(strh, 0, 4);
        putLittle(strh, quint32(w) | (quint32(h) << 16), 4);
        return riffChunk("strh", strh);
    };
    QByteArray bitmap;
    // A 40-byte bitmap header with one plane, 24 bits, MJPG compression and an image size of width
    // × height × 3 (230400 at 320×240).
    putLittle(bitmap, 40, 4);
    putLittle(bitmap, quint32(width), 4);
    putLittle(bitmap, quint32(height), 4);
    putLittle(bitmap, 1, 2);
    putLittle(bitmap, 24, 2);
    bitmap += "MJPG";
    putLittle(bitmap, quint32(width * height * 3), 4);
    bitmap += QByteArray(16, '\0');

    // Video is stream 0 and sound stream 1, the numbers that lead the chunk ids 00dc and 01wb
    // below.
    QByteArray hdrl =
        riffChunk("avih", avih) + riffList("strl", streamHeader("vids", "MJPG", 1, quint32(fps),
                                                                quint32(count), 0, width, height) +
                                                       riffChunk("strf", bitmap));
    if (streams == 2)
        hdrl +=
            riffList("strl", streamHeader("auds", "\0\0\0\0", quint32(blockAlign), bytesPerSecond,
                                          quint32(blocks), quint32(blockAlign), 0, 0) +
                                 riffChunk("strf", format));

    // Frames and sound interleaved, each sound chunk the blocks that go with one frame.
    QByteArray movi = "movi";
    QByteArray index;
    int blocksDone = 0;
    // Each index entry is 16 bytes: the id, flags 0x10, the chunk's offset from the start of the
    // list's "movi" type, and its data size. The offset is taken before the chunk is appended.
    const auto add = [&](const char* id, const QByteArray& data) {
        index += id;
        putLittle(index, 0x10, 4);
        putLittle(index, quint32(movi.size()), 4);
        putLittle(index, quint32(data.size()), 4);
        movi += riffChunk(id, data);
    };
    for (int i = 0; i < count; ++i) {
        add("00dc", frames[i]);
        // Sound is handed out by running total so rounding never drifts: 100 blocks over 3 frames
        // give totals of 33, 66 and 100, so chunks of 33, 33 and 34 blocks, and the last frame
        // always reaches blocks. qint64 keeps the product from overflowing.
        const int upTo = int(qint64(blocks) * (i + 1) / count);
        if (upTo > blocksDone) {
            add("01wb", sound.mid(blocksDone * blockAlign, (upTo - blocksDone) * blockAlign));
            blocksDone = upTo;
        }
    }
    // movi already starts with its list type, so it is wrapped with riffChunk("LIST", ...) rather
    // than riffList.
    const QByteArray body =
        "AVI " + riffList("hdrl", hdrl) + riffChunk("LIST", movi) + riffChunk("idx1", index);
    if (!writeAll(path, riffChunk("RIFF", body)))
        return failed(path, QString::fromLocal8Bit(strerror(errno)));
    return path;
}

QString makeWav(const QString& path, int ms, WavKind kind, int rate, bool trailing) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = kind == WavKind::Pcm16Stereo || kind == WavKind::Rf64Pcm16Stereo ||
                            kind == WavKind::Wave64Pcm24Stereo
                        ? 2
                        : 1;
    switch (kind) {
    case WavKind::Pcm16Stereo:
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        break;
    case WavKind::Pcm8Mono:
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_U8;
        break;
    case WavKind::ImaAdpcmMono:
        info.format = SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM;
        break;
    case WavKind::MsAdpcmMono:
        info.format = SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM;
        break;
    case WavKind::Rf64Pcm16Stereo:
        info.format = SF_FORMAT_RF64 | SF_FORMAT_PCM_16;
        break;
    case WavKind::Wave64Pcm24Stereo:
        info.format = SF_FORMAT_W64 | SF_FORMAT_PCM_24;
        break;
    }
    // sf_strerror(nullptr) reports the error of the last failed open.
    SNDFILE* file = sf_open(paths::toNative(path).constData(), SFM_WRITE, &info);
    if (!file)
        return failed(path, QString::fromUtf8(sf_strerror(nullptr)));
    // 1000 ms at 22050 Hz gives 22050 frames; every channel gets the same sample, written
    // interleaved.
    const qint64 frames = qint64(ms) * rate / 1000;
    std::vector<float> samples(size_t(frames * info.channels));
    for (qint64 i = 0; i < frames; ++i)
        for (int c = 0; c < info.channels; ++c)
            samples[size_t(i * info.channels + c)] =
                float(0.5 * std::sin(2 * M_PI * 440 * i / rate));
    sf_writef_float(file, samples.data(), frames);
    sf_close(file);
    if (!trailing)
        return path;

    QByteArray bytes;
    if (!readAll(path, &bytes))
        return failed(path, QString::fromLocal8Bit(strerror(errno)));
    // The INFO list holds one ICMT chunk whose 11-byte text makes its length odd, so a pad byte
    // follows; the list's declared size is its 24 bytes less that pad, 23.
    QByteArray list = "INFOICMT";
    QByteArray comment = "odd comment"; // 11 bytes: the chunk ends with a pad byte
    list += char(comment.size()) + QByteArray(3, '\0') + comment + '\0';
    QByteArray chunk = "LIST";
    const quint32 listSize = quint32(list.size() - 1);
    chunk += QByteArray(reinterpret_cast<const char*>(&listSize), 4) + list;
    bytes += chunk;
    // After the chunk is appended, the RIFF size at offset 4 is rewritten as the file's new length
    // less the 8-byte RIFF header.
    const quint32 riffSize = quint32(bytes.size() - 8);
    bytes.replace(4, 4, QByteArray(reinterpret_cast<const char*>(&riffSize), 4));
    if (!writeAll(path, bytes))
        return failed(path, QString::fromLocal8Bit(strerror(errno)));
    return path;
}

QString writeWav(const QString& path, qint64 frames, const WavFormat& format) {
    // For example, 24-bit samples in 32-bit containers over 6 channels give 4 bytes a sample, a
    // 24-byte block, and 1058400 bytes a second at 44100 Hz.
    const int bytes = format.containerBits / 8;
    const int blockAlign = bytes * format.channels;
    QByteArray fmt;
    // Format tag 1 is plain PCM and 0xFFFE is extensible. A plain file states the sample's width;
    // an extensible one states the container's width and adds 22 extra bytes.
    putLittle(fmt, format.extensible ? 0xFFFE : 1, 2);
    putLittle(fmt, quint32(format.channels), 2);
    putLittle(fmt, quint32(format.rate), 4);
    putLittle(fmt, quint32(format.rate * blockAlign), 4);
    putLittle(fmt, quint32(blockAlign), 2);
    putLittle(fmt, quint32(format.extensible ? format.containerBits : format.bits), 2);
    if (format.extensible) {
        putLittle(fmt, 22, 2);
        putLittle(fmt, quint32(format.bits), 2);
        putLittle(fmt, format.speakers, 4);
        // KSDATAFORMAT_SUBTYPE_PCM
        fmt += QByteArray("\x01\x00\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 16);
    }
    QByteArray data;
    data.reserve(int(frames * blockAlign));
    for (qint64 i = 0; i < frames; ++i) {
        const double value = 0.5 * std::sin(2 * M_PI * 440 * double(i) / format.rate);
        // The valid bits are the high ones of the container; 8-bit containers are unsigned.
        const qint64 tone = qint64(std::lround(value * ((1 << (format.bits - 1)) - 1))) *
                            (qint64(1) << (format.containerBits - format.bits));
        for (int c = 0; c < format.channels; ++c) {
            // Channel c sounds when bit c of sounding is set; channels from 32 on are always
            // silent.
            const qint64 sample = c < 32 && (format.sounding >> c & 1) ? tone : 0;
            // 8-bit containers add 128 so silence sits mid-range; wider ones keep negative values,
            // whose low bytes putLittle writes as two's complement.
            putLittle(data, quint32(bytes == 1 ? sample + 128 : sample), bytes);
        }
    }
    const QByteArray riff =
        riffChunk("RIFF", "WAVE" + riffChunk("fmt ", fmt) + riffChunk("data", data));
    if (!writeAll(path, riff))
        return failed(path, QString::fromLocal8Bit(strerror(errno)));
    return path;
}

QByteArray midiVariable(quint32 value) {
    // Seven bits a byte, most significant group first, with 0x80 set on every byte but the last:
    // 200 gives 81 48, and 0 gives a single 00.
    QByteArray out(1, char(value & 0x7F));
    while (value >>= 7)
        out.prepend(char(0x80 | (value & 0x7F)));
    return out;
}

QByteArray midiChunk(const QByteArray& id, const QByteArray& data) {
    QByteArray out = id;
    // Unlike riffChunk, the length is big-endian and odd data gets no pad.
    putBig(out, quint32(data.size()), 4);
    return out + data;
}

QByteArray midiHeader(int format, int tracks, int division) {
    QByteArray data;
    putBig(data, quint32(format), 2);
    putBig(data, quint32(tracks), 2);
    putBig(data, quint32(division), 2);
    return midiChunk("MThd", data);
}

QByteArray midiFile(qint64 endTick, const QList<Tempo>& tempos, int division, qint64 notesUntil) {
    const qint64 lastNote = notesUntil >= 0 ? std::min(notesUntil, endTick) : endTick;
    QByteArray tempoTrack;
    qint64 at = 0;
    // Each tempo's delta is counted from the previous one, so tempos must come in rising tick
    // order; the tempo value follows as three big-endian bytes.
    for (const Tempo& t : tempos) {
        tempoTrack += midiVariable(quint32(t.tick - at)) + "\xFF\x51\x03";
        putBig(tempoTrack, t.usPerQuarter, 3);
        at = t.tick;
    }
    tempoTrack += midiVariable(quint32(endTick - at)) + QByteArray("\xFF\x2F\x00", 3);

    QByteArray notes = midiVariable(0) + QByteArray("\xC0\x00", 2); // piano
    at = 0;
    // A note starts on each beat and stops half a beat later, but only when the whole beat fits
    // before lastNote: with division 480 and lastNote 960, notes start at 0 and 480 only. at holds
    // the time of the last event, so each delta is relative to it.
    for (qint64 beat = 0; beat + division <= lastNote; beat += division) {
        notes += midiVariable(quint32(beat - at)) + QByteArray("\x90\x3C\x64", 3);
        notes += midiVariable(quint32(division / 2)) + QByteArray("\x80\x3C\x40", 3);
        at = beat + division / 2;
    }
    // Both tracks close with an end event placed at endTick.
    notes += midiVariable(quint32(endTick - at)) + QByteArray("\xFF\x2F\x00", 3);
    return midiHeader(1, 2, division) + midiChunk("MTrk", tempoTrack) + midiChunk("MTrk", notes);
}

QByteArray riffMidi(const QByteArray& smf) {
    // The SMF goes in a data chunk, padded if odd, and an INFO list naming it follows.
    return riffChunk("RIFF", "RMID" + riffChunk("data", smf) +
                                 riffList("INFO", riffChunk("INAM", QByteArray("Tune\0", 5))));
}

QString writeFile(const QString& path, const QByteArray& bytes) {
    if (!writeAll(path, bytes))
        return failed(path, QString::fromLocal8Bit(strerror(errno)));
    return path;
}

QString makeMid(const QString& path, const QByteArray& smf) {
    return writeFile(path, smf);
}

QList<AwkwardName> awkwardNames() {
    return {
        {"spaces", "my clip  two"},
        {"hash", "take#1"},
        {"percent", "100%20done%"},
        {"question and ampersand", "what?a&b=c"},
        {"quotes", "it's \"here\""},
        {"leading dash", "-rf"},
        {"non-ascii", "K\xc3\xb8\xc3\xa5ne \xe6\x97\xa5\xe6\x9c\xac"},
        {"not utf-8", "caf\xe9 \xff\xfe"},
        {"colon and semicolon", "a:b;c"},
    };
}

QString ffmpeg(const QString& path, const QList<QString>& args) {
    QProcess p;
    // -y lets ffmpeg overwrite an existing file; the caller's args come before the output path,
    // which goes last.
    p.start("ffmpeg",
            QStringList{"-hide_banner", "-loglevel", "error", "-y"} + args + QStringList{path});
    // A failed start, a run past 60 s, a crash or a nonzero exit all answer empty after logging
    // ffmpeg's error output.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning("ffmpeg did not make %s: %s", qPrintable(path),
                 p.readAllStandardError().constData());
        return QString();
    }
    return path;
}

} // namespace testmedia
