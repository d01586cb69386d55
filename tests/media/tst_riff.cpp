/*
 * Tests the media library's RIFF reading on byte arrays and generated files, with nothing played.
 * sniffType maps a file's first bytes to a device type, riff::findChunk walks chunks and reports a
 * chunk's data offset and size, and readWavHeader reports the speaker mask, a container width
 * correction and where a streamed data size sits. Each data-driven slot pairs a _data table with a
 * checker; Q_DECLARE_METATYPE lets DeviceType and WavFormat be columns.
 */
#include "mediadevice.h"
#include "mediafile.h"
#include "riff.h"
#include "testmedia.h"
#include "wavsource.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using media::DeviceType;
using testmedia::riffChunk;
using testmedia::WavFormat;

Q_DECLARE_METATYPE(media::DeviceType)
Q_DECLARE_METATYPE(testmedia::WavFormat)

namespace {

// Reads a whole file, or gives an empty array when it cannot be opened.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The device's own reading of RIFF-style files: which device a file's first bytes name, the
// chunk walk over RIFF, RF64 and Wave64, and what it takes from a wave file's header.
class TestRiff : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    void sniff_data() {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<DeviceType>("type");
        // The Wave64 head is built from parts so the cut and other-form rows differ from the good
        // one in one place only. The 8-byte size holds arbitrary bytes and sniffing still accepts
        // it.
        const QByteArray w64Riff("riff\x2E\x91\xCF\x11\xA5\xD6\x28\xDB\x04\xC1\x00\x00", 16);
        const QByteArray w64Tail("\xF3\xAC\xD3\x11\x8C\xD1\x00\xC0\x4F\x8E\xDB\x8A", 12);
        const QByteArray size8(8, '\x40');
        QTest::newRow("riff wave")
            << QByteArray("RIFF\x24\x00\x00\x00WAVEfmt ", 16) << DeviceType::WaveAudio;
        QTest::newRow("riff avi") << QByteArray("RIFF\x24\x00\x00\x00"
                                                "AVI LIST",
                                                16)
                                  << DeviceType::DigitalVideo;
        QTest::newRow("rf64 wave")
            << QByteArray("RF64\xFF\xFF\xFF\xFFWAVEds64", 16) << DeviceType::WaveAudio;
        QTest::newRow("bw64 wave")
            << QByteArray("BW64\xFF\xFF\xFF\xFFWAVEds64", 16) << DeviceType::WaveAudio;
        QTest::newRow("wave64") << w64Riff + size8 + "wave" + w64Tail << DeviceType::WaveAudio;
        // Eleven of the twelve tail bytes: without the whole header there is no type.
        QTest::newRow("wave64 cut")
            << w64Riff + size8 + "wave" + w64Tail.left(11) << DeviceType::None;
        QTest::newRow("wave64, other form")
            << w64Riff + size8 + "avi " + w64Tail << DeviceType::None;
        QTest::newRow("rmid") << QByteArray("RIFF\x24\x00\x00\x00RMIDdata", 16)
                              << DeviceType::Sequencer;
        QTest::newRow("smf") << QByteArray("MThd\x00\x00\x00\x06", 8) << DeviceType::Sequencer;
        // RF64 names a device only with a WAVE form.
        QTest::newRow("rf64 avi") << QByteArray("RF64\xFF\xFF\xFF\xFF"
                                                "AVI ",
                                                12)
                                  << DeviceType::None;
        QTest::newRow("riff other")
            << QByteArray("RIFF\x24\x00\x00\x00WEBPVP8 ", 16) << DeviceType::None;
        // Eleven bytes stop inside the form name, so no type.
        QTest::newRow("riff cut") << QByteArray("RIFF\x24\x00\x00\x00WAV", 11) << DeviceType::None;
    }
    void sniff() {
        QFETCH(QByteArray, head);
        QFETCH(DeviceType, type);
        QCOMPARE(media::sniffType(head), type);
    }

