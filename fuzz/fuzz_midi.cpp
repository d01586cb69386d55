// libFuzzer target over the MIDI reader without GStreamer or FluidSynth: the RMID unwrapping,
// the synthesizer's copy with every status byte written out, and the tempo map. A damaged
// input must end in a MediaError; a file that reads must read the same from its copy, and
// its times must convert both ways.

#include "mediadevice.h"
#include "miditempo.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using media::midi::TempoMap;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray file(reinterpret_cast<const char*>(data), int(size));
    qint64 length = -1;
    try {
        const QByteArray smf = media::midi::standardFile(file);
        const TempoMap map = TempoMap::read(smf);
        length = map.lengthMs();
        if (length < 0 || map.endTick() <= 0)
            std::abort();
        for (qint64 tick : {qint64(0), map.endTick() / 3, map.endTick()}) {
            if (map.tickAt(map.msAt(tick)) != tick)
                std::abort();
        }
        if (TempoMap::read(media::midi::explicitStatus(smf)).lengthMs() != length)
            std::abort();
    } catch (const media::MediaError&) {
        if (length >= 0)
            std::abort(); // the copy of a file that reads must read too
    }
    return 0;
}
