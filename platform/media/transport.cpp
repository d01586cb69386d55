/*
 * Carries out the transport's rules: each command updates the mode, the rest position and the
 * flags, and answers the Move the device is to hand the pipeline, an empty Move when nothing needs
 * to change. A pending notice is posted once, settled by a later command as superseded or aborted,
 * by the end of the play as successful, or by a failure. While m_broken is set, the next play
 * reseeks to the rest position; m_atEnd forces the same seek after a play ran out.
 */
#include "transport.h"

#include <algorithm>

namespace media {

namespace {
Move to(Move::State state, std::optional<qint64> seekTo = std::nullopt) {
    Move m;
    m.seekTo = seekTo;
    m.state = state;
    return m;
}
} // namespace

void Transport::opened(qint64 lengthMs) {
    m_mode = Mode::Stop;
    m_length = lengthMs;
    m_rest = 0;
    m_atEnd = m_broken = false;
}

void Transport::closed() {
    settle(NotifyResult::Aborted);
    m_mode = Mode::NotReady;
    m_length = m_rest = 0;
    m_atEnd = m_broken = false;
}

void Transport::settle(NotifyResult result) {
    if (!m_pending)
        return;
    m_pending = false;
    m_post(result);
}

Move Transport::play(bool notify) {
    if (notify)
        settle(NotifyResult::Superseded);
    if (m_mode == Mode::Play) {
        // Already playing: the pipeline keeps going and only the notice is taken over.
        m_pending = m_pending || notify;
        return {};
    }
    Move move = to(Move::State::Playing);
    if (m_mode != Mode::Pause) {
        const bool restart = m_broken;
        m_broken = false;
        // After ended(), m_rest equals m_length, so playing a 5000 ms file posts success at once
        // and moves nothing unless the pipeline is broken.
        if (m_rest >= m_length) {
            // Nothing is left to play: the play ends at once, successfully.
            if (notify)
                m_post(NotifyResult::Successful);
            return restart ? to(Move::State::Paused) : Move();
        }
        if (restart || m_atEnd)
            move.seekTo = m_rest;
        m_atEnd = false;
    }
    m_mode = Mode::Play;
    m_pending = m_pending || notify;
    return move;
}

Move Transport::stop(qint64 nowMs, bool notify) {
    settle(NotifyResult::Aborted);
    Move move;
    if (m_mode == Mode::Play || m_mode == Mode::Pause) {
        m_rest = nowMs;
        move = to(Move::State::Paused);
    }
    m_mode = Mode::Stop;
    if (notify)
        m_post(NotifyResult::Successful);
    return move;
}

Move Transport::pause(qint64 nowMs, bool notify) {
    if (notify)
        settle(NotifyResult::Superseded);
    Move move;
    if (m_mode == Mode::Play) {
        m_rest = nowMs;
        m_mode = Mode::Pause;
        move = to(Move::State::Paused);
    }
    if (notify)
        m_post(NotifyResult::Successful);
    return move;
}

Move Transport::resume(bool notify) {
    if (m_mode == Mode::Pause || m_mode == Mode::Stop)
        return play(notify);
    if (notify) {
        settle(NotifyResult::Superseded);
        m_post(NotifyResult::Successful);
    }
    return {};
}

Move Transport::seek(qint64 ms, bool notify) {
    settle(NotifyResult::Aborted);
    // seek(7000) on a 5000 ms file clamps to 5000, notes the end and only pauses, with no seek.
    ms = std::clamp<qint64>(ms, 0, m_length);
    m_mode = Mode::Stop;
    Move move;
    m_rest = ms;
    if (!m_broken) {
        // The end itself is only noted: there is nothing to show there, and a play from it
        // ends at once anyway.
        m_atEnd = ms >= m_length;
        move = m_atEnd ? to(Move::State::Paused) : to(Move::State::Paused, ms);
    }
    if (notify)
        m_post(NotifyResult::Successful);
    return move;
}

Move Transport::redraw(qint64 nowMs) {
    if (m_broken)
        return {};
    if (m_mode == Mode::Pause)
        m_rest = nowMs;
    else if (m_mode != Mode::Stop)
        return {};
    // Paused at 1200 ms of 5000: it rests there and seeks to 1200; at the end there is nothing to
    // draw.
    return m_rest < m_length ? to(Move::State::Paused, m_rest) : Move();
}

Move Transport::ended() {
    if (m_mode != Mode::Play)
        return {};
    m_rest = m_length;
    m_atEnd = true;
    m_mode = Mode::Stop;
    settle(NotifyResult::Successful);
    return to(Move::State::Paused);
}

Move Transport::failed(qint64 nowMs) {
    if (m_mode == Mode::NotReady)
        return {};
    if (m_mode == Mode::Play || m_mode == Mode::Pause)
        m_rest = std::clamp<qint64>(nowMs, 0, m_length);
    m_broken = true;
    m_mode = Mode::Stop;
    settle(NotifyResult::Failure);
    return to(Move::State::Down);
}

} // namespace media
