#pragma once

// An audio output that stalls on purpose, as a sound server frozen in place does: a sink
// element, "teststallsink", that plays in real time and, while stalled, blocks in render and
// in preroll (ignoring every request to unblock) until released. Choose it with
// media::setOutputSinkFactory("teststallsink").
namespace stallsink {

// Registers the element with GStreamer (initialising it if need be); safe to call again.
void registerElement();
// From now on render blocks, until release().
void stall();
void release();
// A render is blocked at this moment.
bool blocking();
// How many buffers the stalling sinks have taken (prerolled or rendered) so far.
int buffersTaken();

} // namespace stallsink
