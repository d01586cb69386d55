#pragma once

#include <QString>

// What the media device says to the user, in one place. Texts have no full stop: the error
// box adds one.
namespace media::text {

inline QString notOpen() {
    return QStringLiteral("No MCI device open");
}
inline QString unknown() {
    return QStringLiteral("Unknown error code");
}
inline QString cannotStep() {
    return QStringLiteral("The device cannot step");
}
inline QString badFileName() {
    return QStringLiteral("The file name cannot be used");
}
inline QString notReadyInTime() {
    return QStringLiteral("The file did not become ready in time");
}
inline QString videoCannotPlay(const QString& why) {
    return QStringLiteral("The video cannot be played: %1").arg(why);
}
inline QString videoCodecUnknown(const QString& codec) {
    return QStringLiteral("The video's picture cannot be shown: no installed decoder reads its "
                          "codec (%1)")
        .arg(codec);
}
inline QString videoHoldsNoFrames() {
    return QStringLiteral("The video holds no frames");
}
inline QString videoLengthDamaged() {
    return QStringLiteral("The video's length is damaged");
}
inline QString holdsNoSound() {
    return QStringLiteral("The file holds no sound");
}
// Posted from a streaming thread, so plain bytes.
constexpr const char* kCutShort = "The file cannot be read to its end";
inline QString outputStalled() {
    return QStringLiteral("The sound output stopped responding");
}

// An error about the file at path as the user is told it: a library's own words put plainly,
// after the file's name ("clip.wav: ..."), so an error during a sequence says which entry.
QString aboutFile(const QString& path, const QString& message);

// A GStreamer element that is not installed, and the Debian package that brings it.
QString missingElement(const char* element);

} // namespace media::text
