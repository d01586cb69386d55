#include "fonts.h"

#include <QFontMetricsF>
#include <QStringList>

namespace fonts {

QFont layoutFont(const QString& face, int pixelHeight, int style) {
    QFont font;
    bool bold = style & Bold;
    bool italic = style & Italic;
    const QString name = face.toLower().remove(' ');
    if (name == "system") {
        font.setFamilies({"Liberation Sans", "DejaVu Sans"});
        // Bold whatever style was asked for.
        bold = true;
    } else if (name == "arial" || name == "mssansserif") {
        font.setFamilies({"Liberation Sans", "DejaVu Sans"});
    } else if (name == "timesnewroman") {
        font.setFamilies({"Liberation Serif", "DejaVu Serif"});
    } else if (name == "futura") {
        font.setFamilies({"Liberation Sans", "DejaVu Sans"});
        bold = italic = true;
    } else {
        font.setFamily(face);
    }
    // Only the Times name gets a serif hint; every other face, including names passed through
    // unchanged, is hinted sans.
    font.setStyleHint(name == "timesnewroman" ? QFont::Serif : QFont::SansSerif);
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

QFont fittedFont(const QFont& font, const QString& text, qreal width) {
    QFont fitted = font;
    fitted.setStretch(QFont::AnyStretch);
    if (QFontMetricsF(fitted).horizontalAdvance(text) <= width)
        return fitted;
    constexpr int narrowest = 85;
    // Tries each stretch from 99 down to 85 percent and returns the first that fits. A text that
    // needs 90 percent stops there.
    for (int stretch = QFont::Unstretched - 1; stretch >= narrowest; --stretch) {
        fitted.setStretch(stretch);
        if (QFontMetricsF(fitted).horizontalAdvance(text) <= width)
            return fitted;
    }
    // Nothing down to 85 fits, so the font goes back to its own stretch.
    fitted.setStretch(QFont::AnyStretch);
    return fitted;
}

} // namespace fonts