    // The chunk walk steps over pad bytes (RIFF) and 8-byte alignment (Wave64) and stops at
    // the end of the bytes given.
    void findChunk() {
        const QByteArray riff =
            riffChunk("RIFF", "WAVE" + riffChunk("LIST", "odd") +
                                  riffChunk("fmt ", QByteArray(16, 'f')) + riffChunk("data", "dd"));
        // Offsets are of the chunk's data: 12 for the RIFF header and form, 8 plus 4 for the LIST
        // chunk whose 3 bytes are padded to 4, and 8 for the fmt header, 32 in all.
        media::riff::Chunk found = media::riff::findChunk(riff, "fmt ");
        QCOMPARE(found.offset, qint64(12 + 8 + 4 + 8));
        QCOMPARE(found.size, qint64(16));
        QCOMPARE(media::riff::findChunk(riff, "data").size, qint64(2));
        // A chunk not present reports offset -1.
        QCOMPARE(media::riff::findChunk(riff, "JUNK").offset, qint64(-1));
        // A size past the end is cut to the bytes given.
        const QByteArray cut = riff.left(riff.size() - 1);
        QCOMPARE(media::riff::findChunk(cut, "data").size, qint64(1));

        QTemporaryDir folder;
        const QString w64 = testmedia::makeWav(folder.filePath("t.wav"), 10,
                                               testmedia::WavKind::Wave64Pcm24Stereo, 8000);
        const QByteArray bytes = fileBytes(w64);
        found = media::riff::findChunk(bytes, "data");
        // 10 ms at 8000 Hz is 80 frames; times 2 channels and 3 bytes each that is 480 bytes, and
        // the data ends where the file does.
        QCOMPARE(found.size, qint64(80 * 2 * 3));
        QCOMPARE(found.offset + found.size, qint64(bytes.size()));
        QCOMPARE(media::riff::findChunk(bytes, "fmt ").size, qint64(16));
    }

    // What the device takes from the 'fmt ' chunk: the speaker mask of an extensible file and
    // a wider container than wBitsPerSample says.
    void wavHeader_data() {
        QTest::addColumn<WavFormat>("format");
        QTest::addColumn<quint32>("speakers");
        QTest::addColumn<int>("containerBits"); // 0: no correction
        QTest::newRow("16-bit stereo") << WavFormat{} << 0u << 0;
        QTest::newRow("5.1 extensible") << WavFormat{6, 48000, 16, 16, true, 0x3F} << 0x3Fu << 0;
        // Without the extensible form, 24 or 20 bits in a 32-bit container give containerBits 32;
        // 12 in 16 and 20 in 24 give no correction.
        QTest::newRow("24 in 32") << WavFormat{2, 44100, 24, 32, false, 0} << 0u << 32;
        QTest::newRow("20 in 32") << WavFormat{3, 44100, 20, 32, false, 0} << 0u << 32;
        QTest::newRow("12 in 16") << WavFormat{2, 44100, 12, 16, false, 0} << 0u << 0;
        QTest::newRow("20 in 24") << WavFormat{2, 44100, 20, 24, false, 0} << 0u << 0;
        // Extensible files state the container in wBitsPerSample already.
        QTest::newRow("24 in 32, extensible")
            << WavFormat{2, 44100, 24, 32, true, 0x3} << 0x3u << 0;
    }
    void wavHeader() {
        QFETCH(WavFormat, format);
        QFETCH(quint32, speakers);
        QFETCH(int, containerBits);
        // Four frames keep the file small; only the header fields are compared.
        const QString path = testmedia::writeWav(dir.filePath("h.wav"), 4, format);
        const QByteArray bytes = fileBytes(path);
        const media::WavHeader header = media::readWavHeader(bytes, bytes.size());
        QCOMPARE(header.speakers, speakers);
        QCOMPARE(int(header.containerBits), containerBits);
        // widthAt locates the byte to correct, which still holds the narrower bits given in
        // WavFormat.
        if (containerBits) {
            // wBitsPerSample: 14 bytes into the 'fmt ' chunk's data.
            QCOMPARE(header.widthAt, media::riff::findChunk(bytes, "fmt ").offset + 14);
            QCOMPARE(int(quint8(bytes[int(header.widthAt)])), format.bits);
        } else {
            // -1 when there is nothing to correct.
            QCOMPARE(header.widthAt, qint64(-1));
        }
    }

