#pragma once

#include <QtGlobal>

namespace media {

// A source of interleaved 32-bit float samples that the audio path pushes into its appsrc:
// wave audio read by libsndfile, MIDI rendered by FluidSynth. Called from GStreamer's
// streaming thread, never from two threads at once.
class PcmSource {
public:
    virtual ~PcmSource() = default;
    virtual int rate() const = 0;
    virtual int channels() const = 0;
    // Where each channel plays, as a WAVE_FORMAT_EXTENSIBLE speaker mask (one bit a channel,
    // in channel order); 0 for the usual layout of that many channels.
    virtual quint32 speakers() const { return 0; }
    // Length in frames (one sample per channel).
    virtual qint64 frames() const = 0;
    // Renders up to count frames into out and answers how many it wrote; 0 at the end.
    virtual qint64 read(float* out, qint64 count) = 0;
    virtual void seek(qint64 frame) = 0;
};

} // namespace media
