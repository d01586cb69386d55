#include "devicetexts.h"

#include <cstring>

namespace media::text {

QString missingElement(const char* element) {
    static const struct {
        const char* package;
        std::initializer_list<const char*> elements;
    } packages[] = {
        {"gstreamer1.0-plugins-base",
         {"playbin", "appsrc", "appsink", "audioconvert", "volume", "videoconvertscale",
          "decodebin", "uridecodebin"}},
        {"gstreamer1.0-plugins-good", {"audiopanorama", "level", "autoaudiosink", "avidemux"}},
        {"libgstreamer1.0-0", {"capsfilter", "fakesink", "queue"}},
    };
    const QString what = QStringLiteral("The GStreamer element \"%1\" is missing").arg(element);
    for (const auto& p : packages) {
        for (const char* name : p.elements) {
            if (std::strcmp(name, element) == 0)
                return what + QStringLiteral(": install the package %1").arg(p.package);
        }
    }
    return what;
}

} // namespace media::text
