/*
 * Puts frames on screen with X shared-memory puts over a connection of its own. create returns
 * null unless the application runs on xcb and the server has the shared-memory extension,
 * LSB-first images and a depth of 24 with 32-bit pixels. setTarget picks the window and rectangle
 * and makes a graphics context for the window. put copies each frame into a shared segment that
 * grows on need, then sends the put and a request whose reply marks the segment free again. One
 * mutex guards setTarget and put, so calls from the GUI thread and a decoding thread never
 * interleave.
 */
#include "x11frameout.h"

#include <QGuiApplication>

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdlib>
#include <cstring>

namespace media {

std::shared_ptr<X11FrameOut> X11FrameOut::create() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    int screenNumber = 0;
    // A null display name takes the display from the environment and fills in its default screen.
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    // Every refusal path closes the connection it opened.
    const auto refuse = [&] {
        xcb_disconnect(connection);
        return nullptr;
    };
    if (xcb_connection_has_error(connection))
        return refuse();
    xcb_shm_query_version_reply_t* shm =
        xcb_shm_query_version_reply(connection, xcb_shm_query_version(connection), nullptr);
    // No reply means the server has no shared-memory extension.
    if (!shm)
        return refuse();
    std::free(shm);
    // Frames are BGRx in memory: the server must read them as 32-bit pixels, low byte first.
    const xcb_setup_t* setup = xcb_get_setup(connection);
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
        return refuse();
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem)
        return refuse();
    const int depth = screens.data->root_depth;
    bool bgrx = false;
    for (xcb_format_iterator_t f = xcb_setup_pixmap_formats_iterator(setup); f.rem;
         xcb_format_next(&f))
        bgrx = bgrx || (f.data->depth == depth && f.data->bits_per_pixel == 32);
    // Depth 24 stored in 32-bit pixels matches RGB32 rows of 4 bytes per pixel.
    if (depth != 24 || !bgrx)
        return refuse();
    // The constructor is private, so the pointer is built with new rather than make_shared.
    return std::shared_ptr<X11FrameOut>(new X11FrameOut(connection, depth));
}

X11FrameOut::X11FrameOut(xcb_connection_t* connection, int depth)
    : m_connection(connection), m_depth(depth) {}

X11FrameOut::~X11FrameOut() {
    dropSegment();
    if (m_gc)
        xcb_free_gc(m_connection, m_gc);
    xcb_disconnect(m_connection);
}

void X11FrameOut::setTarget(quint32 window, const QRect& rect) {
    std::lock_guard<std::mutex> guard(m_lock);
    // An unchanged target returns without a round trip.
    if (window == m_window && rect == m_rect)
        return;
    waitForServer();
    if (window != m_window) {
        if (m_gc)
            xcb_free_gc(m_connection, m_gc);
        m_gc = 0;
        // The target is cleared first, so a window that fails the lookup or has another depth
        // leaves frames going nowhere.
        m_window = 0;
        // A window of another depth (one with an alpha channel, say) takes no frames.
        xcb_get_geometry_reply_t* geometry =
            window ? xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window),
                                            nullptr)
                   : nullptr;
        if (geometry && geometry->depth == m_depth) {
            m_gc = xcb_generate_id(m_connection);
            const uint32_t noExposures = 0;
            // Graphics exposures are off, so puts produce no exposure events.
            xcb_create_gc(m_connection, m_gc, window, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
            m_window = window;
        }
        std::free(geometry);
    }
    // The rectangle is kept even when there is no window.
    m_rect = rect;
}

bool X11FrameOut::put(const QImage& frame) {
    std::lock_guard<std::mutex> guard(m_lock);
    // Frames are never scaled: a size that differs from the rectangle's puts nothing.
    if (!m_window || m_rect.isEmpty() || frame.size() != m_rect.size() ||
        frame.format() != QImage::Format_RGB32 || xcb_connection_has_error(m_connection))
        return false;
    // Example: 640x480 gives rows of 2560 bytes and 1228800 bytes in all.
    const size_t row = size_t(frame.width()) * 4;
    const size_t bytes = row * size_t(frame.height());
    // A segment is only remade when a frame needs more room; smaller frames reuse it. After one
    // failure, m_noSharing stops every later attempt.
    if (bytes > m_bytes && (m_noSharing || !makeSegment(bytes))) {
        // A server that cannot attach our memory (one across the network) never will.
        m_noSharing = true;
        return false;
    }
    // The server reads the memory while it carries out a put: the last one must be done.
    waitForServer();
    // Tightly packed rows go in one copy; padded rows are copied one by one without their padding.
    if (size_t(frame.bytesPerLine()) == row) {
        std::memcpy(m_memory, frame.constBits(), bytes);
    } else {
        for (int y = 0; y < frame.height(); ++y)
            std::memcpy(m_memory + y * row, frame.constScanLine(y), row);
    }
    // The whole frame, from the segment's start, goes to the rectangle's top-left corner.
    xcb_shm_put_image(m_connection, m_window, m_gc, frame.width(), frame.height(), 0, 0,
                      frame.width(), frame.height(), m_rect.x(), m_rect.y(), m_depth,
                      XCB_IMAGE_FORMAT_Z_PIXMAP, 0, m_segment, 0);
    // The server handles requests in order, so the reply to this cheap request comes only after
    // the put is done; waitForServer collects it later.
    m_pendingSync = xcb_get_input_focus(m_connection).sequence;
    m_syncPending = true;
    xcb_flush(m_connection);
    // Errors (a window that went before its target was cleared) come as events: none matter.
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection))
        std::free(event);
    return true;
}

void X11FrameOut::waitForServer() {
    if (!m_syncPending)
        return;
    m_syncPending = false;
    // Collects the reply without checking it; free does nothing on null.
    std::free(xcb_get_input_focus_reply(m_connection, {m_pendingSync}, nullptr));
}

bool X11FrameOut::makeSegment(size_t bytes) {
    // The old segment may still be read by the last put.
    waitForServer();
    dropSegment();
    // Owner-only access.
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0)
        return false;
    void* memory = shmat(id, nullptr, 0);
    m_segment = xcb_generate_id(m_connection);
    xcb_generic_error_t* error =
        memory == reinterpret_cast<void*>(-1)
            ? nullptr
            : xcb_request_check(m_connection,
                                xcb_shm_attach_checked(m_connection, m_segment, id, 1));
    // Once both sides are attached, the segment goes with the last of them to detach.
    shmctl(id, IPC_RMID, nullptr);
    // Undoes whatever part worked, and resets m_segment so dropSegment detaches nothing.
    if (memory == reinterpret_cast<void*>(-1) || error) {
        std::free(error);
        if (memory != reinterpret_cast<void*>(-1))
            shmdt(memory);
        m_segment = 0;
        return false;
    }
    m_memory = static_cast<uchar*>(memory);
    m_bytes = bytes;
    return true;
}

void X11FrameOut::dropSegment() {
    if (!m_segment)
        return;
    // The server detaches, and the request is flushed, before the memory is unmapped here.
    xcb_shm_detach(m_connection, m_segment);
    xcb_flush(m_connection);
    shmdt(m_memory);
    m_segment = 0;
    m_memory = nullptr;
    m_bytes = 0;
}

} // namespace media
