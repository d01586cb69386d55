#pragma once

#include <QString>

// Widget-free pieces of the player window: time and path texts.
namespace Main {

// "m:ss" for a count of milliseconds: whole minutes, then the seconds in two digits.
QString formatMinSec(qint32 milliseconds);

// The path with a "/" appended, unless it is empty or already ends in one.
QString AddBackslash(const QString& path);

// The text from the last "." of the file name to its end, or empty when the name has
// no dot.
QString fileExtension(const QString& path);

// Kinds by extension, compared without regard to case: "CLIP.AVI" is a video.
bool isVideoFile(const QString& path);
bool isMidiFile(const QString& path);

// The name panel's text: "Playing " and the path as the lists show names, with the letters
// a to z in capitals.
QString playingText(const QString& path);

// The output volume for a knob position: the level position * 6553 for the left channel
// (low word) and the right (high word).
quint32 knobVolume(int position);

} // namespace Main
