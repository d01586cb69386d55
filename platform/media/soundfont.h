#pragma once

#include <QString>
#include <QStringList>

// Which General MIDI soundfont MIDI music is played with.
namespace media {

// The soundfonts to try, in order: chosen first when it is named (TELVO_SOUNDFONT, or the
// player's settings), then those Debian ships, best first: FluidR3, MuseScore General,
// FluidR3 Mono, the distribution's default-GM choice, TimGM6mb last.
QStringList soundFontSearchList(const QString& chosen = QString());

// The texts of the errors: none of the list is installed, or path cannot be loaded. Both
// name the package to install.
QString noSoundFontMessage();
QString unloadableSoundFontMessage(const QString& path);

} // namespace media
