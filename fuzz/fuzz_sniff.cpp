// libFuzzer target over the content-type check that picks the device for a file from its
// first bytes (RIFF AVI and WAVE, RF64, Wave64, RMID, MThd).

#include "mediafile.h"
#include "riff.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray head(reinterpret_cast<const char*>(data), int(std::min<size_t>(size, 40)));
    const media::DeviceType type = media::sniffType(head);
    const media::riff::Form form = media::riff::form(head);
    // A RIFF-style container names its type; anything else is MIDI or nothing.
    if (form.layout != media::riff::Layout::None && form.type.size() != 4)
        std::abort();
    if (form.layout == media::riff::Layout::None && type != media::DeviceType::None &&
        type != media::DeviceType::Sequencer)
        std::abort();
    return 0;
}
