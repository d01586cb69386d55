#!/usr/bin/env python3
# Writes a 20 s General MIDI piece (piano melody, string chords, bass and drums at 120 beats a
# minute) to the file named by the first argument: a fair load for a software synthesizer.
import struct
import sys

DIVISION = 480  # ticks a beat
BEATS = 40      # 20 s at 120 beats a minute


def variable(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.insert(0, (value & 0x7F) | 0x80)
        value >>= 7
    return bytes(out)


events = []  # (tick, order, bytes); note-offs sort before note-ons at the same tick
def note(tick, length, channel, key, velocity):
    events.append((tick, 1, bytes([0x90 | channel, key, velocity])))
    events.append((tick + length, 0, bytes([0x80 | channel, key, 0])))


events.append((0, 0, b"\xff\x51\x03" + (500000).to_bytes(3, "big")))
for channel, program in ((0, 0), (1, 48), (2, 33)):
    events.append((0, 0, bytes([0xC0 | channel, program])))
scale = [60, 62, 64, 65, 67, 69, 71, 72]
chords = [(48, 52, 55), (53, 57, 60), (55, 59, 62), (48, 52, 55)]
for beat in range(BEATS):
    tick = beat * DIVISION
    for half in range(2):
        note(tick + half * DIVISION // 2, DIVISION // 2, 0, scale[(beat * 2 + half) % 8], 90)
    if beat % 4 == 0:
        for key in chords[(beat // 4) % 4]:
            note(tick, 4 * DIVISION, 1, key, 60)
    note(tick, DIVISION, 2, chords[(beat // 4) % 4][0] - 12, 80)
    note(tick, DIVISION // 4, 9, 36 if beat % 2 == 0 else 38, 100)
    note(tick + DIVISION // 2, DIVISION // 4, 9, 42, 70)

track = b""
last = 0
for tick, _, data in sorted(events, key=lambda e: (e[0], e[1])):
    track += variable(tick - last) + data
    last = tick
track += variable(DIVISION) + b"\xff\x2f\x00"
with open(sys.argv[1], "wb") as out:
    out.write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, DIVISION))
    out.write(b"MTrk" + struct.pack(">I", len(track)) + track)
