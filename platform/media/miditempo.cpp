#include "miditempo.h"

#include "mediadevice.h"
#include "mediafile.h"

#include <algorithm>
#include <cmath>

namespace media::midi {

namespace {

// Far beyond any real file; keeps tick sums away from overflow.
constexpr qint64 kMostTicks = qint64(1) << 40;

[[noreturn]] void damaged(const char* why) {
    throw MediaError(QStringLiteral("The MIDI file is damaged: %1").arg(QLatin1String(why)));
}

class Reader {
public:
    Reader(const QByteArray& data, qint64 begin, qint64 end) : d_(data), pos_(begin), end_(end) {}
    bool atEnd() const { return pos_ >= end_; }
    quint8 byte() {
        if (pos_ >= end_)
            damaged("an event runs past the end of its track");
        return quint8(d_[int(pos_++)]);
    }
    quint32 variable() {
        quint32 value = 0;
        for (int i = 0; i < 4; ++i) {
            const quint8 b = byte();
            value = (value << 7) | (b & 0x7F);
            if (!(b & 0x80))
                return value;
        }
        damaged("a length has more than four bytes");
    }
    void skip(qint64 count) {
        if (count > end_ - pos_)
            damaged("an event runs past the end of its track");
        pos_ += count;
    }

private:
    const QByteArray& d_;
    qint64 pos_;
    qint64 end_;
};

quint32 bigEndian(const QByteArray& d, qint64 at, int bytes) {
    quint32 value = 0;
    for (int i = 0; i < bytes; ++i)
        value = (value << 8) | quint8(d[int(at + i)]);
    return value;
}

struct TempoEvent {
    qint64 tick;
    quint32 usPerQuarter;
};

// Walks one track: collects its tempo events and answers the tick of its last event.
qint64 walkTrack(Reader r, std::vector<TempoEvent>* tempos) {
    qint64 tick = 0;
    quint8 running = 0;
    while (!r.atEnd()) {
        tick += r.variable();
        if (tick > kMostTicks)
            damaged("its events lie too far apart");
        quint8 status = r.byte();
        if (status < 0x80) {
            if (!running)
                damaged("an event has no status");
            status = running;
            r.skip(-1);
        }
        if (status == 0xFF) {
            running = 0;
            const quint8 type = r.byte();
            const quint32 length = r.variable();
            if (type == 0x2F)
                return tick;
            if (type == 0x51 && length == 3) {
                const quint32 tempo =
                    (quint32(r.byte()) << 16) | (quint32(r.byte()) << 8) | r.byte();
                if (tempo > 0)
                    tempos->push_back({tick, tempo});
            } else {
                r.skip(length);
            }
        } else if (status == 0xF0 || status == 0xF7) {
            running = 0;
            r.skip(r.variable());
        } else if (status >= 0xF0) {
            damaged("a track holds a system message");
        } else {
            running = status;
            const quint8 kind = status & 0xF0;
            r.skip(kind == 0xC0 || kind == 0xD0 ? 1 : 2);
        }
    }
    return tick;
}

} // namespace

TempoMap TempoMap::read(const QByteArray& smf) {
    const qint64 size = smf.size();
    if (size < 14 || !smf.startsWith("MThd"))
        damaged("its header is missing");
    const quint32 headerLength = bigEndian(smf, 4, 4);
    if (headerLength < 6 || headerLength > size - 8)
        damaged("its header is cut short");
    const quint32 trackCount = bigEndian(smf, 10, 2);
    const quint32 division = bigEndian(smf, 12, 2);
    if (trackCount == 0)
        throw MediaError(QStringLiteral("The MIDI file holds no tracks"));
    if (division == 0)
        damaged("its time division is 0");

    TempoMap map;
    std::vector<TempoEvent> tempos;
    quint32 tracks = 0;
    qint64 at = 8 + qint64(headerLength);
    while (tracks < trackCount && at + 8 <= size) {
        const QByteArray id = smf.mid(int(at), 4);
        const qint64 length = bigEndian(smf, at + 4, 4);
        const qint64 begin = at + 8;
        if (length > size - begin)
            damaged("a track runs past the end of the file");
        if (id == "MTrk") {
            map.endTick_ =
                std::max(map.endTick_, walkTrack(Reader(smf, begin, begin + length), &tempos));
            ++tracks;
        }
        at = begin + length;
    }
    if (tracks < trackCount)
        damaged("tracks are missing from the end");

    if (division & 0x8000) {
        // SMPTE time: frames per second and ticks per frame; tempo events do not apply.
        const int fps = -int(qint8(division >> 8));
        const int ticksPerFrame = int(division & 0xFF);
        if (ticksPerFrame == 0 || (fps != 24 && fps != 25 && fps != 29 && fps != 30))
            damaged("its time division is unknown");
        const double rate = fps == 29 ? 29.97 : fps;
        map.changes_.push_back({0, 1e6 / (rate * ticksPerFrame), 0.0});
    } else {
        std::stable_sort(tempos.begin(), tempos.end(),
                         [](const TempoEvent& a, const TempoEvent& b) { return a.tick < b.tick; });
        map.changes_.push_back({0, 500000.0 / division, 0.0});
        for (const TempoEvent& t : tempos) {
            Change& last = map.changes_.back();
            const double usPerTick = double(t.usPerQuarter) / division;
            if (t.tick == last.tick)
                last.usPerTick = usPerTick;
            else
                map.changes_.push_back({t.tick, usPerTick, map.msAt(t.tick)});
        }
    }
    if (map.endTick_ == 0)
        throw MediaError(QStringLiteral("The MIDI file holds no music"));
    if (map.msAt(map.endTick_) > kLongestPlayMs)
        damaged("its length is absurd");
    return map;
}

double TempoMap::msAt(qint64 tick) const {
    auto next = std::upper_bound(changes_.begin(), changes_.end(), tick,
                                 [](qint64 t, const Change& c) { return t < c.tick; });
    const Change& c = *(next - 1);
    return c.ms + double(tick - c.tick) * c.usPerTick / 1000.0;
}

qint64 TempoMap::tickAt(double ms) const {
    if (ms <= 0)
        return 0;
    auto next = std::upper_bound(changes_.begin(), changes_.end(), ms,
                                 [](double m, const Change& c) { return m < c.ms; });
    const Change& c = *(next - 1);
    return c.tick + qint64(std::floor((ms - c.ms) * 1000.0 / c.usPerTick + 1e-9));
}

qint64 TempoMap::lengthMs() const {
    return qint64(std::llround(msAt(endTick_)));
}

} // namespace media::midi
