#pragma once

#include <QString>

// Widget-free pieces of the player window: time and path texts.
namespace Main {

// "m:ss" for a count of milliseconds: whole minutes, then the seconds in two digits.
QString formatMinSec(qint32 milliseconds);

// The time label's tool tip: elapsed and total time, "1:23 of 4:05".
QString elapsedOfTotal(qint64 elapsedMs, qint64 totalMs);

// The path with a "/" appended, unless it is empty or already ends in one.
QString AddBackslash(const QString& path);

// The text from the last "." of the file name to its end, or empty when the name has
// no dot.
QString fileExtension(const QString& path);

// Kinds by extension, compared without regard to case: "CLIP.AVI" is a video; ".mid",
// ".midi", ".rmi" and ".kar" are MIDI.
bool isVideoFile(const QString& path);
bool isMidiFile(const QString& path);

// The name panel's text: "Playing " and the path as the lists show names, with the letters
// a to z in capitals.
QString playingText(const QString& path);

// What is at a path: nothing (or nothing that can be read), a folder, or something else.
enum class PathKind { Missing, Folder, File };
PathKind pathKind(const QString& path);

// The folder that holds path, an absolute path in its plain form: "/" for "/a".
QString parentFolder(const QString& path);

// The file list's mask: the three kinds, MIDI under each of its names.
inline constexpr char kMediaMask[] = "*.avi;*.wav;*.mid;*.midi;*.rmi;*.kar";

// The output volume for a knob position: the level position * 6553 for the left channel
// (low word) and the right (high word).
quint32 knobVolume(int position);

} // namespace Main
