/*
 * A value control and a round knob built on it. SetMin, SetMax and SetPosition each store the new
 * number and then call AdjustRange, which repairs the bounds and clamps Position. Only when the
 * clamped value differs from the old one does it emit OnChange, copy the text to the linked
 * control and tell assistive technology. Presses and drags go through the replaceable OnMouseDown
 * and OnMouseMove, and by default reach the subclass's hit test and point-to-value mapping. Keys
 * and wheel notches step through positionForKey and SetPosition. TRotaryKnob turns a point into an
 * angle and then a value, and its drawing advances the glint counter on every paint.
 */
#include "mmgadget.h"

#include "gadgetaccess.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMetaProperty>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <cstdlib>
#include <limits>

using namespace mmgadget;

TRangeControl::TRangeControl(QWidget* Owner) : QWidget(Owner) {
    // Every paint covers the whole control, so Qt need not erase it first; that and the
    // off-screen image keep a dragged control from flickering.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    gadgetaccess::install();
    // Late-bound, so a subclass's override of either operation is the one called.
    OnMouseDown = [this](QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift,
                         int X, int Y) { RangeMouseDown(Sender, Button, Shift, X, Y); };
    OnMouseMove = [this](QObject* Sender, Qt::KeyboardModifiers Shift, int X, int Y) {
        RangeMouseMove(Sender, Shift, X, Y);
    };
}

// Passing the current Position as the old one reports a change only if clamping moves it. With Min
// 0 and Position 5, SetMin(8) raises Position to 8 and raises OnChange.
void TRangeControl::SetMin(std::int16_t Value) {
    if (Value == FMin)
        return;
    FMin = Value;
    AdjustRange(FPosition);
}

void TRangeControl::SetMax(std::int16_t Value) {
    if (Value == FMax)
        return;
    FMax = Value;
    AdjustRange(FPosition);
}

// The old value is kept so the clamped result is compared with it. With Max 10 and Position 10,
// SetPosition(12) clamps back to 10, so no OnChange is raised, though the control still repaints.
void TRangeControl::SetPosition(std::int16_t Value) {
    if (Value == FPosition)
        return;
    const std::int16_t oldPosition = FPosition;
    FPosition = Value;
    AdjustRange(oldPosition);
}

// With Max 10, a Min of 12 becomes 9, so Min stays one below Max. At Max -32768 the bounds become
// -32768 and -32767.
void TRangeControl::AdjustRange(std::int16_t OldPosition) {
    if (FMin >= FMax) {
        // The lower bound yields; only at the lowest 16-bit value, where it has no room
        // below, does the upper bound move up one instead.
        if (FMax == std::numeric_limits<std::int16_t>::min())
            FMax = FMax + 1;
        FMin = FMax - 1;
    }
    if (FPosition > FMax)
        FPosition = FMax;
    if (FPosition < FMin)
        FPosition = FMin;
    if (FPosition != OldPosition) {
        DoChange();
        UpdateControl();
        QAccessibleValueChangeEvent event(this, int(FPosition));
        QAccessible::updateAccessibility(&event);
    }
    // At once rather than at the next idle paint, so the drawing follows a drag.
    repaint();
}

void TRangeControl::DoChange() {
    emit OnChange(this);
}

// A widget with a writable text property gets the number there; any other widget shows it in its
// window title. The QPointer reads null once the linked widget is gone.
void TRangeControl::UpdateControl() {
    if (!FControl)
        return;
    const QString text = QString::number(FPosition);
    const QMetaObject* meta = FControl->metaObject();
    const int index = meta->indexOfProperty("text");
    if (index >= 0 && meta->property(index).isWritable())
        FControl->setProperty("text", text);
    else
        FControl->setWindowTitle(text);
}

void TRangeControl::SetControl(QWidget* Value) {
    if (Value == FControl)
        return;
    FControl = Value;
    UpdateControl();
}

void TRangeControl::SetColor(TColor Value) {
    if (Value == FColor)
        return;
    FColor = Value;
    update();
}

// Only a left press on the knob's face sets a value. A left press elsewhere still starts the
// capture, so a following move sets one.
void TRangeControl::RangeMouseDown(QObject*, Qt::MouseButton Button, Qt::KeyboardModifiers, int X,
                                   int Y) {
    if (Button != Qt::LeftButton)
        return;
    const QPoint p(X, Y);
    if (PointInControl(p))
        SetPositionFromPoint(p);
}

// While captured, moves outside the control still set a value, since only the angle from the
// centre counts.
void TRangeControl::RangeMouseMove(QObject*, Qt::KeyboardModifiers, int X, int Y) {
    if (MouseCapture())
        SetPositionFromPoint(QPoint(X, Y));
}

// The focus mark is drawn after the control, so it lies on top.
void TRangeControl::Paint(QPainter& Canvas) {
    paintThroughImage(Canvas, size(), [this](QPainter& p) {
        DrawControl(p);
        if (hasFocus())
            drawFocusMark(p, rect());
    });
}

void TRangeControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Paint(painter);
}

// Capture is set before the handler runs, so a replaced OnMouseDown still starts a drag for
// RangeMouseMove.
void TRangeControl::mousePressEvent(QMouseEvent* Event) {
    // Qt keeps delivering the mouse to this control until the buttons are released.
    if (Event->button() == Qt::LeftButton)
        FMouseCapture = true;
    const QPoint p = Event->position().toPoint();
    if (OnMouseDown)
        OnMouseDown(this, Event->button(), Event->modifiers(), p.x(), p.y());
}

void TRangeControl::mouseMoveEvent(QMouseEvent* Event) {
    const QPoint p = Event->position().toPoint();
    if (OnMouseMove)
        OnMouseMove(this, Event->modifiers(), p.x(), p.y());
}

