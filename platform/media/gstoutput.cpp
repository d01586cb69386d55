/*
 * Keeps the process-wide audio output choices (silent output, a chosen sink factory, level
 * monitoring) and bumps one generation counter whenever a choice really changes, so that pipelines
 * built under older choices can be recognised and rebuilt. makeAudioOutput reads those choices at
 * build time and assembles the conversion, volume, panorama and optional level chain inside one
 * bin with a ghost sink pad. ensureInit has to run before any element lookup. requireElements
 * checks every factory before anything is made, so a missing plugin throws before a half-built bin
 * exists. pcmCaps and fileUri serve the PCM and file sources.
 */
#include "gstoutput.h"
#include "devicetexts.h"
#include "mediadevice.h"

#include <QByteArray>
#include <QDir>

#include <gst/audio/audio.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <iterator>
#include <mutex>

#include <unistd.h>

namespace media {

namespace {
std::atomic<bool> silent{false};
std::atomic<bool> monitor{false};
// Each setter bumps this only when its value actually changes, so setting the same choice twice
// does not force a rebuild.
std::atomic<int> generation{0};
// Guards sinkFactory only; the two booleans are atomics and need no lock.
std::mutex sinkLock;
// Empty means no sink has been chosen, and makeAudioOutput then picks fakesink or autoaudiosink
// itself.
QByteArray sinkFactory;

// An empty path is rejected at once, so the entries built from an unset XDG_RUNTIME_DIR or HOME
// count as absent; F_OK tests existence, not permissions.
bool exists(const QByteArray& path) {
    return !path.isEmpty() && access(path.constData(), F_OK) == 0;
}

// True when some sound system could take the output: a sound card (ALSA, OSS), a sound
// server's socket (PulseAudio, PipeWire, JACK), a PulseAudio that starts on demand, or a
// configuration that may route ALSA elsewhere. With none, autoaudiosink would load and try every
// sink plugin (sound servers, ALSA, OpenAL, JACK, OSS: some 6 MB) only to end with the fake sink
// chosen here directly.
bool soundSystemPresent() {
    // A variable that is set counts even when its value is empty, because getenv returns non-null
    // for any set variable.
    for (const char* variable : {"PULSE_SERVER", "PIPEWIRE_REMOTE", "JACK_DEFAULT_SERVER",
                                 "AUDIODEVICE", "ALSA_CONFIG_PATH"}) {
        if (std::getenv(variable))
            return true;
    }
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray home = qgetenv("HOME");
    // A path built on an unset runtime folder or home becomes empty, so it is never checked as a
    // bare "/pulse/native" or "/.asoundrc".
    const QList<QByteArray> paths = {"/dev/snd",
                                     "/dev/dsp",
                                     "/etc/asound.conf",
                                     "/run/pulse/native",
                                     "/var/run/pulse/native",
                                     "/usr/bin/pulseaudio",
                                     runtime.isEmpty() ? QByteArray() : runtime + "/pulse/native",
                                     runtime.isEmpty() ? QByteArray() : runtime + "/pipewire-0",
                                     home.isEmpty() ? QByteArray() : home + "/.asoundrc"};
    for (const QByteArray& path : paths) {
        if (exists(path))
            return true;
    }
    // A JACK server keeps its shared memory in /dev/shm.
    const QStringList shared =
        QDir(QStringLiteral("/dev/shm"))
            .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    // Any entry whose name begins with jack counts, whether it is a file or a folder.
    return std::any_of(shared.begin(), shared.end(),
                       [](const QString& name) { return name.startsWith(QLatin1String("jack")); });
}

} // namespace

// exchange returns the old value, so the generation moves only on a real change: turning silence
// on twice bumps it once.
void setSilentOutput(bool on) {
    if (silent.exchange(on) != on)
        ++generation;
}

void setOutputSinkFactory(const QByteArray& factory) {
    std::lock_guard<std::mutex> guard(sinkLock);
    // The comparison and the store happen under one lock, so each change is counted against the
    // value it replaces.
    if (sinkFactory != factory)
        ++generation;
    sinkFactory = factory;
}

void setOutputLevelMonitor(bool on) {
    if (monitor.exchange(on) != on)
        ++generation;
}

namespace gst {

void ensureInit() {
    static std::once_flag once;
    // call_once makes concurrent first callers wait until init and the rank changes are finished,
    // so no caller sees the registry with the old ADPCM ranks.
    std::call_once(once, [] {
        gst_init(nullptr, nullptr);
        GstRegistry* registry = gst_registry_get();
        // Primary rank is used when adpcmdec is not installed; otherwise the FFmpeg decoders go
        // one above adpcmdec's own rank, e.g. 256 becomes 257, so autoplugging prefers them.
        guint rank = GST_RANK_PRIMARY;
        if (GstPluginFeature* adpcm = gst_registry_lookup_feature(registry, "adpcmdec")) {
            rank = gst_plugin_feature_get_rank(adpcm);
            gst_object_unref(adpcm);
        }
        for (const char* name : {"avdec_adpcm_ima_wav", "avdec_adpcm_ms"}) {
            if (GstPluginFeature* feature = gst_registry_lookup_feature(registry, name)) {
                gst_plugin_feature_set_rank(feature, rank + 1);
                gst_object_unref(feature);
            }
        }
        // autoaudiosink tries the OpenAL sink only when the sound server's and ALSA's have
        // failed, where it fails too, and prints its library's complaint on the terminal.
        if (GstPluginFeature* openal = gst_registry_lookup_feature(registry, "openalsink")) {
            // Rank NONE keeps autoaudiosink from picking it, while the element can still be made
            // by name, e.g. as a chosen sink factory.
            gst_plugin_feature_set_rank(openal, GST_RANK_NONE);
            gst_object_unref(openal);
        }
    });
}

int outputGeneration() {
    return generation.load();
}
bool levelMonitor() {
    return monitor.load();
}

// Only checks that each factory exists; the found reference is dropped at once, and the first
// missing name ends the loop with the exception.
void requireElements(std::initializer_list<const char*> factories) {
    for (const char* name : factories) {
        GstElementFactory* factory = gst_element_factory_find(name);
        if (!factory)
            throw MissingElement(text::missingElement(name));
        gst_object_unref(factory);
    }
}

AudioOutput makeAudioOutput(bool resample) {
    // The name is copied once under the lock, so the element checks and the element made below
    // agree even if another thread changes the choice meanwhile.
    const QByteArray chosen = [] {
        std::lock_guard<std::mutex> guard(sinkLock);
        return sinkFactory;
    }();
    // A chosen factory always wins. Otherwise the fake sink is used when silence is asked for or
    // no sound system shows, and soundSystemPresent is probed only while silence is off.
    const bool fake = chosen.isEmpty() && (silent.load() || !soundSystemPresent());
    // Entries that are not needed this time repeat audioconvert or volume, so the list keeps its
    // shape while naming only elements that will be built.
    requireElements({"audioconvert", resample ? "audioresample" : "audioconvert", "volume",
                     "audiopanorama", monitor.load() ? "level" : "volume",
                     !chosen.isEmpty() ? chosen.constData()
                     : fake            ? "fakesink"
                                       : "autoaudiosink"});
    AudioOutput out;
    out.bin = gst_bin_new(nullptr);
    GstElement* in = gst_element_factory_make("audioconvert", nullptr);
    out.volume = gst_element_factory_make("volume", nullptr);
    out.panorama = gst_element_factory_make("audiopanorama", nullptr);
    gst_util_set_object_arg(G_OBJECT(out.panorama), "method", "simple");
    GstElement* convert = gst_element_factory_make("audioconvert", nullptr);
    GstElement* sink;
    if (!chosen.isEmpty()) {
        sink = gst_element_factory_make(chosen.constData(), nullptr);
    } else if (fake) {
        sink = gst_element_factory_make("fakesink", nullptr);
        // sync makes the fake sink take buffers at the clock's pace, so a silent play still lasts
        // its real length instead of finishing at once.
        g_object_set(sink, "sync", TRUE, nullptr);
    } else {
        sink = gst_element_factory_make("autoaudiosink", nullptr);
    }
    // The bin takes the elements it is given; only volume and panorama are kept in out, so that
    // callers can set the levels.
    gst_bin_add_many(GST_BIN(out.bin), in, out.volume, out.panorama, convert, sink, nullptr);
    if (resample) {
        GstElement* resampler = gst_element_factory_make("audioresample", nullptr);
        gst_bin_add(GST_BIN(out.bin), resampler);
        gst_element_link_many(in, resampler, out.volume, nullptr);
    } else {
        gst_element_link(in, out.volume);
    }
    gst_element_link_many(out.volume, out.panorama, convert, nullptr);
    if (monitor.load()) {
        GstElement* level = gst_element_factory_make("level", nullptr);
        // One level message every 50 ms, each carrying rms values for the channels.
        g_object_set(level, "post-messages", TRUE, "interval", guint64(50 * GST_MSECOND), nullptr);
        gst_bin_add(GST_BIN(out.bin), level);
        gst_element_link_many(convert, level, sink, nullptr);
    } else {
        gst_element_link(convert, sink);
    }
    // The ghost pad exposes the first audioconvert's sink as the bin's sink, so upstream links to
    // the bin as one element. The static pad's own reference is dropped once the ghost has been
    // made.
    GstPad* pad = gst_element_get_static_pad(in, "sink");
    gst_element_add_pad(out.bin, gst_ghost_pad_new("sink", pad));
    gst_object_unref(pad);
    return out;
}

GstCaps* pcmCaps(int rate, int channels, quint32 speakers) {
    // The WAVE_FORMAT_EXTENSIBLE speaker bits, lowest first.
    static constexpr GstAudioChannelPosition kSpeakers[] = {
        GST_AUDIO_CHANNEL_POSITION_FRONT_LEFT,
        GST_AUDIO_CHANNEL_POSITION_FRONT_RIGHT,
        GST_AUDIO_CHANNEL_POSITION_FRONT_CENTER,
        GST_AUDIO_CHANNEL_POSITION_LFE1,
        GST_AUDIO_CHANNEL_POSITION_REAR_LEFT,
        GST_AUDIO_CHANNEL_POSITION_REAR_RIGHT,
        GST_AUDIO_CHANNEL_POSITION_FRONT_LEFT_OF_CENTER,
        GST_AUDIO_CHANNEL_POSITION_FRONT_RIGHT_OF_CENTER,
        GST_AUDIO_CHANNEL_POSITION_REAR_CENTER,
        GST_AUDIO_CHANNEL_POSITION_SIDE_LEFT,
        GST_AUDIO_CHANNEL_POSITION_SIDE_RIGHT,
        GST_AUDIO_CHANNEL_POSITION_TOP_CENTER,
        GST_AUDIO_CHANNEL_POSITION_TOP_FRONT_LEFT,
        GST_AUDIO_CHANNEL_POSITION_TOP_FRONT_CENTER,
        GST_AUDIO_CHANNEL_POSITION_TOP_FRONT_RIGHT,
        GST_AUDIO_CHANNEL_POSITION_TOP_REAR_LEFT,
        GST_AUDIO_CHANNEL_POSITION_TOP_REAR_CENTER,
        GST_AUDIO_CHANNEL_POSITION_TOP_REAR_RIGHT,
    };
    // Sized to GStreamer's limit of 64 channels; only the first channels entries are filled.
    GstAudioChannelPosition positions[64];
    // Mono and stereo get no positions, so GStreamer's defaults apply to them.
    const bool many = channels > 2 && channels <= 64;
    bool placed = false;
    // The mask is used only when its set bits match the channel count, e.g. 0x3F for six channels
    // gives FL FR FC LFE RL RR. Bits above the table's 18 are counted but not placed, so channel
    // falls short and the mask is refused.
    if (many && int(qPopulationCount(speakers)) == channels) {
        int channel = 0;
        for (int bit = 0; bit < int(std::size(kSpeakers)); ++bit) {
            if (speakers & (1u << bit))
                positions[channel++] = kSpeakers[bit];
        }
        // Samples come in the file's order, which the caps can carry only when it is also
        // GStreamer's (it is for every mask without the top speakers).
        placed = channel == channels &&
                 gst_audio_check_valid_channel_positions(positions, channels, TRUE);
    }
    // Up to eight channels fall back to GStreamer's usual layout for their count.
    if (many && !placed && channels <= 8)
        placed = gst_audio_channel_positions_from_mask(
            channels, gst_audio_channel_get_fallback_mask(channels), positions);
    // GStreamer has no usual layout past eight channels: the first speakers of the mask's
    // list, in GStreamer's order, which the samples then take (the file names none of its own).
    if (many && !placed && channels <= int(std::size(kSpeakers))) {
        // Sorting the enum values puts the positions in GStreamer's channel order, which the check
        // with force_order TRUE demands.
        std::copy_n(kSpeakers, channels, positions);
        std::sort(positions, positions + channels);
        placed = gst_audio_check_valid_channel_positions(positions, channels, TRUE);
    }
    GstAudioInfo info;
    gst_audio_info_init(&info);
    gst_audio_info_set_format(&info, GST_AUDIO_FORMAT_F32LE, rate, channels,
                              many && placed ? positions : nullptr);
    return gst_audio_info_to_caps(&info);
}

// A failed conversion returns null, which becomes the empty result that callers test for.
QByteArray fileUri(const QByteArray& nativePath) {
    gchar* uri = gst_filename_to_uri(nativePath.constData(), nullptr);
    QByteArray result(uri ? uri : "");
    g_free(uri);
    return result;
}

} // namespace gst
} // namespace media
