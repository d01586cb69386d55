#include "videodisplay.h"

#include "x11frameout.h"

#include <QEvent>
#include <QPainter>
#include <QWindow>

VideoDisplay::VideoDisplay(QWidget* parent) : QWidget(parent), m_out(media::X11FrameOut::create()) {
    // Every frame covers the whole widget: nothing needs erasing first, so nothing flickers.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
    watchSiblings();
}

VideoDisplay::~VideoDisplay() {
    if (m_out)
        m_out->setTarget(0, QRect());
}

void VideoDisplay::showFrame(const QImage& frame) {
    m_frame = frame;
    if (isHidden())
        show();
    update();
}

void VideoDisplay::clear() {
    m_frame = QImage();
    hide();
}

QImage VideoDisplay::frame() const {
    // Hidden: cleared, or no frame yet.
    if (isHidden())
        return QImage();
    const QImage newest = m_newest ? m_newest() : QImage();
    return newest.isNull() ? m_frame : newest;
}

void VideoDisplay::setNewestFrame(std::function<QImage()> newest) {
    m_newest = std::move(newest);
}

bool VideoDisplay::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::ParentAboutToChange:
        unwatchSiblings();
        break;
    case QEvent::ParentChange:
        watchSiblings();
        [[fallthrough]];
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Move:
    case QEvent::Resize:
        updateFrameOut();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

// Watches the window for exposures, and the parent and siblings for changes of place: a
// sibling that shows over the picture (the idle display coming back, say) must not be drawn
// over, so frames then take the way through the widget, which the sibling covers.
bool VideoDisplay::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Expose:
        // What the window's store holds for this place is the frame painted last, older than
        // those put since: marked for painting, it is painted anew before it shows.
        if (watched == m_window)
            update();
        break;
    case QEvent::ChildAdded:
        if (watched == parent())
            watchSiblings();
        break;
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::ZOrderChange:
        updateFrameOut();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void VideoDisplay::watchSiblings() {
    if (!m_out || !parent())
        return;
    unwatchSiblings();
    parent()->installEventFilter(this);
    for (QObject* sibling : parent()->children()) {
        if (sibling != this && sibling->isWidgetType())
            sibling->installEventFilter(this);
    }
}

void VideoDisplay::unwatchSiblings() {
    if (!parent())
        return;
    parent()->removeEventFilter(this);
    for (QObject* sibling : parent()->children())
        sibling->removeEventFilter(this);
}

void VideoDisplay::updateFrameOut() {
    if (!m_out)
        return;
    bool open = isVisible() && devicePixelRatioF() == 1.0 && window()->windowHandle();
    if (open) {
        const QRect here = geometry();
        for (QObject* sibling : parent()->children()) {
            auto* widget = qobject_cast<QWidget*>(sibling);
            if (widget && widget != this && widget->isVisible() && !widget->isWindow() &&
                widget->geometry().intersects(here))
                open = false;
        }
    }
    if (!open) {
        m_out->setTarget(0, QRect());
        return;
    }
    if (m_window != window()->windowHandle()) {
        if (m_window)
            m_window->removeEventFilter(this);
        m_window = window()->windowHandle();
        m_window->installEventFilter(this);
    }
    m_out->setTarget(quint32(window()->winId()), QRect(mapTo(window(), QPoint()), size()));
}

void VideoDisplay::paintEvent(QPaintEvent*) {
    // Ancestors that moved inside the window move the picture with them.
    updateFrameOut();
    QPainter painter(this);
    const QImage shown = frame();
    if (shown.isNull())
        painter.fillRect(rect(), Qt::black);
    else
        painter.drawImage(rect(), shown);
}
