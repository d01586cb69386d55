#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <vector>

// The timing of a Standard MIDI File: its division and the tempo events of all its tracks,
// so that milliseconds and ticks convert both ways. FluidSynth plays the file but does not
// tell its length or where a time lies in ticks.
namespace media::midi {

// The Standard MIDI File that file holds: file itself, or the 'data' chunk of a RIFF RMID
// file (what .rmi files are). Throws MediaError when an RMID file holds none.
QByteArray standardFile(const QByteArray& file);

// A copy of smf with every event's status byte written out and nothing but its header and
// tracks, each up to its end-of-track event. FluidSynth plays this copy, so that it hears
// running status carried on after a meta or SysEx event as TempoMap reads it. Throws
// MediaError as TempoMap::read does for a damaged file.
QByteArray explicitStatus(const QByteArray& smf);

class TempoMap {
public:
    // Reads the header and walks every track, bounds-checked. Throws MediaError for a file
    // that is damaged or would play nothing: no tracks, a division of 0, a chunk or event
    // running past the end, no events after tick 0, or an absurd length.
    static TempoMap read(const QByteArray& smf);

    double msAt(qint64 tick) const;
    qint64 tickAt(double ms) const;
    qint64 endTick() const { return m_endTick; }
    // Time of the last event of the longest track.
    qint64 lengthMs() const;

    struct Change {
        qint64 tick;
        double usPerTick;
        double ms; // time of tick
    };
    const std::vector<Change>& changes() const { return m_changes; }

private:
    std::vector<Change> m_changes;
    qint64 m_endTick = 0;
};

} // namespace media::midi
