#pragma once

#include "mediadevice.h"

#include <QByteArray>
#include <QString>

namespace media {

// Longer than any real recording: a file claiming more has a damaged header or index.
constexpr qint64 kLongestPlayMs = 24LL * 3600 * 1000;

// The device type a file's first 40 bytes name: RIFF....AVI , RIFF....WAVE (or RF64, BW64 and
// Wave64 holding WAVE), MThd, or RIFF....RMID holding one.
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

    DeviceType type() const { return m_type; }
    const QByteArray& nativePath() const { return m_native; }
    qint64 size() const { return m_size; }
    // Hands the open descriptor over to the caller.
    int takeFd();
    // The whole file (used for MIDI files, which are small); throws when it is too big.
    QByteArray readAll(qint64 limit);

private:
    QByteArray m_native;
    int m_fd = -1;
    qint64 m_size = 0;
    DeviceType m_type = DeviceType::None;
};

} // namespace media
