#include "videodisplay.h"

#include <QPainter>

VideoDisplay::VideoDisplay(QWidget* parent) : QWidget(parent) {
    // Every frame covers the whole widget: nothing needs erasing first, so nothing flickers.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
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

void VideoDisplay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (m_frame.isNull())
        painter.fillRect(rect(), Qt::black);
    else
        painter.drawImage(rect(), m_frame);
}