void TRangeControl::mouseReleaseEvent(QMouseEvent* Event) {
    if (Event->button() == Qt::LeftButton)
        FMouseCapture = false;
}

void TRangeControl::hideEvent(QHideEvent* Event) {
    // A hidden control gets no release: end the drag here.
    FMouseCapture = false;
    QWidget::hideEvent(Event);
}

void TRangeControl::changeEvent(QEvent* Event) {
    // The system colours come from the palette.
    if (Event->type() == QEvent::PaletteChange)
        update();
    QWidget::changeEvent(Event);
}

void TRangeControl::keyPressEvent(QKeyEvent* Event) {
    const std::optional<int> target = positionForKey(Event->key(), FPosition, FMin, FMax);
    // Keys held with Shift, Ctrl or Alt pass on to the parent. Keypad arrows count as plain keys.
    if (!target || (Event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        QWidget::keyPressEvent(Event);
        return;
    }
    SetPosition(static_cast<std::int16_t>(*target));
}

// The larger axis wins. A delta of (0, 240) gives two notches, and so two Up steps; each one that
// moves the value raises OnChange.
void TRangeControl::wheelEvent(QWheelEvent* Event) {
    const QPoint delta = Event->angleDelta();
    const int notches = wheelNotches(
        std::abs(delta.y()) >= std::abs(delta.x()) ? delta.y() : delta.x(), m_wheelRemainder);
    // One notch, one step: each its own change.
    for (int i = 0; i < std::abs(notches); ++i) {
        const int key = notches > 0 ? Qt::Key_Up : Qt::Key_Down;
        SetPosition(static_cast<std::int16_t>(*positionForKey(key, FPosition, FMin, FMax)));
    }
    Event->accept();
}

// Repaints to draw or drop the focus mark.
void TRangeControl::focusInEvent(QFocusEvent* Event) {
    update();
    QWidget::focusInEvent(Event);
}

void TRangeControl::focusOutEvent(QFocusEvent* Event) {
    update();
    QWidget::focusOutEvent(Event);
}

TRotaryKnob::TRotaryKnob(QWidget* Owner) : TRangeControl(Owner) {
    resize(30, 30);
}

void TRotaryKnob::SetIndicatorColor(TColor Value) {
    if (Value == FIndicatorColor)
        return;
    FIndicatorColor = Value;
    update();
}

KnobGeometry TRotaryKnob::GetKnobGeometry() const {
    return knobGeometry(width(), height());
}

bool TRotaryKnob::PointInControl(QPoint P) {
    return pointInKnob(GetKnobGeometry(), P);
}

// A point straight below the centre has angle 0, under 35 degrees, so it gives Min.
void TRotaryKnob::SetPositionFromPoint(QPoint P) {
    const KnobGeometry g = GetKnobGeometry();
    const int theta = knobAngle(P.x() - g.CentreX, P.y() - g.CentreY);
    SetPosition(static_cast<std::int16_t>(positionFromAngle(theta, Min(), Max())));
}

void TRotaryKnob::DrawControl(QPainter& Canvas) {
    const QPalette& pal = palette();
    const KnobGeometry g = GetKnobGeometry();
    const int L = g.Left, T = g.Top, R = g.Right, B = g.Bottom;
    const int CX = g.CentreX, CY = g.CentreY;
    // The shadow colour is resolved to RGB once, because ShadeColor works on channel values.
    const TColor shadowRGB = ColorToRGB(clBtnShadow, pal);

    Canvas.setPen(Qt::NoPen);
    Canvas.fillRect(rect(), toQColor(Color(), pal));

    // The drop shadow is the face's ellipse moved 3 pixels right and down, in the shadow colour
    // darkened by 25 percent.
    Canvas.setBrush(toQColor(ShadeColor(shadowRGB, -25), pal));
    drawEllipse(Canvas, L + 3, T + 3, R + 3, B + 3);

    Canvas.setBrush(toQColor(clBtnFace, pal));
    drawEllipse(Canvas, L, T, R, B);

    // The offsets are mirrored through the centre. The shadow wedges end at the top and bottom of
    // the circle, and the highlight wedges end at its left and right.
    const QPoint o = glintOffset(g.Radius, FGlint);
    Canvas.setBrush(toQColor(clBtnShadow, pal));
    drawPie(Canvas, L, T, R, B, QPoint(CX + o.x(), CY - o.y()), QPoint(CX, T));
    drawPie(Canvas, L, T, R, B, QPoint(CX - o.x(), CY + o.y()), QPoint(CX, B));

    Canvas.setBrush(toQColor(clBtnHighlight, pal));
    drawPie(Canvas, L, T, R, B, QPoint(CX - o.x(), CY - o.y()), QPoint(L, CY));
    drawPie(Canvas, L, T, R, B, QPoint(CX + o.x(), CY + o.y()), QPoint(R, CY));

    // The outline is drawn after the wedges, with no brush, so their edges lie under one dark
    // ring.
    Canvas.setPen(toQColor(ShadeColor(shadowRGB, -50), pal));
    Canvas.setBrush(Qt::NoBrush);
    drawEllipse(Canvas, L, T, R, B);

    const QPoint dot = indicatorCentre(g, Position(), Min(), Max());
    const int d = indicatorRadius(g.Radius);
    const QColor indicator = toQColor(FIndicatorColor, pal);
    Canvas.setPen(indicator);
    Canvas.setBrush(indicator);
    drawEllipse(Canvas, dot.x() - d, dot.y() - d, dot.x() + d, dot.y() + d);

    // Each paint moves the glint, including the repaint AdjustRange makes at every value change
    // during a drag.
    AdvanceGlint();
}

void TRotaryKnob::AdvanceGlint() {
    stepGlint(FGlint, FGlintStep);
}
