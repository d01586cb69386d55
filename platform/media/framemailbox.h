#pragma once

#include <QImage>

#include <gst/gst.h>

#include <functional>
#include <mutex>

namespace media {

// An image of a decoded RGB32 frame sharing its buffer, which stays mapped while the image
// lives; a null image for a sample without one.
QImage frameImage(GstSample* sample);

// Hands video frames from a streaming thread to the GUI thread. Keeps only the newest frame,
// so a busy GUI thread skips frames instead of queueing them; wake is called (on the offering
// thread) once for each batch, to have take() run on the GUI thread.
class FrameMailbox {
public:
    explicit FrameMailbox(std::function<void()> wake) : m_wake(std::move(wake)) {}
    ~FrameMailbox();
    FrameMailbox(const FrameMailbox&) = delete;
    FrameMailbox& operator=(const FrameMailbox&) = delete;

    // Takes over sample, a frame of the file numbered serial, as the newest; wakes the GUI
    // thread for it unless it has been shown another way.
    void offer(GstSample* sample, quint64 serial, bool wake = true);
    // The newest frame; a null image when there is none or it belongs to another file than
    // serial. take() is the one that a wake asks for.
    QImage take(quint64 serial);
    QImage newest(quint64 serial);

private:
    std::function<void()> m_wake;
    std::mutex m_lock;
    GstSample* m_latest = nullptr;
    quint64 m_latestSerial = 0;
    bool m_wakePosted = false;
};

} // namespace media
