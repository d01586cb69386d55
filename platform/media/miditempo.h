#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <vector>

// The timing of a Standard MIDI File: its division and the tempo events of all its tracks,
// so that milliseconds and ticks convert both ways. FluidSynth plays the file but does not
// tell its length or where a time lies in ticks.
namespace media::midi {

class TempoMap {
public:
    // Reads the header and walks every track, bounds-checked. Throws MediaError for a file
    // that is damaged or would play nothing: no tracks, a division of 0, a chunk or event
    // running past the end, no events after tick 0, or an absurd length.
    static TempoMap read(const QByteArray& smf);

    double msAt(qint64 tick) const;
    qint64 tickAt(double ms) const;
    qint64 endTick() const { return endTick_; }
    // Time of the last event of the longest track.
    qint64 lengthMs() const;

    struct Change {
        qint64 tick;
        double usPerTick;
        double ms; // time of tick
    };
    const std::vector<Change>& changes() const { return changes_; }

private:
    std::vector<Change> changes_;
    qint64 endTick_ = 0;
};

} // namespace media::midi
