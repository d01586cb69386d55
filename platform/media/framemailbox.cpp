#include "framemailbox.h"

#include <gst/video/video.h>

namespace media {

namespace {

struct MappedFrame {
    GstSample* sample;
    GstMapInfo map;
};

void releaseFrame(void* data) {
    auto* frame = static_cast<MappedFrame*>(data);
    gst_buffer_unmap(gst_sample_get_buffer(frame->sample), &frame->map);
    gst_sample_unref(frame->sample);
    delete frame;
}

} // namespace

FrameMailbox::~FrameMailbox() {
    if (m_latest)
        gst_sample_unref(m_latest);
}

void FrameMailbox::offer(GstSample* offered, quint64 serial) {
    if (!offered)
        return;
    // appsink hands out the one sample it reuses and sets new caps on it in place (after a
    // seek, say), which it cannot do while a frame on screen still holds it: keep a sample of
    // our own on the same buffer and caps instead.
    GstSample* sample = gst_sample_new(gst_sample_get_buffer(offered), gst_sample_get_caps(offered),
                                       nullptr, nullptr);
    gst_sample_unref(offered);
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_latest)
            gst_sample_unref(m_latest);
        m_latest = sample;
        m_latestSerial = serial;
        if (m_wakePosted)
            return;
        m_wakePosted = true;
    }
    m_wake();
}

QImage FrameMailbox::take(quint64 serial) {
    GstSample* sample;
    quint64 sampleSerial;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        sample = m_latest;
        sampleSerial = m_latestSerial;
        m_latest = nullptr;
        m_wakePosted = false;
    }
    if (!sample)
        return QImage();
    GstVideoInfo info;
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstCaps* caps = gst_sample_get_caps(sample);
    auto* frame = new MappedFrame{sample, {}};
    if (sampleSerial != serial || !buffer || !caps || !gst_video_info_from_caps(&info, caps) ||
        !gst_buffer_map(buffer, &frame->map, GST_MAP_READ)) {
        gst_sample_unref(sample);
        delete frame;
        return QImage();
    }
    return QImage(frame->map.data, GST_VIDEO_INFO_WIDTH(&info), GST_VIDEO_INFO_HEIGHT(&info),
                  GST_VIDEO_INFO_PLANE_STRIDE(&info, 0), QImage::Format_RGB32, &releaseFrame,
                  frame);
}

} // namespace media
