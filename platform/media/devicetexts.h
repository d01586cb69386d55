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
// GStreamer's error of no more telling kind.
inline QString cannotPlay() {
    return QStringLiteral("The file cannot be played");
}
inline QString videoCannotPlay(const QString& why) {
    // The vaguest reason would only say the same again.
    if (why == cannotPlay())
        return QStringLiteral("The video cannot be played");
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

// --- the file ----------------------------------------------------------------------------

inline QString noFileName() {
    return QStringLiteral("No file name was given");
}
inline QString fileNotFound() {
    return QStringLiteral("The file cannot be found");
}
inline QString permissionDenied() {
    return QStringLiteral("The file cannot be read: permission denied");
}
inline QString nameTooLong() {
    return QStringLiteral("The file name is too long");
}
// why: the system's words for the failed call (strerror).
inline QString fileUnreadable(const QString& why) {
    return QStringLiteral("The file cannot be read: %1").arg(why);
}
inline QString isFolder() {
    return QStringLiteral("The name is of a folder, not a file");
}
inline QString notRegularFile() {
    return QStringLiteral("Only regular files can be played");
}
inline QString fileEmpty() {
    return QStringLiteral("The file is empty");
}
inline QString unknownKind() {
    return QStringLiteral("The file is not a video (AVI), wave audio (WAV) or MIDI file");
}
inline QString tooLargeForKind() {
    return QStringLiteral("The file is too large for its kind");
}

// --- wave audio ------------------------------------------------------------------------------

// libsndfile's reason for refusing a file (sf_strerror), as a plain sentence.
QString wavUnreadable(const char* library);
inline QString wavUnusableFormat() {
    return QStringLiteral("The wave audio file has an unusable format");
}
inline QString wavHoldsNoSound() {
    return QStringLiteral("The wave audio file holds no sound");
}
inline QString wavLengthDamaged() {
    return QStringLiteral("The wave audio file's length is damaged");
}

// --- MIDI ------------------------------------------------------------------------------------

// What is wrong with a damaged MIDI file, after midiDamaged's words.
namespace midi {
constexpr const char* kEventPastTrack = "an event runs past the end of its track";
constexpr const char* kLongVariable = "a length has more than four bytes";
constexpr const char* kEventsFarApart = "its events lie too far apart";
constexpr const char* kNoStatus = "an event has no status";
constexpr const char* kSystemMessage = "a track holds a system message";
constexpr const char* kNoHeader = "its header is missing";
constexpr const char* kHeaderCut = "its header is cut short";
constexpr const char* kDivisionZero = "its time division is 0";
constexpr const char* kTrackPastFile = "a track runs past the end of the file";
constexpr const char* kTracksMissing = "tracks are missing from the end";
constexpr const char* kNoRiffData = "its RIFF container holds no MIDI data";
constexpr const char* kDivisionUnknown = "its time division is unknown";
constexpr const char* kLengthAbsurd = "its length is absurd";
} // namespace midi
inline QString midiDamaged(const char* why) {
    return QStringLiteral("The MIDI file is damaged: %1").arg(QLatin1String(why));
}
inline QString midiHoldsNoTracks() {
    return QStringLiteral("The MIDI file holds no tracks");
}
inline QString midiHoldsNoMusic() {
    return QStringLiteral("The MIDI file holds no music");
}
inline QString synthesizerMissing(const QString& library) {
    return QStringLiteral("MIDI files cannot be played: the synthesizer library %1 cannot be "
                          "loaded")
        .arg(library);
}
inline QString noSoundFont(const QString& package) {
    return QStringLiteral("MIDI files cannot be played: no General MIDI soundfont is installed; "
                          "install the package %1")
        .arg(package);
}
// reinstall: the package that brought the soundfont at path, rather than one to install.
inline QString soundFontUnloadable(const QString& path, const QString& package, bool reinstall) {
    return QStringLiteral("MIDI files cannot be played: the soundfont %1 cannot be loaded; %2 the "
                          "package %3")
        .arg(path, reinstall ? QStringLiteral("reinstall") : QStringLiteral("install"), package);
}

// --- what GStreamer reports, put plainly -----------------------------------------------------

inline QString streamsInseparable() {
    return QStringLiteral("The file's streams cannot be demultiplexed");
}
inline QString cannotDecode() {
    return QStringLiteral("The file's sound or picture cannot be decoded");
}
inline QString formatUnplayable() {
    return QStringLiteral("The file's sound or picture is in a format that cannot be played");
}
inline QString pluginMissing() {
    return QStringLiteral("A GStreamer plugin that the file needs is not installed");
}
inline QString outputUnusable() {
    return QStringLiteral("The sound output cannot be used");
}
inline QString fileReadFailed() {
    return QStringLiteral("The file cannot be read");
}

// An error about the file at path as the user is told it: after the file's name
// ("clip.wav: ..."), so an error during a sequence says which entry.
QString aboutFile(const QString& path, const QString& message);

// A GStreamer element that is not installed, and the Debian package that brings it.
QString missingElement(const char* element);

} // namespace media::text
