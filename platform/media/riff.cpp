#include "riff.h"

#include <QtEndian>

#include <algorithm>
#include <utility>

namespace media::riff {

namespace {

// Wave64's GUIDs for the well-known FourCCs: the FourCC followed by this tail; its RIFF
// GUID is "riff" followed by its own tail.
constexpr char kWave64Tail[] = "\xF3\xAC\xD3\x11\x8C\xD1\x00\xC0\x4F\x8E\xDB\x8A";
constexpr char kWave64RiffTail[] = "\x2E\x91\xCF\x11\xA5\xD6\x28\xDB\x04\xC1\x00\x00";

bool hasAt(const QByteArray& bytes, qint64 at, const char* text, qint64 length) {
    return at >= 0 && length <= bytes.size() - at &&
           QByteArray::fromRawData(bytes.constData() + at, int(length)) ==
               QByteArray::fromRawData(text, int(length));
}

} // namespace

Form form(const QByteArray& head) {
    if (head.size() >= 12) {
        for (const auto& [id, layout] :
             {std::pair{"RIFF", Layout::Riff}, std::pair{"RF64", Layout::Rf64},
              std::pair{"BW64", Layout::Bw64}}) {
            if (head.startsWith(id))
                return {layout, head.mid(8, 4)};
        }
    }
    if (head.size() >= 40 && hasAt(head, 0, "riff", 4) && hasAt(head, 4, kWave64RiffTail, 12) &&
        hasAt(head, 28, kWave64Tail, 12))
        return {Layout::Wave64, head.mid(24, 4).toUpper()};
    return {};
}

Chunk findChunk(const QByteArray& bytes, const char (&id)[5]) {
    const Layout layout = form(bytes).layout;
    if (layout == Layout::None)
        return {};
    const bool wide = layout == Layout::Wave64;
    const qint64 headerSize = wide ? 24 : 8;
    const qint64 size = bytes.size();
    for (qint64 at = wide ? 40 : 12; at <= size - headerSize;) {
        const char* header = bytes.constData() + at;
        // A Wave64 size counts the chunk's own 24-byte header.
        const quint64 told =
            wide ? qFromLittleEndian<quint64>(header + 16) : qFromLittleEndian<quint32>(header + 4);
        if (wide && told < quint64(headerSize))
            return {};
        const qint64 dataSize =
            qint64(std::min<quint64>(told - (wide ? headerSize : 0), quint64(size)));
        const bool named =
            hasAt(bytes, at, id, 4) && (!wide || hasAt(bytes, at + 4, kWave64Tail, 12));
        if (named)
            return {at + headerSize, std::min(dataSize, size - at - headerSize)};
        // RIFF pads a chunk to an even size, Wave64 to a multiple of 8.
        const qint64 padded = wide ? (dataSize + 7) & ~qint64(7) : dataSize + (dataSize & 1);
        at += headerSize + padded;
    }
    return {};
}

} // namespace media::riff
