#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

// A horizontal progress bar with its percentage centred on it. An assignment to Progress
// outside [MinValue, MaxValue] is ignored; setters repaint only on change. Assistive
// technology sees a progress bar with the percentage (controlaccess.h).
class TGauge : public QWidget {
    Q_OBJECT
    Q_PROPERTY(GaugeKind Kind READ Kind WRITE setKind)
    Q_PROPERTY(QColor ForeColor READ ForeColor WRITE setForeColor)
    Q_PROPERTY(QColor BackColor READ BackColor WRITE setBackColor)
    Q_PROPERTY(int MinValue READ MinValue WRITE setMinValue)
    Q_PROPERTY(int MaxValue READ MaxValue WRITE setMaxValue)
    Q_PROPERTY(int Progress READ Progress WRITE setProgress)
    Q_PROPERTY(bool ShowText READ ShowText WRITE setShowText)
public:
    enum GaugeKind { gkHorizontalBar };
    Q_ENUM(GaugeKind)

    explicit TGauge(QWidget* parent = nullptr);

    GaugeKind Kind() const { return m_kind; }
    void setKind(GaugeKind kind) { m_kind = kind; }
    QColor ForeColor() const { return m_foreColor; }
    void setForeColor(const QColor& color);
    QColor BackColor() const { return m_backColor; }
    void setBackColor(const QColor& color);
    qint32 MinValue() const { return m_min; }
    void setMinValue(qint32 value);
    qint32 MaxValue() const { return m_max; }
    void setMaxValue(qint32 value);
    qint32 Progress() const { return m_progress; }
    void setProgress(qint32 value);
    bool ShowText() const { return m_showText; }
    void setShowText(bool on);

    // The whole percentage done: (Progress - MinValue) * 100 / (MaxValue - MinValue),
    // truncated; 0 for an empty range.
    int PercentDone() const;
    // The text drawn on the bar, "37%".
    QString PercentText() const;

    // Pixels of width filled for progress in [min, max].
    static int filledWidth(qint64 progress, qint64 min, qint64 max, int width);
    // The value at x pixels into a bar width wide over [min, max], kept within the range.
    static qint32 valueAt(int x, qint64 min, qint64 max, int width);

signals:
    // The left button went down or was dragged at the bar's point for value.
    void valuePicked(qint32 value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    // Repaints; percentBefore (-1 for none) is the percentage before a change of the values.
    void changed(int percentBefore = -1);
    void pick(const QPoint& point);

    GaugeKind m_kind = gkHorizontalBar;
    QColor m_foreColor = Qt::black;
    QColor m_backColor = Qt::white;
    qint32 m_min = 0;
    qint32 m_max = 100;
    qint32 m_progress = 0;
    bool m_showText = true;
    QImage m_frame;
};
