#include "fonts.h"

#include <QStringList>

namespace fonts {

QFont layoutFont(const QString& face, int pixelHeight, int style) {
    QFont font;
    bool bold = style & Bold;
    bool italic = style & Italic;
    const QString name = face.toLower().remove(' ');
    if (name == "system") {
        font.setFamilies({"Liberation Sans", "DejaVu Sans"});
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
    font.setStyleHint(name == "timesnewroman" ? QFont::Serif : QFont::SansSerif);
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

} // namespace fonts
