/*
 * Defines a GStreamer base sink whose render and preroll both call hold, which counts each buffer
 * and then waits on a condition while a stall is set. The stall flag, the in-render flag and the
 * count are file-wide, shared by every instance of the element and guarded by one mutex. stall and
 * release change the flag; buffersTaken and blocking read the state under the same lock.
 * registerElement must run before a pipeline can create the element by name.
 */
#include "stallsink.h"

#include <gst/base/gstbasesink.h>
#include <gst/gst.h>

#include <mutex>

namespace stallsink {

namespace {

GMutex lock;
GCond changed;
bool stalled = false;
bool inRender = false;
int taken = 0;

struct TestStallSink {
    GstBaseSink parent;
};
struct TestStallSinkClass {
    GstBaseSinkClass parentClass;
};

G_DEFINE_TYPE(TestStallSink, test_stall_sink, GST_TYPE_BASE_SINK)

// Both the first buffer (preroll) and every other one (render) wait while stalled.
GstFlowReturn hold(GstBaseSink*, GstBuffer*) {
    g_mutex_lock(&lock);
    ++taken;
    inRender = true;
    g_cond_broadcast(&changed);
    // The loop rechecks the flag after each wake, so only release clearing it lets the buffer
    // through; a stall set after this check has passed does not hold this buffer.
    while (stalled)
        g_cond_wait(&changed, &lock);
    inRender = false;
    g_mutex_unlock(&lock);
    return GST_FLOW_OK;
}

void test_stall_sink_class_init(TestStallSinkClass* klass) {
    GstElementClass* element = GST_ELEMENT_CLASS(klass);
    static GstStaticPadTemplate sinkTemplate =
        GST_STATIC_PAD_TEMPLATE("sink", GST_PAD_SINK, GST_PAD_ALWAYS, GST_STATIC_CAPS_ANY);
    gst_element_class_add_static_pad_template(element, &sinkTemplate);
    gst_element_class_set_static_metadata(element, "Stalling test sink", "Sink/Audio",
                                          "Blocks in render while stalled", "tests");
    GST_BASE_SINK_CLASS(klass)->render = hold;
    GST_BASE_SINK_CLASS(klass)->preroll = hold;
}

void test_stall_sink_init(TestStallSink* self) {
    // With sync on, the base sink waits for each buffer's clock time, so buffers are taken at
    // playback pace.
    gst_base_sink_set_sync(GST_BASE_SINK(self), TRUE);
}

} // namespace

void registerElement() {
    static std::once_flag once;
    std::call_once(once, [] {
        gst_init(nullptr, nullptr);
        gst_element_register(nullptr, "teststallsink", GST_RANK_NONE, test_stall_sink_get_type());
    });
}

void stall() {
    g_mutex_lock(&lock);
    stalled = true;
    g_mutex_unlock(&lock);
}

void release() {
    g_mutex_lock(&lock);
    stalled = false;
    g_cond_broadcast(&changed);
    g_mutex_unlock(&lock);
}

int buffersTaken() {
    g_mutex_lock(&lock);
    const int count = taken;
    g_mutex_unlock(&lock);
    return count;
}

bool blocking() {
    g_mutex_lock(&lock);
    const bool held = stalled && inRender;
    g_mutex_unlock(&lock);
    return held;
}

} // namespace stallsink
