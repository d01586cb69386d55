#pragma once

#include <gst/gst.h>

// Errors that never reach a pipeline's bus. decodebin holds back the errors of an element it
// is still plugging, so that it can try another, and drops them once the element is in place;
// a demuxer whose streaming thread fails in that window (an AVI cut in its header) has its
// error dropped, and a preroll would wait for ever. A tracer hook sees every message as an
// element posts it, before any bin filters it, and hands errors from inside a watched
// pipeline to its owner, on the posting thread.
namespace media::quieterrors {

using Report = void (*)(void* owner, GstElement* source, GstMessage* message);

void watch(GstElement* pipeline, void* owner, Report report);
// After it returns, report is no longer called for pipeline.
void unwatch(GstElement* pipeline);

} // namespace media::quieterrors
