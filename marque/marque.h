#pragma once

#include "marquegeometry.h"
#include "marquemotion.h"

#include <QBrush>
#include <QImage>
#include <QRandomGenerator>
#include <QString>
#include <QWidget>

#include <optional>

// An animated strip: the caption scrolls from right to left while up to four coloured shapes
// bounce about, the caption and the shapes combined pixel by pixel by `BallType`. The
// animation runs on a 50 ms timer of its own between SetActive(true) and SetActive(false);
// every frame is composed off screen and copied to the widget in one step.
//
// The caption is drawn in font() with its height replaced by the widget's height, in
// FontColor; the frame background is always black.
//
// Assistive technology sees a label reading the caption (marqueaccess.h); the frames are
// not announced.
class KVMarque : public QWidget {
    Q_OBJECT
    Q_PROPERTY(qint32 BackColor READ BackColor WRITE SetBackColor)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(qint32 BallColor READ BallColor WRITE SetBallColor)
    Q_PROPERTY(int BallSize READ BallSize WRITE SetBallSize)
    Q_PROPERTY(tballstyle BallType READ BallType WRITE SetBallType)
    Q_PROPERTY(int BallCount READ BallCount WRITE SetBallCount)
    Q_PROPERTY(int BallSpeed READ BallSpeed WRITE SetBallSpeed)
    Q_PROPERTY(int TextSpeed READ TextSpeed WRITE SetTextSpeed)
    Q_PROPERTY(qint32 FontColor READ FontColor WRITE SetFontColor)

public:
    using TColor = marque::TColor;

    // How the caption layer is combined with the ball layer: OR, XOR, OR with the balls
    // then drawn over as circles, AND.
    enum tballstyle : quint8 { Transparent, Translucent, Opaque, Spotlight };
    Q_ENUM(tballstyle)

    static constexpr int MaxCaptionLength = 255;
    static constexpr int TickMilliseconds = 50;

    explicit KVMarque(QWidget* parent = nullptr);
    ~KVMarque() override;

    // true: (re)starts the timer and the motion (caption at the right edge, balls scattered
    // anew); false: stops the timer, leaving the picture where it is. Draws nothing itself.
    void SetActive(bool value);
    bool Active() const { return FActive; }

    // Ignored out-of-range values leave a property as it was. BallSize and BallCount still
    // ask for a repaint then; BallSpeed and TextSpeed never do (they act at the next tick).
    TColor BackColor() const { return FBackColor; }
    void SetBackColor(TColor value);
    QString Caption() const { return FCaption; } // at most MaxCaptionLength characters
    void SetCaption(const QString& value);
    TColor BallColor() const { return FBallColor; }
    void SetBallColor(TColor value);
    int BallSize() const { return FBallSize; } // 0 to 200, the radius in pixels
    void SetBallSize(int value);
    tballstyle BallType() const { return FBallType; }
    void SetBallType(tballstyle value);
    int BallCount() const { return FBallCount; } // 0 to 10; only the first four are drawn
    void SetBallCount(int value);
    int BallSpeed() const { return FBallSpeed; } // 0 to 10 pixels per tick
    void SetBallSpeed(int value);
    int TextSpeed() const { return FTextSpeed; } // 0 to 5 pixels per tick
    void SetTextSpeed(int value);
    TColor FontColor() const { return FFontColor; }
    void SetFontColor(TColor value);

    // The motion of one tick and its restart, as the timer runs them.
    void StartMotion();
    void StepMotion();
    const marque::Motion& Motion() const { return FMotion; }
    // Places the balls and the caption directly, for previews and pictures of a given moment;
    // the caption width stays the one measured at the last frame.
    void SetMotion(const marque::Motion& motion) {
        FMotion.Balls = motion.Balls;
        FMotion.TextPos = motion.TextPos;
    }

    // Makes every later StartMotion seed its generator with `seed` instead of the clock, so
    // that the balls land in the same places each time.
    void SetRandomSeed(quint32 seed) { FSeed = seed; }

    // Identifier of the running animation timer, 0 while none runs.
    int TimerID() const { return FTimerID; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void Paint();
    void RenderCaption(int height, qreal ratio);
    void DrawShapes(QPainter& painter);

    TColor FBallColor = marque::clBlue;
    tballstyle FBallType = Transparent;
    qint16 FBallCount = 1;
    qint16 FBallSize = 25;
    TColor FBackColor = marque::clBlack;
    int FTimerID = 0;
    bool FActive = false;
    qint16 FTextSpeed = 1;
    qint16 FBallSpeed = 1;
    TColor FFontColor = marque::clWhite;
    QString FCaption;

    marque::Motion FMotion;
    QRandomGenerator FRandom;
    std::optional<quint32> FSeed;

    // Work surfaces, kept from frame to frame and re-created only when the size changes.
    QImage TextBitmap;
    QImage BallBitmap;
    // The caption rendered once in the drawing font; each frame only copies it into place.
    // It is rendered again when the caption, the font, its colour or the height changes.
    QImage CaptionStrip;
    int CaptionInkLeft = 0; // strip's left edge relative to the caption's left edge
    int CaptionHeight = -1; // height the strip was rendered for; -1 when stale
    qreal CaptionRatio = 1; // device pixel ratio the strip was rendered at
    QBrush BallBrush;
};
