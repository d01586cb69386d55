/*
 * Keeps the two auxiliary devices' volume words in a process-wide table, announces each real
 * change through the AuxAudio singleton's signal, and turns a volume word into an output stage's
 * gain and balance.
 */
#include "auxaudio.h"

#include <algorithm>

namespace aux {

namespace {

std::uint32_t levels[kDeviceCount] = {0xFFFFFFFFu, 0xFFFFFFFFu};

double cubicGain(std::uint16_t level) {
    const double linear = level / 65535.0;
    return linear * linear * linear;
}

} // namespace

unsigned auxSetVolume(unsigned device, std::uint32_t volume) {
    if (device >= kDeviceCount)
        return MMSYSERR_BADDEVICEID;
    // Setting the word a device already holds sends no signal.
    if (levels[device] != volume) {
        levels[device] = volume;
        emit AuxAudio::instance()->volumeChanged(device, volume);
    }
    return MMSYSERR_NOERROR;
}

std::uint32_t auxGetVolume(unsigned device) {
    return device < kDeviceCount ? levels[device] : 0xFFFFFFFFu;
}

StageSettings stageSettings(std::uint32_t volume) {
    const double left = cubicGain(volume & 0xFFFF);
    const double right = cubicGain(volume >> 16);
    const double gain = std::max(left, right);
    if (gain == 0.0)
        return {0.0, 0.0};
    // The simple panorama method scales one channel by (1 - |panorama|).
    if (left >= right)
        return {gain, right / left - 1.0};
    return {gain, 1.0 - left / right};
}

AuxAudio* AuxAudio::instance() {
    static AuxAudio* audio = new AuxAudio;
    return audio;
}

} // namespace aux