    // Which data sizes mean "to the end of the file": those a streaming recorder leaves
    // unwritten, never a size that chunks after the data account for.
    void streamedSize_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("sizeAt"); // -1: the header's size stands
        QTest::addColumn<int>("sizeBytes");
        const auto le = testmedia::littleEndian;
        const QByteArray fmt = riffChunk("fmt ", QByteArray(16, '\1'));
        const QByteArray samples(400, '\2');
        // Builds a RIFF wave of a 24-byte fmt chunk and a data chunk header, with both size fields
        // as given and the bytes in after behind them.
        const auto wave = [&](quint32 riffSize, quint32 dataSize, const QByteArray& after) {
            return "RIFF" + le(riffSize, 4) + "WAVE" + fmt + "data" + le(dataSize, 4) + after;
        };
        // 40: the 12-byte RIFF header, the 24-byte fmt chunk and the 4-byte data id put the data
        // size field here.
        const qint64 sizeField = 12 + 24 + 4;
        // 436 = 4 (WAVE) + 24 (fmt) + 8 (data header) + 400 samples, all consistent, so the
        // header's sizes stand.
        QTest::newRow("sizes written") << wave(436, 400, samples) << qint64(-1) << 0;
        QTest::newRow("data size past the end")
            << wave(0xFFFFFFF0, 0x7FFF0000, samples) << qint64(-1) << 0;
        QTest::newRow("sizes 0") << wave(0, 0, samples) << sizeField << 4;
        // 36 covers the header up to an empty data chunk, so the 400 bytes behind it are streamed
        // data.
        QTest::newRow("header-only riff size") << wave(36, 0, samples) << sizeField << 4;
        QTest::newRow("sizes all ones") << wave(0xFFFFFFFF, 0xFFFFFFFF, samples) << sizeField << 4;
        // The RIFF size counts the 12-byte LIST after the empty data chunk, so that data is truly
        // empty.
        QTest::newRow("empty data, a list after")
            << wave(36 + 12, 0, riffChunk("LIST", "INFO")) << qint64(-1) << 0;
        // Stopping two bytes into the size field leaves no whole field to point at.
        QTest::newRow("data chunk header cut")
            << wave(0, 0, samples).left(sizeField + 2) << qint64(-1) << 0;
        // ds64 holds three 8-byte sizes and a 4-byte count, all 0, and its data size is the
        // second: 12 for the RF64 header, 8 for the ds64 header and 8 for the RIFF size put it at
        // 28, eight bytes wide.
        const QByteArray ds64 = riffChunk("ds64", le(0, 8) + le(0, 8) + le(0, 8) + le(0, 4));
        QTest::newRow("rf64, ds64 sizes 0") << "RF64" + le(0xFFFFFFFF, 4) + "WAVE" + ds64 + fmt +
                                                   "data" + le(0xFFFFFFFF, 4) + samples
                                            << qint64(12 + 8 + 8) << 8;
    }
    void streamedSize() {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, sizeAt);
        QFETCH(int, sizeBytes);
        const media::WavHeader header = media::readWavHeader(bytes, bytes.size());
        QCOMPARE(header.dataSizeAt, sizeAt);
        QCOMPARE(header.dataSizeBytes, sizeBytes);
        // A streamed size is taken as the bytes left after the data header: the 400 samples.
        if (sizeAt >= 0)
            QCOMPARE(header.dataSize, quint64(400));
    }
};

QTEST_GUILESS_MAIN(TestRiff)
#include "tst_riff.moc"
