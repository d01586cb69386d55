#pragma once

#include <QByteArray>
#include <QtGlobal>

// The chunk layout of RIFF files and of the 64-bit containers long wave recordings use: RF64
// (RIFF with a ds64 chunk holding the sizes past 4 GB), BW64 (the same under the broadcast
// name) and Sony Wave64 (GUID chunk ids,
// 64-bit sizes, chunks aligned to 8 bytes). Every read is bounds-checked against the bytes
// given, which may be only the start of the file.
namespace media::riff {

enum class Layout { None, Riff, Rf64, Bw64, Wave64 };

// The container a file's first bytes name, and its form type ("WAVE", "AVI ", "RMID"; for
// Wave64 the FourCC at the head of its form GUID, in capitals). Wave64 needs 40 bytes.
struct Form {
    Layout layout = Layout::None;
    QByteArray type;
};
Form form(const QByteArray& head);

// A top-level chunk: where its data starts and its size as the header gives it, cut to the
// bytes given (RF64's 'data' chunk says 0xFFFFFFFF: its true size is in 'ds64').
struct Chunk {
    qint64 offset = -1; // -1: not found
    qint64 size = 0;
};
// The first top-level chunk named id (a FourCC; for Wave64, the GUID it heads) among the
// bytes given.
Chunk findChunk(const QByteArray& bytes, const char (&id)[5]);

} // namespace media::riff
