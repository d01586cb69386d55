#pragma once

#include <QFont>
#include <QString>

namespace fonts {

enum Style { Plain = 0, Bold = 1, Italic = 2 };

// The font that stands in for a layout's face name, at a character height in pixels:
// "System" is a bold sans, "Arial" and "MS Sans Serif" are Liberation Sans, "TimesNewRoman"
// is Liberation Serif, "Futura" a bold italic sans. Other names are passed on as they are.
QFont layoutFont(const QString& face, int pixelHeight, int style = Plain);

// font (whatever its stretch), condensed just enough for text to fit width on one line. The
// stand-ins run about a tenth wider than the faces the layouts were measured with, so a
// text may overflow a box made for it; condensing makes up for that and no more: a text
// that does not fit at 85% of its width comes back in font as it is, to be cut by its box.
QFont fittedFont(const QFont& font, const QString& text, qreal width);

} // namespace fonts
