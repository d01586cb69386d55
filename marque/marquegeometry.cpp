/*
 * Shape and font helpers for a marquee frame: the square around a ball, the triangle inside a box,
 * and a font sized to fill a strip's height.
 */
#include "marquegeometry.h"

#include <QFontMetrics>

#include <algorithm>

namespace marque {

Box BallBox(const Ball& ball, int size) {
    return Box{ball.X - size, ball.Y - size, ball.X + size, ball.Y + size};
}

std::array<QPoint, 3> TriangleCorners(const Box& box) {
    return {QPoint(box.Left, box.Bottom), QPoint(box.Left + (box.Right - box.Left) / 2, box.Top),
            QPoint(box.Right, box.Bottom)};
}

QFont CellFont(const QFont& font, int cellHeight) {
    QFont cell(font);
    const int wanted = std::max(cellHeight, 1);
    const auto cellAt = [&cell](int pixelSize) {
        cell.setPixelSize(pixelSize);
        return QFontMetrics(cell).height();
    };
    // Scale once by the face's cell-to-em ratio, then settle on the exact size.
    int pixelSize = wanted;
    // Say a wanted cell of 20 measures 24 at pixel size 20: the first guess is 20 * 20 / 24 = 16,
    // then the loops step down while the cell is too tall and up while the next size still fits,
    // never past four times the cell height.
    const int cellAtWanted = cellAt(pixelSize);
    if (cellAtWanted > 0)
        pixelSize = std::max(1, pixelSize * wanted / cellAtWanted);
    while (pixelSize > 1 && cellAt(pixelSize) > wanted)
        --pixelSize;
    while (pixelSize < 4 * wanted && cellAt(pixelSize + 1) <= wanted)
        ++pixelSize;
    cell.setPixelSize(pixelSize);
    return cell;
}

} // namespace marque
