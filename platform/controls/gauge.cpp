/*
 * Draws a progress bar with its percentage and turns clicks and drags on it into values. Each
 * setter returns early when nothing changes, then calls changed, which repaints. The value setters
 * also pass the percentage from before the change, so an accessibility event is sent only when the
 * whole percentage moves. The range setters pull Progress back inside the new range, while
 * setProgress ignores values outside it. paintEvent and pick use the same inner width, two pixels
 * less than the widget.
 */
#include "gauge.h"

#include "controlaccess.h"
#include "pixels.h"

#include <QAccessible>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

TGauge::TGauge(QWidget* parent) : QWidget(parent) {
    // paintEvent covers every pixel with the image, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    controlaccess::install();
}

void TGauge::setForeColor(const QColor& color) {
    if (color == m_foreColor)
        return;
    m_foreColor = color;
    changed();
}

void TGauge::setBackColor(const QColor& color) {
    if (color == m_backColor)
        return;
    m_backColor = color;
    changed();
}

void TGauge::setMinValue(qint32 value) {
    if (value == m_min)
        return;
    const int percent = PercentDone();
    m_min = value;
    // Progress follows a raised minimum: on 0..100 at 20, MinValue 50 gives Progress 50.
    if (m_progress < m_min)
        m_progress = m_min;
    changed(percent);
}

void TGauge::setMaxValue(qint32 value) {
    if (value == m_max)
        return;
    const int percent = PercentDone();
    m_max = value;
    if (m_progress > m_max)
        m_progress = m_max;
    changed(percent);
}

void TGauge::setProgress(qint32 value) {
    if (value == m_progress || value < m_min || value > m_max)
        return;
    const int percent = PercentDone();
    m_progress = value;
    changed(percent);
}

void TGauge::setShowText(bool on) {
    if (on == m_showText)
        return;
    m_showText = on;
    changed();
}

int TGauge::PercentDone() const {
    // The range is computed in 64 bits, so a span as wide as all of qint32 does not overflow. For
    // example, -10..10 at 0 gives 10 * 100 / 20 = 50.
    const qint64 range = qint64(m_max) - m_min;
    if (range <= 0)
        return 0;
    return int((qint64(m_progress) - m_min) * 100 / range);
}

QString TGauge::PercentText() const {
    return QStringLiteral("%1%").arg(PercentDone());
}

int TGauge::filledWidth(qint64 progress, qint64 min, qint64 max, int width) {
    if (max <= min)
        return 0;
    // The width is truncated: progress 50 over 0..200 in 98 pixels gives 24.
    return int((progress - min) * width / (max - min));
}

qint32 TGauge::valueAt(int x, qint64 min, qint64 max, int width) {
    if (max <= min || width <= 0)
        return qint32(min);
    const qint64 offset = std::clamp<qint64>(x, 0, width);
    // Half the width is added to round to the nearest value. Over 0..100 in 98 pixels, x = 49
    // gives 4949 / 98 = 50, x = 0 gives 0, and x = 98 gives 100.
    return qint32(min + (offset * (max - min) + width / 2) / width);
}

// The bar lies inside a one-pixel border.
void TGauge::pick(const QPoint& point) {
    // The x offset of 1 and the width less 2 match the inner rectangle that paintEvent fills.
    emit valuePicked(valueAt(point.x() - 1, m_min, m_max, width() - 2));
}

void TGauge::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        pick(event->position().toPoint());
}

void TGauge::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton)
        pick(event->position().toPoint());
}

void TGauge::changed(int percentBefore) {
    update();
    // Assistive technology reads the percentage: it hears of a change only when that moves.
    if (percentBefore >= 0 && PercentDone() != percentBefore) {
        QAccessibleValueChangeEvent event(this, PercentDone());
        QAccessible::updateAccessibility(&event);
    }
}

// The frame is drawn whole into an image and copied in one step: a thin border, the bar,
// and the text in the bar's colour over the empty part and the back colour over the
// filled part, so it reads on both.
void TGauge::paintEvent(QPaintEvent*) {
    const qreal dpr = devicePixelRatioF();
    // The image is rebuilt only when the widget size or the device pixel ratio changes.
    if (m_frame.size() != size() * dpr || m_frame.devicePixelRatio() != dpr)
        m_frame = pixels::deviceImage(size(), dpr);
    {
        QPainter p(&m_frame);
        const QRect outer = rect();
        p.fillRect(outer, Qt::black);
        const QRect inner = outer.adjusted(1, 1, -1, -1);
        p.fillRect(inner, m_backColor);
        const int filled = filledWidth(m_progress, m_min, m_max, inner.width());
        const QRect bar(inner.left(), inner.top(), filled, inner.height());
        p.fillRect(bar, m_foreColor);
        if (m_showText) {
            p.setFont(font());
            const QString text = PercentText();
            // The text is drawn twice with clips that do not overlap: first over the empty part,
            // then over the bar.
            p.setClipRect(inner.adjusted(filled, 0, 0, 0));
            p.setPen(m_foreColor);
            p.drawText(inner, Qt::AlignCenter, text);
            p.setClipRect(bar);
            p.setPen(m_backColor);
            p.drawText(inner, Qt::AlignCenter, text);
        }
    }
    QPainter(this).drawImage(0, 0, m_frame);
}
