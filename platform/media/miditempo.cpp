#include "miditempo.h"

#include "devicetexts.h"
#include "mediadevice.h"
#include "mediafile.h"
#include "riff.h"

#include <algorithm>
#include <cmath>

namespace media::midi {

namespace {

// Far beyond any real file; keeps tick sums away from overflow.
constexpr qint64 kMostTicks = qint64(1) << 40;

[[noreturn]] void damaged(const char* why) {
    throw MediaError(text::midiDamaged(why));
}

class Reader {
public:
    Reader(const QByteArray& data, qint64 begin, qint64 end)
        : m_data(data), m_pos(begin), m_end(end) {}
    bool atEnd() const { return m_pos >= m_end; }
    qint64 position() const { return m_pos; }
    quint8 byte() {
        if (m_pos >= m_end)
            damaged(text::midi::kEventPastTrack);
        return quint8(m_data[int(m_pos++)]);
    }
    quint32 variable() {
        quint32 value = 0;
        for (int i = 0; i < 4; ++i) {
            const quint8 b = byte();
            value = (value << 7) | (b & 0x7F);
            if (!(b & 0x80))
                return value;
        }
        damaged(text::midi::kLongVariable);
    }
    void skip(qint64 count) {
        if (count > m_end - m_pos)
            damaged(text::midi::kEventPastTrack);
        m_pos += count;
    }

private:
    const QByteArray& m_data;
    qint64 m_pos;
    qint64 m_end;
};

quint32 bigEndian(const QByteArray& d, qint64 at, int bytes) {
    quint32 value = 0;
    for (int i = 0; i < bytes; ++i)
        value = (value << 8) | quint8(d[int(at + i)]);
    return value;
}

void putBigEndian(QByteArray& out, quint32 value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out += char((value >> shift) & 0xFF);
}

struct TempoEvent {
    qint64 tick;
    quint32 usPerQuarter;
};

// Walks one track: collects its tempo events and answers the tick of its last event. With
// out, also writes the track's events there up to its end-of-track event, each with its
// status byte.
//
// Running status carries on after meta and SysEx events, as synthesizers and sequencers
// read it: files with lyrics or markers between the notes rely on that.
qint64 walkTrack(const QByteArray& smf, Reader r, std::vector<TempoEvent>* tempos,
                 QByteArray* out) {
    qint64 tick = 0;
    quint8 running = 0;
    while (!r.atEnd()) {
        const qint64 eventStart = r.position();
        tick += r.variable();
        if (tick > kMostTicks)
            damaged(text::midi::kEventsFarApart);
        const qint64 statusAt = r.position();
        quint8 status = r.byte();
        if (status < 0x80) {
            if (!running)
                damaged(text::midi::kNoStatus);
            status = running;
            r.skip(-1);
        }
        const qint64 dataAt = r.position();
        bool end = false;
        if (status == 0xFF) {
            const quint8 type = r.byte();
            const quint32 length = r.variable();
            if (type == 0x2F) {
                end = true;
            } else if (type == 0x51 && length == 3) {
                const quint32 tempo =
                    (quint32(r.byte()) << 16) | (quint32(r.byte()) << 8) | r.byte();
                if (tempo > 0)
                    tempos->push_back({tick, tempo});
            } else {
                r.skip(length);
            }
        } else if (status == 0xF0 || status == 0xF7) {
            r.skip(r.variable());
        } else if (status >= 0xF0) {
            damaged(text::midi::kSystemMessage);
        } else {
            running = status;
            const quint8 kind = status & 0xF0;
            r.skip(kind == 0xC0 || kind == 0xD0 ? 1 : 2);
        }
        if (out) {
            *out += smf.mid(int(eventStart), int(statusAt - eventStart));
            // The end of a track is written as it should be: with no data.
            if (end)
                *out += QByteArray("\xFF\x2F\x00", 3);
            else
                *out += char(status) + smf.mid(int(dataAt), int(r.position() - dataAt));
        }
        if (end)
            return tick;
    }
    return tick;
}

// The header's track count and division; throws for a file that cannot play.
struct Header {
    qint64 length;
    quint32 trackCount;
    quint32 division;
};

Header readHeader(const QByteArray& smf) {
    const qint64 size = smf.size();
    if (size < 14 || !smf.startsWith("MThd"))
        damaged(text::midi::kNoHeader);
    const quint32 headerLength = bigEndian(smf, 4, 4);
    if (headerLength < 6 || headerLength > size - 8)
        damaged(text::midi::kHeaderCut);
    const Header header{8 + qint64(headerLength), bigEndian(smf, 10, 2), bigEndian(smf, 12, 2)};
    if (header.trackCount == 0)
        throw MediaError(text::midiHoldsNoTracks());
    if (header.division == 0)
        damaged(text::midi::kDivisionZero);
    return header;
}

// Calls visit(begin, end) with the bounds of each of the header's tracks, skipping other
// chunks; throws when a track is cut or missing.
template <typename Visit>
void forEachTrack(const QByteArray& smf, const Header& header, Visit visit) {
    const qint64 size = smf.size();
    quint32 tracks = 0;
    qint64 at = header.length;
    while (tracks < header.trackCount && at + 8 <= size) {
        const qint64 length = bigEndian(smf, at + 4, 4);
        const qint64 begin = at + 8;
        if (length > size - begin)
            damaged(text::midi::kTrackPastFile);
        if (smf.mid(int(at), 4) == "MTrk") {
            visit(begin, begin + length);
            ++tracks;
        }
        at = begin + length;
    }
    if (tracks < header.trackCount)
        damaged(text::midi::kTracksMissing);
}

} // namespace

QByteArray standardFile(const QByteArray& file) {
    const riff::Form form = riff::form(file);
    if (form.layout != riff::Layout::Riff || form.type != "RMID")
        return file;
    const riff::Chunk data = riff::findChunk(file, "data");
    if (data.offset < 0)
        damaged(text::midi::kNoRiffData);
    return file.mid(int(data.offset), int(data.size));
}

QByteArray explicitStatus(const QByteArray& smf) {
    const Header header = readHeader(smf);
    QByteArray copy = smf.left(int(header.length));
    std::vector<TempoEvent> tempos;
    forEachTrack(smf, header, [&](qint64 begin, qint64 end) {
        QByteArray events;
        walkTrack(smf, Reader(smf, begin, end), &tempos, &events);
        copy += "MTrk";
        putBigEndian(copy, quint32(events.size()));
        copy += events;
    });
    return copy;
}

TempoMap TempoMap::read(const QByteArray& smf) {
    const Header header = readHeader(smf);
    const quint32 division = header.division;
    TempoMap map;
    std::vector<TempoEvent> tempos;
    forEachTrack(smf, header, [&](qint64 begin, qint64 end) {
        map.m_endTick =
            std::max(map.m_endTick, walkTrack(smf, Reader(smf, begin, end), &tempos, nullptr));
    });

    if (division & 0x8000) {
        // SMPTE time: frames per second and ticks per frame; tempo events do not apply.
        const int fps = -int(qint8(division >> 8));
        const int ticksPerFrame = int(division & 0xFF);
        if (ticksPerFrame == 0 || (fps != 24 && fps != 25 && fps != 29 && fps != 30))
            damaged(text::midi::kDivisionUnknown);
        const double rate = fps == 29 ? 29.97 : fps;
        map.m_changes.push_back({0, 1e6 / (rate * ticksPerFrame), 0.0});
    } else {
        std::stable_sort(tempos.begin(), tempos.end(),
                         [](const TempoEvent& a, const TempoEvent& b) { return a.tick < b.tick; });
        map.m_changes.push_back({0, 500000.0 / division, 0.0});
        for (const TempoEvent& t : tempos) {
            Change& last = map.m_changes.back();
            const double usPerTick = double(t.usPerQuarter) / division;
            if (t.tick == last.tick)
                last.usPerTick = usPerTick;
            else
                map.m_changes.push_back({t.tick, usPerTick, map.msAt(t.tick)});
        }
    }
    if (map.m_endTick == 0)
        throw MediaError(text::midiHoldsNoMusic());
    if (map.msAt(map.m_endTick) > kLongestPlayMs)
        damaged(text::midi::kLengthAbsurd);
    return map;
}

double TempoMap::msAt(qint64 tick) const {
    auto next = std::upper_bound(m_changes.begin(), m_changes.end(), tick,
                                 [](qint64 t, const Change& c) { return t < c.tick; });
    const Change& c = *(next - 1);
    return c.ms + double(tick - c.tick) * c.usPerTick / 1000.0;
}

qint64 TempoMap::tickAt(double ms) const {
    if (ms <= 0)
        return 0;
    auto next = std::upper_bound(m_changes.begin(), m_changes.end(), ms,
                                 [](double m, const Change& c) { return m < c.ms; });
    const Change& c = *(next - 1);
    qint64 tick = c.tick + qint64(std::floor((ms - c.ms) * 1000.0 / c.usPerTick + 1e-9));
    // Far into a long file the quotient can fall short of a whole tick by more than that
    // allowance: the time of a tick, as msAt gives it, converts back to that tick.
    if (msAt(tick + 1) <= ms)
        ++tick;
    return tick;
}

qint64 TempoMap::lengthMs() const {
    return qint64(std::llround(msAt(m_endTick)));
}

} // namespace media::midi
