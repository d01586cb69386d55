/*
 * Keeps a process-wide list of watched pipelines and a single tracer, created on the first
 * watch(), that hooks every message an element posts before any bin sees it. onPostMessage passes
 * each error to the report of every watch whose pipeline holds the posting element. It runs
 * reports under the same lock that watch() and unwatch() take, so once unwatch() returns no report
 * for that pipeline is running or can start, and a report must not call either of them.
 */
#include "quieterrors.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace media::quieterrors {

namespace {

struct Watch {
    GstElement* pipeline;
    void* owner;
    Report report;
};
std::mutex watchesLock;
std::vector<Watch> watches;

void onPostMessage(GObject*, GstClockTime, GstElement* element, GstMessage* message) {
    if (GST_MESSAGE_TYPE(message) != GST_MESSAGE_ERROR || !element)
        return;
    std::lock_guard<std::mutex> guard(watchesLock);
    for (const Watch& w : watches) {
        // The element itself counts as its own ancestor here, and a pipeline watched twice is
        // reported to twice.
        if (gst_object_has_as_ancestor(GST_OBJECT(element), GST_OBJECT(w.pipeline)))
            w.report(w.owner, element, message);
    }
}

struct QuietErrorTracer {
    GstTracer parent;
};
struct QuietErrorTracerClass {
    GstTracerClass parentClass;
};
G_DEFINE_TYPE(QuietErrorTracer, quiet_error_tracer, GST_TYPE_TRACER)
void quiet_error_tracer_class_init(QuietErrorTracerClass*) {}
void quiet_error_tracer_init(QuietErrorTracer* self) {
    gst_tracing_register_hook(GST_TRACER(self), "element-post-message-pre",
                              G_CALLBACK(onPostMessage));
}

} // namespace

void watch(GstElement* pipeline, void* owner, Report report) {
    static std::once_flag once;
    // The tracer lives as long as the process: the tracing system keeps it.
    std::call_once(once,
                   [] { gst_object_unref(g_object_new(quiet_error_tracer_get_type(), nullptr)); });
    std::lock_guard<std::mutex> guard(watchesLock);
    watches.push_back({pipeline, owner, report});
}

void unwatch(GstElement* pipeline) {
    std::lock_guard<std::mutex> guard(watchesLock);
    watches.erase(std::remove_if(watches.begin(), watches.end(),
                                 [&](const Watch& w) { return w.pipeline == pipeline; }),
                  watches.end());
}

} // namespace media::quieterrors
