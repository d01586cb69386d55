/*
 * Turns a library's error text, or the name of a missing element, into sentences for the user, and
 * puts a file's name before an error. Each lookup searches a fixed table in order and falls back
 * to a general sentence when nothing matches.
 */
#include "devicetexts.h"

#include <QFileInfo>

#include <cstring>

namespace media::text {

namespace {

// What libsndfile says and what it means.
struct Plain {
    const char* library;
    const char* plain;
};
const Plain kPlainWords[] = {
    // Also said of a file whose 'fmt ' chunk is missing or comes after its data.
    {"No 'data' chunk marker",
     "The wave audio file lacks its format description or its sound data"},
    {"No 'fmt ' chunk marker",
     "The wave audio file lacks its format description or its sound data"},
    {"Malformed 'fmt ' chunk", "The wave audio file's sound format is unknown or damaged"},
    {"Short 'fmt ' chunk", "The wave audio file's format description is damaged"},
    {"Errors in 'fmt ' chunk", "The wave audio file's format description is damaged"},
    {"Block alignment in 'fmt ' chunk", "The wave audio file's format description is damaged"},
    {"SF_INFO struct incomplete", "The wave audio file's format description is damaged"},
    {"Channel count is zero", "The wave audio file's format description is damaged"},
    {"unimplemented format", "The wave audio file holds sound in a format that cannot be played"},
};

} // namespace

QString wavUnreadable(const char* library) {
    // A null text is treated as empty and so gets the general sentence.
    const QLatin1String words(library ? library : "");
    for (const Plain& p : kPlainWords) {
        // A substring match where the first entry wins, so a longer library message that contains
        // a listed phrase still maps.
        if (words.contains(QLatin1String(p.library)))
            return QString::fromLatin1(p.plain);
    }
    return QStringLiteral("The wave audio file cannot be read");
}

QString aboutFile(const QString& path, const QString& message) {
    const QString name = QFileInfo(path).fileName();
    // A path with no file name part, or the unknown-error text, comes back as it is. Otherwise
    // "/tmp/clip.wav" with "The file is empty" gives "clip.wav: The file is empty".
    if (name.isEmpty() || message == unknown())
        return message;
    return name + QStringLiteral(": ") + message;
}

QString missingElement(const char* element) {
    static const struct {
        const char* package;
        std::initializer_list<const char*> elements;
    } packages[] = {
        {"gstreamer1.0-plugins-base",
         {"uridecodebin", "decodebin", "appsrc", "appsink", "audioconvert", "audioresample",
          "volume", "videoconvertscale"}},
        {"gstreamer1.0-plugins-good", {"audiopanorama", "level", "autoaudiosink", "avidemux"}},
        {"libgstreamer1.0-0", {"capsfilter", "fakesink", "queue"}},
    };
    // "level", for instance, ends as the missing-element sentence followed by ": install the
    // package gstreamer1.0-plugins-good".
    const QString what = QStringLiteral("The GStreamer element \"%1\" is missing").arg(element);
    for (const auto& p : packages) {
        for (const char* name : p.elements) {
            // Names are compared exactly. An element in no list gets the sentence without an
            // install hint.
            if (std::strcmp(name, element) == 0)
                return what + QStringLiteral(": install the package %1").arg(p.package);
        }
    }
    return what;
}

} // namespace media::text
