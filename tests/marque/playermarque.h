/*
 * Gives every marquee test the same setup, so frames grabbed in different tests share one size,
 * caption, colour set, ball style and font.
 */
#pragma once

#include "fonts.h"
#include "marque.h"

// The marquee as the player window's idle display sets it up.
inline void ApplyPlayerSettings(KVMarque& marque) {
    // The tests' coordinates rest on this size: a freshly started caption begins at x = 265.
    marque.resize(265, 39);
    marque.SetBackColor(marque::clBlack);
    marque.SetCaption(QStringLiteral("Dunmere - The number ONE shareware CDROM!"));
    marque.SetBallColor(marque::clBlue);
    marque.SetBallSize(10);
    marque.SetBallType(KVMarque::Transparent);
    marque.SetBallCount(4);
    marque.SetBallSpeed(4);
    marque.SetTextSpeed(3);
    marque.setFont(fonts::layoutFont(QStringLiteral("Futura"), 21, fonts::Bold | fonts::Italic));
    marque.SetFontColor(marque::clBlue);
}
