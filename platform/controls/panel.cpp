/*
 * A framed widget that draws up to two nested bevels and a centred caption on a button-coloured
 * face. Each setter ignores an unchanged value, stores the new one and calls updateMargins. That
 * sets the contents margins to the total bevel width and repaints, so widgets laid out in the
 * panel sit inside the bevels.
 */
#include "panel.h"

#include "controlaccess.h"

#include <QAccessible>
#include <QPainter>

namespace {

// Draws a bevel of width rings and shrinks r by a pixel on every side per ring. Because r is a
// reference, the next bevel and the caption start inside this one. With width 2 on a 100×50 panel,
// r ends at 96×46.
void drawBevel(QPainter& p, QRect& r, TPanel::PanelBevel bevel, int width, const QPalette& pal) {
    if (bevel == TPanel::bvNone)
        return;
    const QColor light = pal.color(QPalette::Light);
    const QColor dark = pal.color(QPalette::Dark);
    const QColor topLeft = bevel == TPanel::bvRaised ? light : dark;
    const QColor bottomRight = bevel == TPanel::bvRaised ? dark : light;
    for (int i = 0; i < width; ++i) {
        p.setPen(topLeft);
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(bottomRight);
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
        r.adjust(1, 1, -1, -1);
    }
}

} // namespace

TPanel::TPanel(QWidget* parent) : QFrame(parent) {
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    updateMargins();
    controlaccess::install();
}

void TPanel::setBevelOuter(PanelBevel bevel) {
    if (bevel == m_outer)
        return;
    m_outer = bevel;
    updateMargins();
}

void TPanel::setBevelInner(PanelBevel bevel) {
    if (bevel == m_inner)
        return;
    m_inner = bevel;
    updateMargins();
}

void TPanel::setBevelWidth(int width) {
    // A width below 1 is ignored, so each drawn bevel is at least one pixel.
    if (width == m_bevelWidth || width < 1)
        return;
    m_bevelWidth = width;
    updateMargins();
}

void TPanel::setCaption(const QString& caption) {
    if (caption == m_caption)
        return;
    m_caption = caption;
    update();
    // Assistive technology may read the caption as the panel's name, so it is told of the change.
    QAccessibleEvent event(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

void TPanel::updateMargins() {
    // Each bevel that is not bvNone adds the bevel width. Two bevels of width 3 give a margin of 6
    // on every side.
    const int m = (m_outer != bvNone ? m_bevelWidth : 0) + (m_inner != bvNone ? m_bevelWidth : 0);
    setContentsMargins(m, m, m, m);
    update();
}

void TPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QRect r = rect();
    drawBevel(p, r, m_outer, m_bevelWidth, palette());
    drawBevel(p, r, m_inner, m_bevelWidth, palette());
    if (!m_caption.isEmpty()) {
        p.setFont(font());
        p.setPen(palette().color(QPalette::WindowText));
        // r is now inside both bevels, so the caption is centred on the face.
        p.drawText(r, Qt::AlignCenter, m_caption);
    }
}
