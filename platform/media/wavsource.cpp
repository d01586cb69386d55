/*
 * Opens a wave file with libsndfile after first reading its opening bytes to work out corrections
 * that libsndfile would otherwise get wrong. readWavHeader turns those bytes into a WavHeader
 * holding the container width, speaker mask, BW64 id and streamed data size. WavSource keeps that
 * header in a FileIo, whose read callback lays the corrected bytes over every read that covers
 * their positions, so libsndfile sees a patched header while the file stays untouched. openWav
 * builds the source, opens it, and rejects formats, empty files or lengths it cannot use. The
 * source owns the descriptor and closes it in its destructor, which also runs when open or a later
 * check throws.
 */
#include "wavsource.h"

#include "devicetexts.h"
#include "mediadevice.h"
#include "mediafile.h"
#include "riff.h"

#include <QtEndian>

#include <cerrno>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

namespace media {

namespace {

constexpr int kPcm = 1;
constexpr int kExtensible = 0xFFFE;
// As many as a WAVE_FORMAT_EXTENSIBLE mask has speakers for.
constexpr int kMostChannels = 18;
// Enough for the 'fmt ' chunk after the usual chunks that precede it (bext, JUNK, LIST).
constexpr qint64 kHeadBytes = 64 * 1024;

// libsndfile reads the file through these, so that a corrected 'fmt ' field can be laid over
// the bytes on disk.
struct FileIo {
    int fd = -1;
    // The offset the next read starts from, kept here because reads go through pread and never
    // move the descriptor's own offset.
    qint64 position = 0;
    WavHeader header;

    static sf_count_t length(void* data) {
        struct stat st;
        return ::fstat(static_cast<FileIo*>(data)->fd, &st) == 0 ? st.st_size : -1;
    }
    static sf_count_t seek(sf_count_t offset, int whence, void* data) {
        auto* io = static_cast<FileIo*>(data);
        // SEEK_SET, like any other whence, counts from 0.
        const sf_count_t base = whence == SEEK_CUR   ? io->position
                                : whence == SEEK_END ? length(data)
                                                     : 0;
        // A failed fstat (base -1) or a target before the start fails with -1 and leaves position
        // unchanged.
        if (base < 0 || base + offset < 0)
            return -1;
        io->position = base + offset;
        return io->position;
    }
    static sf_count_t read(void* to, sf_count_t count, void* data) {
        auto* io = static_cast<FileIo*>(data);
        ssize_t got;
        do {
            // pread is retried when a signal interrupts it.
            got = ::pread(io->fd, to, size_t(count), io->position);
        } while (got < 0 && errno == EINTR);
        // libsndfile is told 0 bytes for both an error and the end of the file.
        if (got <= 0)
            return 0;
        // Lays bytes over the file's own at a position, where this read covers it.
        const auto lay = [&](qint64 at, const char* bytes, int size) {
            // A field at -1 (not found) lays nothing, and each byte is copied only when it falls
            // inside this read, so a field split across two reads is patched in both. Example:
            // position 30 and got 5 cover bytes 30 to 34, so a width at 34 puts its low byte in
            // to[4] and leaves its high byte for the next read.
            for (int i = 0; at >= 0 && i < size; ++i) {
                if (at + i >= io->position && at + i < io->position + got)
                    static_cast<char*>(to)[at + i - io->position] = bytes[i];
            }
        };
        // Little-endian, low byte first.
        const char width[2] = {char(io->header.containerBits), char(io->header.containerBits >> 8)};
        lay(io->header.widthAt, width, 2);
        char size[8];
        // All 8 bytes are written, but only dataSizeBytes of them are laid, so a 4-byte RIFF field
        // takes the low four, which fit because that size is capped.
        qToLittleEndian(io->header.dataSize, size);
        lay(io->header.dataSizeAt, size, io->header.dataSizeBytes);
        // Replaces the form id in the file's first four bytes.
        if (io->header.bw64)
            lay(0, "RF64", 4);
        // Advanced only after patching, because lay measures from the start of this read.
        io->position += got;
        return got;
    }
    // Read-only: a write takes nothing.
    static sf_count_t write(const void*, sf_count_t, void*) { return 0; }
    static sf_count_t tell(void* data) { return static_cast<FileIo*>(data)->position; }
};

class WavSource : public PcmSource {
public:
    explicit WavSource(int fd) { m_io.fd = fd; }
    ~WavSource() override {
        if (m_file)
            sf_close(m_file);
        ::close(m_io.fd);
    }

    // Throws MediaError.
    void open() {
        // A short or failed read leaves head holding only what came, which is nothing on error.
        QByteArray head(int(kHeadBytes), Qt::Uninitialized);
        const ssize_t got = ::pread(m_io.fd, head.data(), size_t(head.size()), 0);
        head.truncate(int(std::max<ssize_t>(got, 0)));
        // The header has to be ready before sf_open_virtual, because libsndfile's very first reads
        // already go through FileIo::read.
        m_io.header = readWavHeader(head, FileIo::length(&m_io));
        // The table holds only function pointers, shared by every source; each file's state
        // travels as the m_io user data.
        static SF_VIRTUAL_IO io{&FileIo::length, &FileIo::seek, &FileIo::read, &FileIo::write,
                                &FileIo::tell};
        m_file = sf_open_virtual(&io, SFM_READ, &m_info, &m_io);
        // sf_strerror(nullptr) gives the text of libsndfile's last failed open, which has no
        // handle.
        if (!m_file)
            throw MediaError(text::wavUnreadable(sf_strerror(nullptr)));
    }

    const SF_INFO& info() const { return m_info; }

