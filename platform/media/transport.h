#pragma once

#include "mediadevice.h"

#include <QtGlobal>

#include <functional>
#include <optional>

namespace media {

// Where the pipeline is to go after a command. The device hands it to the pipeline, which
// gets there in its own time: no command waits for it.
struct Move {
    enum class State { Keep, Playing, Paused, Down };
    std::optional<qint64> seekTo; // first move there, paused
    State state = State::Keep;

    bool isNone() const { return !seekTo && state == State::Keep; }
    bool operator==(const Move& o) const { return seekTo == o.seekTo && state == o.state; }
};

// The rules of the transport: the mode, the position while not playing, the pending completion
// notice, and what each command does in each mode. Knows nothing of GStreamer: the device
// passes in the pipeline's position where a command needs it and carries out the moves.
class Transport {
public:
    using Post = std::function<void(NotifyResult)>;
    explicit Transport(Post post) : m_post(std::move(post)) {}

    // A file is ready, stopped at its start.
    void opened(qint64 lengthMs);
    // The file is closed: a pending notice is aborted.
    void closed();

    Mode mode() const { return m_mode; }
    qint64 length() const { return m_length; }
    // The position while not playing (and where a pause or a stop left the play).
    qint64 restPosition() const { return m_rest; }
    // The pipeline failed and is down until the next play brings it back.
    bool broken() const { return m_broken; }

    Move play(bool notify);
    Move stop(qint64 nowMs, bool notify);
    Move pause(qint64 nowMs, bool notify);
    Move resume(bool notify);
    Move seek(qint64 ms, bool notify);
    // The picture is to be drawn again (its rectangle changed) where the device rests.
    Move redraw(qint64 nowMs);

    // From the pipeline: the play reached its end; the play (or a move) failed at nowMs.
    Move ended();
    Move failed(qint64 nowMs);

private:
    // Ends the pending notice, if any, with result.
    void settle(NotifyResult result);

    Post m_post;
    Mode m_mode = Mode::NotReady;
    qint64 m_length = 0;
    qint64 m_rest = 0;
    bool m_atEnd = false; // the pipeline is not at m_rest: it ran to its end
    bool m_broken = false;
    bool m_pending = false;
};

} // namespace media
