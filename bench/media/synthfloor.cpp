// What the synthesizer alone takes to play a MIDI file, set up as the player sets it up (the
// settings of makeSynth in platform/media/midisource.cpp: 44.1 kHz, samples read when a
// preset needs them): the resident memory after loading the library, making the
// synthesizer, loading the soundfont and rendering the whole file, each over the step
// before, and the peak. No GStreamer, no window: the floor under the player's MIDI play.
// usage: telvo-synth-floor SOUNDFONT MIDIFILE [seconds, default 20]
#include "procstatus.h"

#include <fluidsynth.h>

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <vector>

namespace {

long residentKb() {
    return procStatusKb("self", "VmRSS");
}

template <typename F> F symbol(void* library, const char* name) {
    void* address = dlsym(library, name);
    if (!address) {
        std::fprintf(stderr, "no %s in the library\n", name);
        std::exit(1);
    }
    return reinterpret_cast<F>(address);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s SOUNDFONT MIDIFILE [seconds]\n", argv[0]);
        return 2;
    }
    const int seconds = argc > 3 ? std::atoi(argv[3]) : 20;
    const long start = residentKb();
    void* library = dlopen(FLUIDSYNTH_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 1;
    }
#define FLUID(name) const auto name = symbol<decltype(&::name)>(library, #name)
    FLUID(new_fluid_settings);
    FLUID(fluid_settings_setnum);
    FLUID(fluid_settings_setint);
    FLUID(fluid_settings_setstr);
    FLUID(new_fluid_synth);
    FLUID(fluid_synth_sfload);
    FLUID(new_fluid_player);
    FLUID(fluid_player_add);
    FLUID(fluid_player_play);
    FLUID(fluid_synth_write_float);
#undef FLUID
    const long loaded = residentKb();
    fluid_settings_t* settings = new_fluid_settings();
    fluid_settings_setnum(settings, "synth.sample-rate", 44100);
    fluid_settings_setstr(settings, "player.timing-source", "sample");
    fluid_settings_setnum(settings, "synth.gain", 0.6);
    fluid_settings_setint(settings, "synth.dynamic-sample-loading", 1);
    fluid_synth_t* synth = new_fluid_synth(settings);
    const long made = residentKb();
    if (fluid_synth_sfload(synth, argv[1], 1) < 0) {
        std::fprintf(stderr, "cannot load %s\n", argv[1]);
        return 1;
    }
    const long font = residentKb();
    fluid_player_t* player = new_fluid_player(synth);
    fluid_player_add(player, argv[2]);
    fluid_player_play(player);
    std::vector<float> block(2 * 1024);
    for (long frames = 0; frames < 44100L * seconds; frames += 1024)
        fluid_synth_write_float(synth, 1024, block.data(), 0, 2, block.data(), 1, 2);
    const long played = residentKb();
    std::printf("library %.1f MB, synthesizer %.1f MB, soundfont %.1f MB, %d s played %.1f MB;"
                " in all %.1f MB over the process without them (peak resident %.1f MB)\n",
                (loaded - start) / 1024.0, (made - loaded) / 1024.0, (font - made) / 1024.0,
                seconds, (played - font) / 1024.0, (played - start) / 1024.0,
                procStatusKb("self", "VmHWM") / 1024.0);
    return 0;
}
