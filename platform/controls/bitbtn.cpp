/*
 * A push button that shows one slice of a horizontal strip of glyph images and acts on a click
 * according to its kind. setKind and setGlyph fill the strip, updateIcon cuts it into the normal
 * and disabled icon images through shownGlyph, and onClicked either closes the window or raises
 * Click and then ends a dialog that holds the button.
 */
#include "bitbtn.h"

#include "pixels.h"
#include "telvoresources.h"

#include <QBitmap>
#include <QDialog>
#include <QIcon>

namespace {

// The transparent colour is that of the lower-left pixel, as bitmap glyphs have it.
QPixmap withTransparentCorner(const QPixmap& image) {
    if (image.isNull())
        return image;
    // Converting to ARGB32 lets each scan line be read as QRgb values and gives the image an alpha
    // channel to clear.
    QImage rgb = image.toImage().convertToFormat(QImage::Format_ARGB32);
    const QRgb key = rgb.pixel(0, rgb.height() - 1);
    for (int y = 0; y < rgb.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(rgb.scanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            if (line[x] == key)
                line[x] = qRgba(0, 0, 0, 0);
        }
    }
    return QPixmap::fromImage(rgb);
}

} // namespace

TBitBtn::TBitBtn(QWidget* parent) : QPushButton(parent) {
    resources::init();
    setIconSize(QSize(16, 16));
    connect(this, &QAbstractButton::clicked, this, &TBitBtn::onClicked);
}

void TBitBtn::setKind(BitBtnKind kind) {
    m_kind = kind;
    struct KindLook {
        const char* caption;
        const char* glyph;
        int modalResult;
    };
    // Indexed by the kind, so the rows follow the enum's order.
    static const KindLook looks[] = {
        {"", nullptr, 0},       {"OK", "BBOK", 1},        {"&Close", "BBCLOSE", 0},
        {"&Help", "BBHELP", 0}, {"&Retry", "BBRETRY", 0},
    };
    const KindLook& look = looks[kind];
    // A custom kind keeps the caption, glyph and modal result the button already has.
    if (!look.glyph)
        return;
    setText(QString::fromLatin1(look.caption));
    m_modalResult = look.modalResult;
    const QPixmap glyph = resources::LoadBitmap(QString::fromLatin1(look.glyph));
    // A 64 by 16 strip holds four glyphs; a strip with no height counts as one.
    m_numGlyphs = glyph.height() > 0 ? qMax(1, glyph.width() / glyph.height()) : 1;
    m_glyph = glyph;
    updateIcon();
}

void TBitBtn::setGlyph(const QPixmap& glyph) {
    m_glyph = glyph;
    if (m_glyph.height() > 0)
        m_numGlyphs = qBound(1, m_glyph.width() / m_glyph.height(), 4);
    updateIcon();
}

void TBitBtn::setNumGlyphs(int count) {
    m_numGlyphs = qBound(1, count, 4);
    updateIcon();
}

QPixmap TBitBtn::shownGlyph(bool enabled) const {
    if (m_glyph.isNull())
        return QPixmap();
    const int w = m_glyph.width() / m_numGlyphs;
    // With a single glyph the same image serves both states.
    const int index = (!enabled && m_numGlyphs > 1) ? 1 : 0;
    return withTransparentCorner(m_glyph.copy(index * w, 0, w, m_glyph.height()));
}

void TBitBtn::updateIcon() {
    QIcon icon;
    if (!m_glyph.isNull()) {
        pixels::addToIcon(icon, shownGlyph(true), QIcon::Normal);
        if (m_numGlyphs > 1)
            pixels::addToIcon(icon, shownGlyph(false), QIcon::Disabled);
        // The icon size is one slice, so a 32 by 16 strip of two glyphs shows at 16 by 16.
        setIconSize(QSize(m_glyph.width() / m_numGlyphs, m_glyph.height()));
    }
    setIcon(icon);
}

void TBitBtn::onClicked() {
    // A close-kind button neither raises Click nor applies a modal result, and a button that is
    // itself the window closes nothing.
    if (m_kind == bkClose) {
        if (QWidget* w = window(); w != this)
            w->close();
        return;
    }
    emit Click();
    if (m_modalResult != 0) {
        if (auto* dialog = qobject_cast<QDialog*>(window()))
            dialog->done(m_modalResult);
    }
}
