#pragma once

#include <QIcon>
#include <QImage>
#include <QPen>
#include <QPixmap>
#include <QSize>

class QPainter;

// Drawing at device pixels: the controls draw with logical coordinates into images that have
// the screen's device pixel ratio, so their shapes stay sharp at any scale, and the 16-colour
// pictures are enlarged by whole factors, each pixel a square block, never smoothed.
namespace pixels {

// An image for a picture of Size logical pixels at Ratio device pixels per pixel; a painter
// on it takes logical coordinates.
QImage deviceImage(QSize Size, qreal Ratio, QImage::Format Format = QImage::Format_RGB32);

// Moves Canvas so that shapes outlined with a one-pixel pen cover whole device pixels, the
// same ones their pixels cover in the 1x picture; at 1x it moves nothing. Shapes filled
// without a pen and copied images must be drawn without it: they need no shift. Returns the
// shift, for undoing it with Canvas.translate(-shift, -shift).
qreal alignOutlines(QPainter& Canvas);
qreal outlineShift(qreal Ratio);
// A one-pixel pen for such outlines whose corners stay square at any ratio (the default
// bevelled join cuts a device pixel off each corner of a wider pen).
QPen outlinePen(const QColor& Colour);

// Ratio rounded up to a whole factor, at least 1.
int wholeFactor(qreal Ratio);

// Picture enlarged Factor times, each pixel a Factor x Factor block, with Factor as its device
// pixel ratio, so it keeps its logical size.
QPixmap enlarged(const QPixmap& Picture, int Factor);

// Picture for the screens in use: enlarged by the whole factor of the largest device pixel
// ratio among them. A screen of ratio 1 shows it reduced by that factor without smoothing,
// which gives back Picture itself.
QPixmap forScreens(const QPixmap& Picture);

// Adds Picture to Icon at every whole factor up to that of the screens in use, so the icon
// engine finds an exact image for each.
void addToIcon(QIcon& Icon, const QPixmap& Picture, QIcon::Mode Mode = QIcon::Normal);
// An icon of Picture alone, filled that way.
QIcon pictureIcon(const QPixmap& Picture);

} // namespace pixels
