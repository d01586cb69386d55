#include "marque.h"

#include "fonts.h"
#include "marqueaccess.h"
#include "pixels.h"

#include <QAccessible>
#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QTimerEvent>

#include <chrono>

namespace {

const QBrush RedBrush(marque::toQColor(marque::clRed));
const QBrush YellowBrush(marque::toQColor(marque::clYellow));
const QBrush LimeBrush(marque::toQColor(marque::clLime));
constexpr uint OpaqueBlack = 0xFF000000;

quint32 ClockSeed() {
    const auto ticks = std::chrono::system_clock::now().time_since_epoch().count();
    return quint32(quint64(ticks) ^ (quint64(ticks) >> 32));
}

QPainter::CompositionMode CombiningMode(KVMarque::tballstyle type) {
    switch (type) {
    case KVMarque::Translucent:
        return QPainter::RasterOp_SourceXorDestination;
    case KVMarque::Spotlight:
        return QPainter::RasterOp_SourceAndDestination;
    case KVMarque::Transparent:
    case KVMarque::Opaque:
        break;
    }
    return QPainter::RasterOp_SourceOrDestination;
}

// QPainter's outlined shapes cover one pixel more than their rectangle each way; a box's
// shape stops one pixel short of its right and bottom. The shapes are drawn through a painter
// that pixels::alignOutlines has moved.
QRect OutlineRect(const marque::Box& box) {
    return QRect(box.Left, box.Top, box.Right - box.Left - 1, box.Bottom - box.Top - 1);
}

} // namespace

KVMarque::KVMarque(QWidget* parent) : QWidget(parent), BallBrush(marque::toQColor(FBallColor)) {
    // Every frame covers the whole widget, so there is no background to erase first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(75, 25);
    setFont(fonts::layoutFont(QStringLiteral("TimesNewRoman"), height()));
    update();
    marqueaccess::install();
}

KVMarque::~KVMarque() {
    FActive = false;
    if (FTimerID != 0)
        killTimer(FTimerID);
    FTimerID = 0;
}

void KVMarque::SetActive(bool value) {
    if (FTimerID != 0)
        killTimer(FTimerID);
    FTimerID = 0;
    if (value)
        FTimerID = startTimer(TickMilliseconds);
    FActive = value;
    if (value)
        StartMotion();
}

void KVMarque::SetBackColor(TColor value) {
    if (value == FBackColor)
        return;
    FBackColor = value;
    update();
}

void KVMarque::SetCaption(const QString& value) {
    const QString caption = value.left(MaxCaptionLength);
    if (caption == FCaption)
        return;
    FCaption = caption;
    CaptionHeight = -1;
    update();
    QAccessibleEvent event(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

void KVMarque::SetBallColor(TColor value) {
    if (value == FBallColor)
        return;
    FBallColor = value;
    BallBrush = QBrush(marque::toQColor(value));
    update();
}

void KVMarque::SetBallSize(int value) {
    if (value == FBallSize)
        return;
    if (value >= 0 && value <= 200)
        FBallSize = qint16(value);
    update();
}

void KVMarque::SetBallType(tballstyle value) {
    if (value == FBallType || value > Spotlight)
        return;
    FBallType = value;
    update();
}

void KVMarque::SetBallCount(int value) {
    if (value == FBallCount)
        return;
    if (value >= 0 && value <= marque::MaxBalls)
        FBallCount = qint16(value);
    update();
}

void KVMarque::SetBallSpeed(int value) {
    if (value >= 0 && value <= 10)
        FBallSpeed = qint16(value);
}

void KVMarque::SetTextSpeed(int value) {
    if (value >= 0 && value <= 5)
        FTextSpeed = qint16(value);
}

void KVMarque::SetFontColor(TColor value) {
    if (value == FFontColor)
        return;
    FFontColor = value;
    CaptionHeight = -1;
    update();
}

void KVMarque::StartMotion() {
    FRandom.seed(FSeed ? *FSeed : ClockSeed());
    marque::StartMotion(FMotion, FBallCount, width(), height(), FRandom);
}

void KVMarque::StepMotion() {
    marque::StepMotion(FMotion, FBallCount, FBallSpeed, FTextSpeed, width(), height());
}

void KVMarque::timerEvent(QTimerEvent* event) {
    if (event->timerId() != FTimerID || FTimerID == 0) {
        QWidget::timerEvent(event);
        return;
    }
    StepMotion();
    // Drawn at once rather than queued, so each tick shows exactly one step.
    repaint();
}

void KVMarque::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange)
        CaptionHeight = -1;
    QWidget::changeEvent(event);
}

