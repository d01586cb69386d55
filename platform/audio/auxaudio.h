#pragma once

#include <QObject>
#include <cstdint>

// Auxiliary audio output devices. Device 0 is the output of wave audio and video sound,
// device 1 the output of the MIDI synthesizer. Each holds a left and a right level from
// 0 (silence) to 0xFFFF (full); both are full at program start.
namespace aux {

constexpr unsigned kWaveDevice = 0;
constexpr unsigned kMidiDevice = 1;
constexpr unsigned kDeviceCount = 2;

constexpr unsigned MMSYSERR_NOERROR = 0;
constexpr unsigned MMSYSERR_BADDEVICEID = 2;

// Sets device's levels: the left level in the low word of volume, the right level in the
// high word. Any other device number than 0 or 1 changes nothing and answers
// MMSYSERR_BADDEVICEID.
unsigned auxSetVolume(unsigned device, std::uint32_t volume);

// The device's current volume word, 0xFFFFFFFF for an unknown device.
std::uint32_t auxGetVolume(unsigned device);

// How an output stage applies a volume word: an overall gain and a balance for a
// stereo panorama element (-1 keeps only the left channel's level, +1 only the right's,
// with the other channel scaled down). Levels map to gains on the cubic scale that
// desktop mixers use, so equal steps sound evenly spaced.
struct StageSettings {
    double gain;
    double panorama;
};
StageSettings stageSettings(std::uint32_t volume);

// Notifies the outputs of level changes. Lives on the GUI thread.
class AuxAudio : public QObject {
    Q_OBJECT
public:
    static AuxAudio* instance();

signals:
    void volumeChanged(unsigned device, std::uint32_t volume);

private:
    AuxAudio() = default;
};

} // namespace aux
