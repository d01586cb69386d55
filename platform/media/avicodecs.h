#pragma once

#include <QString>

#include <gst/gst.h>

// Video codecs that today's tools write into AVI but GStreamer's AVI reader does not name:
// it hands them on as video/x-avi-unknown with their FourCC, and no decoder takes that. A
// small element of ours, which decodebin plugs like a parser, names the codecs it knows
// (VP9, AV1, ProRes), so that an installed decoder can show the picture.
namespace media::avicodecs {

// Registers the element; called once GStreamer is up.
void registerNamer();

// The FourCC of a stream that no installed decoder takes, from the caps a missing-plugin
// message names (for instance "VP90"); the caps' own name when they carry none.
QString codecName(const GstCaps* caps);

} // namespace media::avicodecs
