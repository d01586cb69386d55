#pragma once

#include "knobmath.h"

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>

// A control holding one value, Position, kept within Min < Max. It raises OnChange once for
// every distinct new value, mirrors the value as text into a linked control, turns
// left-button presses and drags into values and paints through an off-screen image.
// Subclasses provide the hit test, the mapping of a point to a value and the drawing.
//
// It also takes the focus, shows it with a dotted mark round its edge, and answers the mouse
// wheel and the arrow, Page Up, Page Down, Home and End keys as a dial does, each step going
// through SetPosition. Assistive technology sees it as a slider (gadgetaccess.h).
class TRangeControl : public QWidget {
    Q_OBJECT
    Q_PROPERTY(mmgadget::TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(QWidget* Control READ Control WRITE SetControl)
    Q_PROPERTY(qint16 Max READ Max WRITE SetMax)
    Q_PROPERTY(qint16 Min READ Min WRITE SetMin)
    Q_PROPERTY(qint16 Position READ Position WRITE SetPosition)

public:
    using TMouseEvent = std::function<void(QObject* Sender, Qt::MouseButton Button,
                                           Qt::KeyboardModifiers Shift, int X, int Y)>;
    using TMouseMoveEvent =
        std::function<void(QObject* Sender, Qt::KeyboardModifiers Shift, int X, int Y)>;

    explicit TRangeControl(QWidget* Owner = nullptr);

    std::int16_t Min() const { return FMin; }
    std::int16_t Max() const { return FMax; }
    std::int16_t Position() const { return FPosition; }
    void SetMin(std::int16_t Value);
    void SetMax(std::int16_t Value);
    void SetPosition(std::int16_t Value);

    // The control whose text shows Position; the link clears itself when that control is
    // destroyed.
    QWidget* Control() const { return FControl; }
    void SetControl(QWidget* Value);

    // Background colour, button face by default.
    mmgadget::TColor Color() const { return FColor; }
    void SetColor(mmgadget::TColor Value);

    // True from a left-button press on the control until the left button is released.
    bool MouseCapture() const { return FMouseCapture; }

    // Press and drag handling; assigning another handler replaces the control's own.
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;

signals:
    void OnChange(QObject* Sender);

protected:
    virtual void SetPositionFromPoint(QPoint P) = 0;
    virtual void RangeMouseDown(QObject* Sender, Qt::MouseButton Button,
                                Qt::KeyboardModifiers Shift, int X, int Y);
    virtual void RangeMouseMove(QObject* Sender, Qt::KeyboardModifiers Shift, int X, int Y);
    virtual void DrawControl(QPainter& Canvas) = 0;
    virtual bool PointInControl(QPoint P) = 0;

    // Paints the whole control onto Canvas through an off-screen image.
    void Paint(QPainter& Canvas);

    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void hideEvent(QHideEvent* Event) override;
    void changeEvent(QEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void wheelEvent(QWheelEvent* Event) override;
    void focusInEvent(QFocusEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;

private:
    void AdjustRange(std::int16_t OldPosition);
    void DoChange();
    void UpdateControl();

    QPointer<QWidget> FControl;
    std::int16_t FMax = 10;
    std::int16_t FMin = 0;
    std::int16_t FPosition = 5;
    mmgadget::TColor FColor = mmgadget::clBtnFace;
    bool FMouseCapture = false;
    int m_wheelRemainder = 0;
};

// A round knob with a drop shadow, shaded sectors that turn a little at every redraw and a
// coloured indicator dot. The value sweeps 290 degrees clockwise from the lower left over
// the top to the lower right; the 70 degrees around straight down clamp to Min or Max.
class TRotaryKnob : public TRangeControl {
    Q_OBJECT
    Q_PROPERTY(mmgadget::TColor IndicatorColor READ IndicatorColor WRITE SetIndicatorColor)

public:
    explicit TRotaryKnob(QWidget* Owner = nullptr);

    mmgadget::TColor IndicatorColor() const { return FIndicatorColor; }
    void SetIndicatorColor(mmgadget::TColor Value);

    mmgadget::KnobGeometry GetKnobGeometry() const;

protected:
    void SetPositionFromPoint(QPoint P) override;
    void DrawControl(QPainter& Canvas) override;
    bool PointInControl(QPoint P) override;
    void AdvanceGlint();

private:
    mmgadget::TColor FIndicatorColor = mmgadget::clRed;
    std::int16_t FGlint = 0;
    std::int16_t FGlintStep = 2;
};
