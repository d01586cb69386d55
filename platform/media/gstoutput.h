#pragma once

#include "mediadevice.h"

#include <QByteArray>
#include <QtGlobal>

#include <gst/gst.h>

#include <initializer_list>

// GStreamer set-up shared by the media device's pipelines.
namespace media::gst {

// Initialises GStreamer on first use (so program start pays nothing for it) and ranks
// FFmpeg's ADPCM decoders above adpcmdec, which plays only half of a mono ADPCM stream.
void ensureInit();

// An element the device needs is not installed.
class MissingElement : public MediaError {
public:
    using MediaError::MediaError;
};

// Throws MissingElement naming the first of these elements that is not installed, and the
// package that brings it.
void requireElements(std::initializer_list<const char*> factories);

// The audio output every kind of media plays through:
// audioconvert [! audioresample] ! volume ! audiopanorama method=simple ! audioconvert
// [! level] ! sink
// where sink is autoaudiosink, or a real-time fakesink when the silent output is chosen or
// the machine has no sound system at all (what autoaudiosink would end with). resample adds
// audioresample, for a decoded track at a rate the sink may not take; it passes the sound
// through untouched where the sink takes it.
struct AudioOutput {
    GstElement* bin = nullptr;
    GstElement* volume = nullptr;
    GstElement* panorama = nullptr;
};
AudioOutput makeAudioOutput(bool resample);

// Caps of interleaved 32-bit float samples. More than two channels get positions, from
// speakers (a WAVE_FORMAT_EXTENSIBLE mask) or else a usual layout for their count (up to the
// mask's 18 speakers), so that the output's audioconvert can mix them down to its channels.
GstCaps* pcmCaps(int rate, int channels, quint32 speakers);

// Changes whenever a process-wide output choice changes, so devices know to rebuild.
int outputGeneration();
bool levelMonitor();

// A file: URI for a native path; relative paths are taken from the current folder.
// Empty when GStreamer cannot form one.
QByteArray fileUri(const QByteArray& nativePath);

} // namespace media::gst
