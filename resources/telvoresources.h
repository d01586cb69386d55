#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

// The pictures and help text compiled into the program.
namespace resources {

// Makes the compiled-in resources available; cheap to call again.
void init();

// A bitmap resource by name ("BESTMIREL", "ABOUTBULB", "BBCLOSE", ...); a null pixmap
// when there is none.
QPixmap LoadBitmap(const QString& name);

// An icon resource by name ("MAINICON"): its own image plus the larger renders of the
// desktop icon theme when there are any.
QIcon LoadIcon(const QString& name);

} // namespace resources
