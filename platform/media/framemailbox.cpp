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

QImage frameImage(GstSample* sample) {
    GstVideoInfo info;
    GstBuffer* buffer = sample ? gst_sample_get_buffer(sample) : nullptr;
    GstCaps* caps = sample ? gst_sample_get_caps(sample) : nullptr;
    if (!buffer || !caps || !gst_video_info_from_caps(&info, caps))
        return QImage();
    auto* frame = new MappedFrame{gst_sample_ref(sample), {}};
    if (!gst_buffer_map(buffer, &frame->map, GST_MAP_READ)) {
        gst_sample_unref(sample);
        delete frame;
        return QImage();
    }
    return QImage(frame->map.data, GST_VIDEO_INFO_WIDTH(&info), GST_VIDEO_INFO_HEIGHT(&info),
                  GST_VIDEO_INFO_PLANE_STRIDE(&info, 0), QImage::Format_RGB32, &releaseFrame,
                  frame);
}

FrameMailbox::~FrameMailbox() {
    if (m_latest)
        gst_sample_unref(m_latest);
}

void FrameMailbox::offer(GstSample* offered, quint64 serial, bool wake) {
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
        if (!wake || m_wakePosted)
            return;
        m_wakePosted = true;
    }
    m_wake();
}

QImage FrameMailbox::take(quint64 serial) {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_wakePosted = false;
    }
    return newest(serial);
}

QImage FrameMailbox::newest(quint64 serial) {
    GstSample* sample = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_latest && m_latestSerial == serial)
            sample = gst_sample_ref(m_latest);
    }
    if (!sample)
        return QImage();
    const QImage image = frameImage(sample);
    gst_sample_unref(sample);
    return image;
}

} // namespace media
