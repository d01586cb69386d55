// libFuzzer target over the RIFF, RF64, BW64 and Wave64 chunk walk and the wave header reading
// the device does itself (speaker mask, sample containers): every chunk found lies within the
// bytes given, a width correction falls on the 'fmt ' chunk's wBitsPerSample and a data size
// laid over the header lies within it and claims no more than the file holds.

#include "riff.h"
#include "wavsource.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    for (const media::riff::Chunk& chunk :
         {media::riff::findChunk(bytes, "fmt "), media::riff::findChunk(bytes, "data"),
          media::riff::findChunk(bytes, "LIST")}) {
        if (chunk.offset >= 0 && (chunk.offset > bytes.size() || chunk.size < 0 ||
                                  chunk.size > bytes.size() - chunk.offset))
            std::abort();
    }
    const media::WavHeader header = media::readWavHeader(bytes, qint64(bytes.size()));
    if (header.widthAt >= 0) {
        const media::riff::Chunk format = media::riff::findChunk(bytes, "fmt ");
        if (header.widthAt != format.offset + 14 || header.widthAt + 2 > bytes.size() ||
            (header.containerBits != 16 && header.containerBits != 24 &&
             header.containerBits != 32))
            std::abort();
    }
    if (header.dataSizeAt >= 0 &&
        (header.dataSizeAt < 12 || header.dataSizeAt + header.dataSizeBytes > bytes.size() ||
         header.dataSize > quint64(bytes.size())))
        std::abort();
    return 0;
}