void KVMarque::paintEvent(QPaintEvent*) {
    Paint();
    if (BallBitmap.isNull())
        return;
    QPainter screen(this);
    screen.setCompositionMode(QPainter::CompositionMode_Source);
    screen.drawImage(0, 0, BallBitmap);
}

void KVMarque::RenderCaption(int height, qreal ratio) {
    CaptionHeight = height;
    CaptionRatio = ratio;
    const QFont drawingFont = marque::CellFont(font(), height);
    const QFontMetrics metrics(drawingFont);
    FMotion.CaptionWidth = metrics.horizontalAdvance(FCaption);
    // Italic glyphs reach past their advance, so the strip spans the ink as well, with a
    // pixel to spare for antialiasing.
    const QRect ink = metrics.boundingRect(FCaption);
    CaptionInkLeft = std::min(0, ink.left() - 1);
    const int inkRight = std::max(FMotion.CaptionWidth, ink.right() + 2);
    if (FCaption.isEmpty()) {
        CaptionStrip = QImage();
        return;
    }
    CaptionStrip = pixels::deviceImage(QSize(inkRight - CaptionInkLeft, height), ratio);
    CaptionStrip.fill(OpaqueBlack);
    QPainter painter(&CaptionStrip);
    painter.setFont(drawingFont);
    painter.setPen(marque::toQColor(FFontColor));
    painter.drawText(-CaptionInkLeft, metrics.ascent(), FCaption);
}

void KVMarque::Paint() {
    const int w = width();
    const int h = height();
    if (w <= 0 || h <= 0)
        return;
    // Drawn at device pixels: the layers are combined pixel by pixel at the screen's own
    // resolution, so the operations give the same colours at any scale.
    const qreal ratio = devicePixelRatioF();
    if (TextBitmap.size() != QSize(w, h) * ratio || TextBitmap.devicePixelRatio() != ratio) {
        TextBitmap = pixels::deviceImage(QSize(w, h), ratio);
        BallBitmap = pixels::deviceImage(QSize(w, h), ratio);
    }
    if (CaptionHeight != h || CaptionRatio != ratio)
        RenderCaption(h, ratio);

    // Caption layer: black, with the caption's cells at (TextPos, 0).
    TextBitmap.fill(OpaqueBlack);
    if (!CaptionStrip.isNull()) {
        QPainter text(&TextBitmap);
        text.setCompositionMode(QPainter::CompositionMode_Source);
        text.drawImage(FMotion.TextPos + CaptionInkLeft, 0, CaptionStrip);
    }

    // Ball layer: the shapes on black, then the caption layer combined into it.
    BallBitmap.fill(OpaqueBlack);
    QPainter balls(&BallBitmap);
    balls.setPen(pixels::outlinePen(Qt::black));
    balls.setBrush(BallBrush);
    const qreal shift = pixels::alignOutlines(balls);
    DrawShapes(balls);
    balls.translate(-shift, -shift);
    balls.setCompositionMode(CombiningMode(FBallType));
    balls.drawImage(0, 0, TextBitmap);
    if (FBallType == Opaque && FBallSize > 0) {
        // Circles over every ball, in the brush the shapes left behind.
        balls.setCompositionMode(QPainter::CompositionMode_SourceOver);
        pixels::alignOutlines(balls);
        if (FActive) {
            for (int i = 0; i < FBallCount; ++i)
                balls.drawEllipse(OutlineRect(marque::BallBox(FMotion.Balls[i], FBallSize)));
        } else {
            balls.drawEllipse(OutlineRect(marque::BallBox(marque::Ball{}, FBallSize)));
        }
    }
}

void KVMarque::DrawShapes(QPainter& painter) {
    if (FBallSize == 0)
        return; // a point-sized box has no shape
    if (!FActive) {
        // A stopped marquee shows a quarter disc in its top-left corner instead of the balls.
        painter.drawEllipse(OutlineRect(marque::BallBox(marque::Ball{}, FBallSize)));
        return;
    }
    const int count = std::min<int>(FBallCount, 4);
    for (int i = 0; i < count; ++i) {
        const marque::Box box = marque::BallBox(FMotion.Balls[i], FBallSize);
        switch (i) {
        case 0: {
            const auto corners = marque::TriangleCorners(box);
            painter.drawPolygon(corners.data(), int(corners.size()));
            break;
        }
        case 1:
            painter.setBrush(RedBrush);
            painter.drawRect(OutlineRect(box));
            break;
        case 2:
            painter.setBrush(YellowBrush);
            painter.drawEllipse(OutlineRect(box));
            break;
        case 3:
            painter.setBrush(LimeBrush);
            painter.drawEllipse(
                OutlineRect(marque::Box{box.Left, box.Top, box.Right + 4, box.Bottom}));
            break;
        }
    }
}
