#pragma once

#include "mediadevice.h"

#include <QByteArray>
#include <QString>

namespace media {

// Longer than any real recording: a file claiming more has a damaged header or index.
constexpr qint64 kLongestPlayMs = 24LL * 3600 * 1000;

// A library's error text as the device reports it: trimmed, without its full stop (the error
// box adds one), "Unknown error code" when there is none.
QString messageText(const char* text);

// The device type a file's first bytes name: RIFF....AVI , RIFF....WAVE or MThd.
DeviceType sniffType(const QByteArray& head);

// A media file opened for reading: only regular files are opened (a FIFO would block and a
// folder cannot play), and the type comes from the content. Owns its descriptor.
class MediaFile {
public:
    // Throws MediaError with the reason the file cannot be played.
    explicit MediaFile(const QString& path);
    ~MediaFile();
    MediaFile(const MediaFile&) = delete;
    MediaFile& operator=(const MediaFile&) = delete;

    DeviceType type() const { return type_; }
    const QByteArray& nativePath() const { return native_; }
    qint64 size() const { return size_; }
    // Hands the open descriptor over to the caller.
    int takeFd();
    // The whole file (used for MIDI files, which are small); throws when it is too big.
    QByteArray readAll(qint64 limit);

private:
    QByteArray native_;
    int fd_ = -1;
    qint64 size_ = 0;
    DeviceType type_ = DeviceType::None;
};

} // namespace media
