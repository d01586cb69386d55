#include "aboutbox.h"

#include "fonts.h"

#include <QPainter>
#include <QPixmap>

QPointer<TAboutBox> AboutBox;

namespace {

// The OK glyph of a bit-button: a green check mark, 18 by 18 pixels.
QIcon okGlyph() {
    QPixmap pixmap(18, 18);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0, 128, 0), 3, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.drawPolyline(QPolygonF({{3, 9}, {7, 13}, {15, 4}}));
    return QIcon(pixmap);
}

} // namespace

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(298, 313);

    // Designer keeps font sizes in points; the layout's character heights are pixels. The
    // labels' boldness comes from the layout, so it is read before the window's bold font
    // is set.
    for (QLabel* label : findChildren<QLabel*>()) {
        label->setFont(fonts::layoutFont("MS Sans Serif", 11,
                                         label->font().bold() ? fonts::Bold : fonts::Plain));
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, Qt::black);
        label->setPalette(palette);
    }
    setFont(fonts::layoutFont("System", 13));

    BitBtn1->setIcon(okGlyph());
    BitBtn1->setIconSize(QSize(18, 18));
    BitBtn1->setFocus();
    connect(BitBtn1, &QPushButton::clicked, this, &TAboutBox::BitBtn1Click);
}

void TAboutBox::BitBtn1Click() {
    accept();
}
