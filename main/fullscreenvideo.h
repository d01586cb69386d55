#pragma once

#include <QWidget>

// A window of its own that fills the screen for a video: black, borderless, the picture
// painted in it by the button bar as in the view panel. Double-click, Escape or F11 ask to
// leave it.
class FullScreenVideo : public QWidget {
    Q_OBJECT
public:
    explicit FullScreenVideo(QScreen* screen);

signals:
    void leaveRequested();
    void resized();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};
