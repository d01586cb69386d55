#pragma once

#include "pcmsource.h"

#include <QByteArray>

#include <memory>

namespace media {

// Wave audio read by libsndfile from RIFF, RF64, BW64 and Wave64 files: PCM of 8 to 32 bits (odd
// widths in their containers too), float, mu-law, A-law, IMA and MS ADPCM, GSM 6.10, one to
// eighteen channels (the speakers a WAVE_FORMAT_EXTENSIBLE mask can name), with or without bytes
// after the data chunk. Takes over fd (closed on failure too). Throws MediaError when the file
// cannot be read or holds no sound.
std::unique_ptr<PcmSource> openWav(int fd);

// What the device takes from a wave file's 'fmt ' chunk itself, from the file's first bytes.
struct WavHeader {
    // The speakers of a WAVE_FORMAT_EXTENSIBLE file, one bit for each channel; 0 when the
    // file names none or names a different count.
    quint32 speakers = 0;
    // libsndfile takes a PCM sample's size from wBitsPerSample, so it reads 24 bits in 32-bit
    // containers as packed 3-byte samples (wrong length, noise). When the block alignment
    // shows wider containers, containerBits is written over wBitsPerSample at widthAt: the
    // valid bits are the high ones, so the samples read true.
    qint64 widthAt = -1;
    quint16 containerBits = 0;
    // libsndfile knows BW64 only by its other name, RF64, which is laid over its id.
    bool bw64 = false;
    // A recorder that streams writes its sizes only when it stops: a 'data' size of 0 or
    // 0xFFFFFFFF with a RIFF size that ends no later than the data means "to the end of the
    // file", and libsndfile would read 0 frames. dataSize (the bytes after the data chunk's
    // header) is laid over the size field at dataSizeAt, dataSizeBytes long (8 in RF64's ds64).
    // A size larger than the file needs nothing: libsndfile cuts it to the bytes there.
    qint64 dataSizeAt = -1;
    int dataSizeBytes = 0;
    quint64 dataSize = 0;
};
// head: the file's first bytes; fileSize: its whole size.
WavHeader readWavHeader(const QByteArray& head, qint64 fileSize);

} // namespace media
