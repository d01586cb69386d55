#pragma once

#include <QImage>
#include <QRect>

#include <memory>
#include <mutex>

struct xcb_connection_t;

namespace media {

// Puts video frames onto a rectangle of an X11 window through shared memory, from whichever
// thread decodes them: a playing video then costs the GUI thread nothing per frame. It has
// its own connection to the X server, so that it never waits on the GUI thread's.
class X11FrameOut {
public:
    // None where the application does not draw on X11, or the server shares no memory.
    static std::shared_ptr<X11FrameOut> create();
    ~X11FrameOut();
    X11FrameOut(const X11FrameOut&) = delete;
    X11FrameOut& operator=(const X11FrameOut&) = delete;

    // Frames go to rect of window from now on (window 0 or an empty rect: nowhere). Once this
    // returns, the server has done every put to the place before, so that what is painted
    // there next is not overdrawn.
    void setTarget(quint32 window, const QRect& rect);
    // Puts a frame of RGB32 pixels of the rectangle's size; false, putting nothing, when there
    // is no rectangle or it has another size.
    bool put(const QImage& frame);

private:
    X11FrameOut(xcb_connection_t* connection, int depth);
    void waitForServer();
    bool makeSegment(size_t bytes);
    void dropSegment();

    std::mutex m_lock;
    xcb_connection_t* m_connection;
    const int m_depth; // the only window depth frames are put to
    quint32 m_window = 0;
    quint32 m_gc = 0;
    QRect m_rect;
    quint32 m_segment = 0;
    uchar* m_memory = nullptr;
    size_t m_bytes = 0;
    bool m_noSharing = false;
    // The sequence number of a request sent after the last put: its reply means the server is
    // done with the shared memory.
    unsigned m_pendingSync = 0;
    bool m_syncPending = false;
};

} // namespace media
