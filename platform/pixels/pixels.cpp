#include "pixels.h"

#include <QGuiApplication>
#include <QPaintDevice>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace pixels {

QImage deviceImage(QSize Size, qreal Ratio, QImage::Format Format) {
    QImage image(Size * Ratio, Format);
    image.setDevicePixelRatio(Ratio);
    return image;
}

qreal outlineShift(qreal Ratio) {
    // A pen one logical pixel wide is Ratio device pixels wide and centred on its line; Qt
    // places a one-device-pixel line on the pixel right of and below it. Half a device pixel
    // less than half a logical pixel puts the wider line on the same pixels as the 1x one.
    return Ratio > 1 ? 0.5 - 0.5 / Ratio : 0;
}

qreal alignOutlines(QPainter& Canvas) {
    const qreal shift = outlineShift(Canvas.device()->devicePixelRatio());
    if (shift != 0)
        Canvas.translate(shift, shift);
    return shift;
}

QPen outlinePen(const QColor& Colour) {
    return QPen(Colour, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
}

int wholeFactor(qreal Ratio) {
    // A hair below a whole number counts as that number: ratios come from divisions.
    return std::max(1, int(std::ceil(Ratio - 0.01)));
}

QPixmap enlarged(const QPixmap& Picture, int Factor) {
    if (Picture.isNull() || Factor <= 1)
        return Picture;
    QPixmap big =
        Picture.scaled(Picture.size() * Factor, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    big.setDevicePixelRatio(Factor);
    return big;
}

namespace {

int screensFactor() {
    return qGuiApp ? wholeFactor(qGuiApp->devicePixelRatio()) : 1;
}

} // namespace

QPixmap forScreens(const QPixmap& Picture) {
    return enlarged(Picture, screensFactor());
}

void addToIcon(QIcon& Icon, const QPixmap& Picture, QIcon::Mode Mode) {
    for (int factor = 1; factor <= screensFactor(); ++factor)
        Icon.addPixmap(enlarged(Picture, factor), Mode);
}

QIcon pictureIcon(const QPixmap& Picture) {
    QIcon icon;
    addToIcon(icon, Picture);
    return icon;
}

} // namespace pixels
