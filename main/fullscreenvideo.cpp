/*
 * A black, borderless window that covers one screen and deletes itself when closed. A left
 * double-click, Escape or F11 emits leaveRequested, and every resize emits resized so the owner
 * can fit the picture to the new rect().
 */
#include "fullscreenvideo.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>

FullScreenVideo::FullScreenVideo(QScreen* screen) : QWidget(nullptr, Qt::FramelessWindowHint) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Dunmere's Telvo Player"));
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);
    setScreen(screen);
    // Without a window manager nothing would size a full-screen window: it takes the
    // screen's size itself.
    setGeometry(screen->geometry());
}

void FullScreenVideo::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        emit leaveRequested();
}

// Other keys go on to QWidget's default handling.
void FullScreenVideo::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_F11)
        emit leaveRequested();
    else
        QWidget::keyPressEvent(event);
}

// The base handler runs first; resized follows once the new size is in place.
void FullScreenVideo::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    emit resized();
}
