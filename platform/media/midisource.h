#pragma once

#include "pcmsource.h"

#include <QByteArray>
#include <QStringList>

#include <memory>

namespace media {

// MIDI rendered by FluidSynth. One synthesizer with its soundfont loaded is kept for the
// process and lent to each MIDI file in turn; a file gets its own fluid_player, timed by
// the samples rendered. file is a Standard MIDI File or a RIFF RMID file holding one. Throws
// MediaError for a damaged file or when no soundfont is found.
std::unique_ptr<PcmSource> openMidi(const QByteArray& file);

// The soundfonts tried in order; the first that exists is loaded. By default
// soundFontSearchList() with the one TELVO_SOUNDFONT names. Changing the list drops the kept
// synthesizer.
QStringList soundFontPaths();
void setSoundFontPaths(const QStringList& paths);

} // namespace media
