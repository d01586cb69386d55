/*
 * Renders MIDI files to stereo float PCM through FluidSynth, which is loaded with dlopen on first
 * use. openMidi unwraps an RMID file, rewrites every event with an explicit status byte, reads the
 * tempo map, and borrows a synthesizer from a one-slot pool that poolMutex guards. MidiSource
 * counts its frames from the tempo map's length, renders through a fluid_player fed from memory,
 * and seeks by starting a new player at the tick for the frame. When the source is destroyed, the
 * synthesizer is reset and returned to the pool; setSoundFontPaths empties the pool.
 */
#include "midisource.h"

#include "devicetexts.h"
#include "mediadevice.h"
#include "miditempo.h"
#include "nativepath.h"
#include "soundfont.h"

#include <dlfcn.h>
#include <fluidsynth.h>
#include <sys/stat.h>

#include <mutex>

namespace media {

namespace {

// The synthesizer's sample rate is also the rate for frame counts: 2000 ms of music is 2000 *
// 44100 / 1000 = 88200 frames.
constexpr int kRate = 44100;

// FluidSynth is loaded with the first MIDI file rather than at program start: it brings
// some thirty libraries (sound servers, SDL, JACK) whose loading would slow every start.
struct Fluid {
// One list of function names is expanded twice, once to declare a pointer per function and once to
// look each one up by name, so the two cannot drift apart.
#define TELVO_FLUID_FUNCTIONS(X)                                                                   \
    X(new_fluid_settings)                                                                          \
    X(delete_fluid_settings)                                                                       \
    X(fluid_settings_setnum)                                                                       \
    X(fluid_settings_setint)                                                                       \
    X(fluid_settings_setstr)                                                                       \
    X(new_fluid_synth)                                                                             \
    X(delete_fluid_synth)                                                                          \
    X(fluid_synth_sfload)                                                                          \
    X(fluid_synth_system_reset)                                                                    \
    X(fluid_synth_write_float)                                                                     \
    X(fluid_synth_all_sounds_off)                                                                  \
    X(fluid_synth_get_gain)                                                                        \
    X(fluid_synth_set_gain)                                                                        \
    X(new_fluid_player)                                                                            \
    X(delete_fluid_player)                                                                         \
    X(fluid_player_add_mem)                                                                        \
    X(fluid_player_play)                                                                           \
    X(fluid_player_seek)
// decltype gives each pointer the exact type of the function declared in fluidsynth.h.
#define TELVO_FLUID_POINTER(name) decltype(&::name) name = nullptr;
    TELVO_FLUID_FUNCTIONS(TELVO_FLUID_POINTER)
#undef TELVO_FLUID_POINTER
};

// The library's functions, loaded once; throws when the library is missing.
const Fluid& fluid() {
    static Fluid functions;
    // The lambda runs only on the first call. A failure is remembered, so every later call throws
    // again without retrying dlopen. RTLD_NOW resolves every symbol when the library is opened.
    static const bool loaded = [] {
        void* library = dlopen(FLUIDSYNTH_SONAME, RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return false;
#define TELVO_FLUID_LOAD(name)                                                                     \
    functions.name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name));                   \
    if (!functions.name)                                                                           \
        return false;
        // Any symbol that is not found makes the whole load fail. The library is never closed, so
        // the pointers stay valid for the life of the process.
        TELVO_FLUID_FUNCTIONS(TELVO_FLUID_LOAD)
#undef TELVO_FLUID_LOAD
        return true;
    }();
    if (!loaded)
        throw MediaError(text::synthesizerMissing(QString::fromUtf8(FLUIDSYNTH_SONAME)));
    return functions;
}

// Owns one synthesizer and the settings it was made from; the synthesizer is deleted before its
// settings.
struct Synth {
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    ~Synth() {
        if (synth)
            fluid().delete_fluid_synth(synth);
        if (settings)
            fluid().delete_fluid_settings(settings);
    }
};

// Guards both kept and fontPaths.
std::mutex poolMutex;
// At most one idle synthesizer is held; any other borrower builds its own.
std::unique_ptr<Synth> kept;
QStringList fontPaths = soundFontSearchList(qEnvironmentVariable("TELVO_SOUNDFONT"));

bool isFile(const QString& path) {
    struct stat st;
    return ::stat(paths::toNative(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// The first path that names a regular file is loaded. With a missing a.sf2 followed by an existing
// b.sf2, b.sf2 is used. If the load throws, the unique_ptr frees whatever was already created.
std::unique_ptr<Synth> makeSynth(const QStringList& fonts) {
    QString font;
    for (const QString& path : fonts) {
        if (isFile(path)) {
            font = path;
            break;
        }
    }
    if (font.isEmpty())
        throw MediaError(noSoundFontMessage());
    auto s = std::make_unique<Synth>();
    s->settings = fluid().new_fluid_settings();
    fluid().fluid_settings_setnum(s->settings, "synth.sample-rate", kRate);
    fluid().fluid_settings_setstr(s->settings, "player.timing-source", "sample");
    // FluidSynth's default gain of 0.2 plays General MIDI files some 20 dB below wave audio.
    fluid().fluid_settings_setnum(s->settings, "synth.gain", 0.6);
    // Samples are read when a preset that needs them is chosen, not all with the soundfont:
    // a file uses a few of its instruments, and the rest would take megabytes of memory.
    fluid().fluid_settings_setint(s->settings, "synth.dynamic-sample-loading", 1);
    s->synth = fluid().new_fluid_synth(s->settings);
    if (!s->synth || fluid().fluid_synth_sfload(s->synth, paths::toNative(font).constData(), 1) < 0)
        throw MediaError(unloadableSoundFontMessage(font));
    return s;
}

// The lock is released before makeSynth runs, so a slow soundfont load never blocks other threads.
// Two borrowers at the same time: one takes the kept synthesizer, the other builds a new one.
std::unique_ptr<Synth> borrowSynth() {
    QStringList fonts;
    {
        std::lock_guard<std::mutex> lock(poolMutex);
        if (kept)
            return std::move(kept);
        fonts = fontPaths;
    }
    return makeSynth(fonts);
}

// A synthesizer returned while one is already kept is destroyed when synth goes out of scope.
void returnSynth(std::unique_ptr<Synth> synth) {
    std::lock_guard<std::mutex> lock(poolMutex);
    if (!kept)
        kept = std::move(synth);
}

class MidiSource : public PcmSource {
public:
    // The system reset clears controller and preset state left behind by the file that used this
    // synthesizer before. For example, a 1500 ms file gives 66150 frames.
    MidiSource(const QByteArray& smf, midi::TempoMap map, std::unique_ptr<Synth> synth)
        : m_smf(smf), m_map(std::move(map)), m_synth(std::move(synth)),
          m_frames(m_map.lengthMs() * kRate / 1000) {
        fluid().fluid_synth_system_reset(m_synth->synth);
        startPlayer(0);
    }
    // The player is deleted before the reset, so the next borrower gets a silent synthesizer in
    // its default state.
    ~MidiSource() override {
        fluid().delete_fluid_player(m_player);
        fluid().fluid_synth_system_reset(m_synth->synth);
        returnSynth(std::move(m_synth));
    }

    int rate() const override { return kRate; }
    int channels() const override { return 2; }
    qint64 frames() const override { return m_frames; }

    // The end of the song comes from the tempo map, not from the player. The output is
    // interleaved: left samples start at offset 0, right samples at offset 1, each with a stride
    // of 2.
    qint64 read(float* out, qint64 count) override {
        count = std::min(count, m_frames - m_position);
        if (count <= 0)
            return 0;
        fluid().fluid_synth_write_float(m_synth->synth, int(count), out, 0, 2, out, 1, 2);
        m_position += count;
        return count;
    }

    // Notes still sounding are cut off, and a new player starts at the tick for the clamped frame.
    // For example, frame 88200 is 2000 ms, which the tempo map converts to a tick.
    void seek(qint64 frame) override {
        m_position = qBound<qint64>(0, frame, m_frames);
        fluid().fluid_synth_all_sounds_off(m_synth->synth, -1);
        startPlayer(m_map.tickAt(m_position * 1000.0 / kRate));
    }

private:
    // A fresh player: one that has finished cannot be moved back.
    void startPlayer(qint64 tick) {
        if (m_player)
            fluid().delete_fluid_player(m_player);
        m_player = fluid().new_fluid_player(m_synth->synth);
        fluid().fluid_player_add_mem(m_player, m_smf.constData(), size_t(m_smf.size()));
        fluid().fluid_player_play(m_player);
        // A new player already starts at tick 0, so no seek is needed there.
        if (tick > 0) {
            // The player loads its file in its first callback and drops a seek made before
            // it: one unheard block runs first, and what it started is silenced.
            const float gain = fluid().fluid_synth_get_gain(m_synth->synth);
            fluid().fluid_synth_set_gain(m_synth->synth, 0.0f);
            float scratch[2 * 64];
            fluid().fluid_synth_write_float(m_synth->synth, 64, scratch, 0, 2, scratch, 1, 2);
            fluid().fluid_synth_all_sounds_off(m_synth->synth, -1);
            fluid().fluid_synth_set_gain(m_synth->synth, gain);
            // fluid_player_seek takes an int, so larger ticks are clamped to INT_MAX.
            fluid().fluid_player_seek(m_player, int(std::min<qint64>(tick, INT_MAX)));
        }
    }

    QByteArray m_smf;
    midi::TempoMap m_map;
    std::unique_ptr<Synth> m_synth;
    fluid_player_t* m_player = nullptr;
    qint64 m_frames;
    qint64 m_position = 0;
};

} // namespace

// The tempo map is read from the rewritten file, the same bytes the player receives.
std::unique_ptr<PcmSource> openMidi(const QByteArray& file) {
    const QByteArray smf = midi::explicitStatus(midi::standardFile(file));
    midi::TempoMap map = midi::TempoMap::read(smf);
    return std::make_unique<MidiSource>(smf, std::move(map), borrowSynth());
}

QStringList soundFontPaths() {
    std::lock_guard<std::mutex> lock(poolMutex);
    return fontPaths;
}

void setSoundFontPaths(const QStringList& paths) {
    std::lock_guard<std::mutex> lock(poolMutex);
    fontPaths = paths;
    // The next borrow then builds a synthesizer from the new list.
    kept.reset();
}

} // namespace media
