/*
 * Turns a fixed table of soundfont paths, each with the package that ships it or none, into the
 * order in which fonts are tried and into the texts of the two soundfont errors. Both texts name a
 * package to install: the table's own for an unloadable path it lists with a package, or else one
 * fixed default.
 */
#include "soundfont.h"

#include "devicetexts.h"

namespace media {

namespace {

struct Packaged {
    const char* path;
    const char* package;
};

constexpr Packaged kShipped[] = {
    {"/usr/share/sounds/sf2/FluidR3_GM.sf2", "fluid-soundfont-gm"},
    {"/usr/share/sounds/sf2/MuseScore_General.sf2", "musescore-general-soundfont-lossless"},
    {"/usr/share/sounds/sf3/MuseScore_General.sf3", "musescore-general-soundfont"},
    {"/usr/share/sounds/sf3/FluidR3Mono_GM.sf3", "fluidr3mono-gm-soundfont"},
    // The distribution's alternative points at one of the installed ones.
    {"/usr/share/sounds/sf2/default-GM.sf2", nullptr},
    {"/usr/share/sounds/sf3/default-GM.sf3", nullptr},
    {"/usr/share/sounds/sf2/TimGM6mb.sf2", "timgm6mb-soundfont"},
};

// What to install when there is nothing better: the best sound of the list.
constexpr char kBestPackage[] = "fluid-soundfont-gm";

} // namespace

QStringList soundFontSearchList(const QString& chosen) {
    QStringList list;
    // An empty chosen adds nothing; a chosen path that the table also lists appears twice, first
    // and in its place.
    if (!chosen.isEmpty())
        list << chosen;
    for (const Packaged& font : kShipped)
        list << QString::fromLatin1(font.path);
    return list;
}

QString noSoundFontMessage() {
    return text::noSoundFont(QLatin1String(kBestPackage));
}

QString unloadableSoundFontMessage(const QString& path) {
    for (const Packaged& font : kShipped) {
        // Entries without a package, and paths outside the table, fall through to the default
        // package with false in place of true.
        if (font.package && path == QLatin1String(font.path))
            return text::soundFontUnloadable(path, QLatin1String(font.package), true);
    }
    return text::soundFontUnloadable(path, QLatin1String(kBestPackage), false);
}

} // namespace media
