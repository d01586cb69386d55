#pragma once

#include <QImage>
#include <QWidget>

// Paints the video frames it is handed, each in one step over its whole area. Hidden until
// the first frame and again when cleared, so what lies beneath shows through.
class VideoDisplay : public QWidget {
    Q_OBJECT
public:
    explicit VideoDisplay(QWidget* parent);

    void showFrame(const QImage& frame);
    void clear();
    const QImage& frame() const { return m_frame; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_frame;
};
