#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace media {
class X11FrameOut;
}

// Paints the video frames it is handed, each in one step over its whole area. Hidden until
// the first frame and again when cleared, so what lies beneath shows through.
//
// On X11 the frames after the first can go to the screen without it: frameOut() puts them
// straight onto this widget's place in its window while it shows, unscaled and uncovered.
class VideoDisplay : public QWidget {
    Q_OBJECT
public:
    explicit VideoDisplay(QWidget* parent);
    ~VideoDisplay() override;

    void showFrame(const QImage& frame);
    void clear();
    // The frame on show: the newest that newest gives, else the last one handed over.
    QImage frame() const;
    void setNewestFrame(std::function<QImage()> newest);
    // Null where frames cannot bypass the widget.
    const std::shared_ptr<media::X11FrameOut>& frameOut() const { return m_out; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void watchSiblings();
    void unwatchSiblings();
    void updateFrameOut();

    QImage m_frame;
    std::function<QImage()> m_newest;
    std::shared_ptr<media::X11FrameOut> m_out;
    QPointer<QWindow> m_window; // watched for exposures
};