    int rate() const override { return m_info.samplerate; }
    int channels() const override { return m_info.channels; }
    quint32 speakers() const override {
        // The mask is used only when its number of set bits equals libsndfile's channel count:
        // mask 0x3 gives 0x3 for 2 channels and 0 for 6.
        return int(qPopulationCount(m_io.header.speakers)) == m_info.channels ? m_io.header.speakers
                                                                              : 0;
    }
    qint64 frames() const override { return m_info.frames; }
    // Returns the frames actually read, fewer than count near the end.
    qint64 read(float* out, qint64 count) override { return sf_readf_float(m_file, out, count); }
    void seek(qint64 frame) override { sf_seek(m_file, frame, SEEK_SET); }

private:
    FileIo m_io;
    SNDFILE* m_file = nullptr;
    SF_INFO m_info{};
};

// Where a streaming recorder left the sizes unwritten, the data runs to the end of the file.
void findStreamedSize(const QByteArray& head, qint64 fileSize, WavHeader& header) {
    // data.offset is where the chunk's body starts, so its size field is the four bytes before it.
    const riff::Layout layout = riff::form(head).layout;
    const riff::Chunk data = riff::findChunk(head, "data");
    // Only RIFF, RF64 and BW64 forms are corrected, and only when a data chunk was found that
    // starts within the file.
    if (layout == riff::Layout::None || layout == riff::Layout::Wave64 || data.offset < 0 ||
        data.offset > fileSize)
        return;
    // Unwritten means the data size is 0 or all ones, and the RIFF size is 0, all ones or too
    // small to reach the data. Example: a RIFF size of 36 with the data body at 44 gives 36 + 8 <=
    // 44.
    const auto unwritten = [&](quint64 size, quint64 none, quint64 riffSize) {
        return (size == 0 || size == none) &&
               (riffSize == 0 || riffSize == none || riffSize + 8 <= quint64(data.offset));
    };
    // The bytes from the data body to the end of the file.
    const quint64 rest = quint64(fileSize - data.offset);
    if (layout == riff::Layout::Riff) {
        const quint32 size = qFromLittleEndian<quint32>(head.constData() + data.offset - 4);
        if (unwritten(size, 0xFFFFFFFF, qFromLittleEndian<quint32>(head.constData() + 4))) {
            header.dataSizeAt = data.offset - 4;
            header.dataSizeBytes = 4;
            // Capped to fit the 4-byte field: a 5 GiB rest becomes 0xFFFFFFFF.
            header.dataSize = std::min<quint64>(rest, 0xFFFFFFFF);
        }
        return;
    }
    // RF64 and BW64 keep their sizes in ds64: the RIFF size, then the data size.
    const riff::Chunk ds64 = riff::findChunk(head, "ds64");
    // The ds64 body must hold both 8-byte sizes.
    if (ds64.offset < 0 || ds64.size < 16)
        return;
    const char* sizes = head.constData() + ds64.offset;
    if (unwritten(qFromLittleEndian<quint64>(sizes + 8), ~quint64(0),
                  qFromLittleEndian<quint64>(sizes))) {
        // The data size is the second of the two, 8 bytes into the body.
        header.dataSizeAt = ds64.offset + 8;
        header.dataSizeBytes = 8;
        header.dataSize = rest;
    }
}

} // namespace

WavHeader readWavHeader(const QByteArray& head, qint64 fileSize) {
    WavHeader header;
    // Set from the form alone, whether or not a usable 'fmt ' chunk follows.
    header.bw64 = riff::form(head).layout == riff::Layout::Bw64;
    findStreamedSize(head, fileSize, header);
    const riff::Chunk format = riff::findChunk(head, "fmt ");
    // Without a full 'fmt ' chunk only the form and size corrections are kept.
    if (format.offset < 0 || format.size < 16)
        return header;
    const char* f = head.constData() + format.offset;
    const int tag = qFromLittleEndian<quint16>(f);
    const int channels = qFromLittleEndian<quint16>(f + 2);
    const int blockAlign = qFromLittleEndian<quint16>(f + 12);
    const int bits = qFromLittleEndian<quint16>(f + 14);
    // Only an extensible chunk of at least 40 bytes holds the mask at 20 and the sub-format at 24.
    const bool extensible = tag == kExtensible && format.size >= 40;
    if (extensible)
        header.speakers = qFromLittleEndian<quint32>(f + 20);
    // The sub-format GUID of PCM starts with the tag of PCM.
    const bool pcm = tag == kPcm || (extensible && qFromLittleEndian<quint16>(f + 24) == kPcm);
    // Non-PCM data, or a block alignment that is not a whole number of bytes per channel, gets no
    // width correction.
    if (!pcm || channels <= 0 || blockAlign % channels != 0)
        return header;
    const int container = blockAlign / channels;
    // Example: 24 bits in 4-byte containers give blockAlign 8 for 2 channels, so container 4; (24
    // + 7) / 8 = 3 < 4, so 32 is laid over wBitsPerSample. Plain 16-bit gives 2 < 2, so nothing is
    // laid.
    if (container >= 2 && container <= 4 && (bits + 7) / 8 < container) {
        header.widthAt = format.offset + 14;
        header.containerBits = quint16(container * 8);
    }
    return header;
}

std::unique_ptr<PcmSource> openWav(int fd) {
    auto source = std::make_unique<WavSource>(fd);
    source->open();
    const SF_INFO& info = source->info();
    if (info.samplerate <= 0 || info.channels <= 0 || info.channels > kMostChannels)
        throw MediaError(text::wavUnusableFormat());
    if (info.frames <= 0)
        throw MediaError(text::wavHoldsNoSound());
    // Whole seconds by integer division: 441000 frames at 44100 Hz give 10, compared with
    // kLongestPlayMs in seconds.
    if (info.frames / info.samplerate > kLongestPlayMs / 1000)
        throw MediaError(text::wavLengthDamaged());
    return source;
}

} // namespace media
