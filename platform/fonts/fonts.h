#pragma once

#include <QFont>
#include <QString>

namespace fonts {

enum Style { Plain = 0, Bold = 1, Italic = 2 };

// The font that stands in for a layout's face name, at a character height in pixels:
// "System" is a bold sans, "Arial" and "MS Sans Serif" are Liberation Sans, "TimesNewRoman"
// is Liberation Serif, "Futura" a bold italic sans. Other names are passed on as they are.
QFont layoutFont(const QString& face, int pixelHeight, int style = Plain);

} // namespace fonts
