#include "mediadevice.h"

#include "auxaudio.h"
#include "gstoutput.h"
#include "mediafile.h"
#include "midisource.h"
#include "wavsource.h"

#include <QMetaObject>

#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/audio/audio.h>
#include <gst/video/video.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace media {

MediaError::MediaError(const QString& message) : std::runtime_error(message.toStdString()) {}

QString typeName(DeviceType type) {
    switch (type) {
    case DeviceType::DigitalVideo:
        return QStringLiteral("digitalvideo");
    case DeviceType::WaveAudio:
        return QStringLiteral("waveaudio");
    case DeviceType::Sequencer:
        return QStringLiteral("sequencer");
    case DeviceType::None:
        break;
    }
    return QString();
}

namespace {

const char* const kNotOpen = "No MCI device open";
const char* const kUnknown = "Unknown error code";
// How long open, seek and stop wait for the pipeline; far more than any real file needs.
constexpr GstClockTime kReadyWait = 10 * GST_SECOND;
// Frames pushed per appsrc buffer: about 46 ms at 44.1 kHz.
constexpr qint64 kChunkFrames = 2048;

enum PlayFlags { kFlagVideo = 0x1, kFlagAudio = 0x2, kFlagNativeVideo = 0x40 };

// One GStreamer pipeline kept across files of its kind, so a warm open only re-prerolls.
struct Pipeline {
    GstElement* element = nullptr;
    gst::AudioOutput output;
    GstElement* appsrc = nullptr;
    GstElement* appsink = nullptr;
    GstElement* capsfilter = nullptr;
    int generation = -1;
};

struct MessageRef {
    explicit MessageRef(GstMessage* m) : message(gst_message_ref(m)) {}
    MessageRef(const MessageRef& o) : message(gst_message_ref(o.message)) {}
    MessageRef& operator=(const MessageRef&) = delete;
    ~MessageRef() { gst_message_unref(message); }
    GstMessage* message;
};

QString errorText(GstMessage* message) {
    GError* error = nullptr;
    gst_message_parse_error(message, &error, nullptr);
    const QString text = messageText(error ? error->message : nullptr);
    if (error)
        g_error_free(error);
    return text;
}

// Errors that never reach a pipeline's bus. decodebin holds back the errors of an element it
// is still plugging, so that it can try another, and drops them once the element is in place;
// a demuxer whose streaming thread fails in that window (an AVI cut in its header) has its
// error dropped, and the preroll would wait for ever. A tracer hook sees every message as an
// element posts it, before any bin filters it, and hands errors from inside a watched
// pipeline to its device.
using QuietErrorReport = void (*)(void* owner, GstElement* source, GstMessage* message);
struct QuietErrorWatch {
    GstElement* pipeline;
    void* owner;
    QuietErrorReport report;
};
std::mutex quietWatchesLock;
std::vector<QuietErrorWatch> quietWatches;

void onPostMessage(GObject*, GstClockTime, GstElement* element, GstMessage* message) {
    if (GST_MESSAGE_TYPE(message) != GST_MESSAGE_ERROR || !element)
        return;
    std::lock_guard<std::mutex> guard(quietWatchesLock);
    for (const QuietErrorWatch& watch : quietWatches) {
        if (gst_object_has_as_ancestor(GST_OBJECT(element), GST_OBJECT(watch.pipeline)))
            watch.report(watch.owner, element, message);
    }
}

struct QuietErrorTracer {
    GstTracer parent;
};
struct QuietErrorTracerClass {
    GstTracerClass parentClass;
};
G_DEFINE_TYPE(QuietErrorTracer, quiet_error_tracer, GST_TYPE_TRACER)
void quiet_error_tracer_class_init(QuietErrorTracerClass*) {}
void quiet_error_tracer_init(QuietErrorTracer* self) {
    gst_tracing_register_hook(GST_TRACER(self), "element-post-message-pre",
                              G_CALLBACK(onPostMessage));
}

void watchQuietErrors(GstElement* pipeline, void* owner, QuietErrorReport report) {
    static std::once_flag once;
    // The tracer lives as long as the process: the tracing system keeps it.
    std::call_once(once,
                   [] { gst_object_unref(g_object_new(quiet_error_tracer_get_type(), nullptr)); });
    std::lock_guard<std::mutex> guard(quietWatchesLock);
    quietWatches.push_back({pipeline, owner, report});
}

void unwatchQuietErrors(GstElement* pipeline) {
    std::lock_guard<std::mutex> guard(quietWatchesLock);
    quietWatches.erase(
        std::remove_if(quietWatches.begin(), quietWatches.end(),
                       [&](const QuietErrorWatch& w) { return w.pipeline == pipeline; }),
        quietWatches.end());
}

// How long a preroll may stay pending after an error that did not reach the bus before the
// error counts: an element that decodebin gave up on is gone from the pipeline by then.
constexpr gint64 kQuietErrorGraceUs = 250 * 1000;

} // namespace

struct MediaDevice::Impl {
    MediaDevice* q;
    Pipeline video;
    Pipeline pcm;
    Pipeline* current = nullptr;

    DeviceType type = DeviceType::None;
    QString fileName;
    Mode mode = Mode::NotReady;
    qint64 lengthMs = 0;
    qint64 restMs = 0;        // position while stopped
    bool needSeek = false;    // the pipeline is not at restMs (it ran to its end)
    bool needPrepare = false; // the pipeline failed and is down in READY
    bool notifyPending = false;
    bool showsVideo = false;
    qint64 frameMs = 40;
    unsigned auxDevice = aux::kWaveDevice;
    QRect rect;

    // Set on the GUI thread, read by the bus and streaming threads to tell stale messages.
    std::atomic<quint64> fileSerial{0};
    std::atomic<quint64> runSerial{0};

    std::mutex lock; // guards the fields below, shared with GStreamer's threads
    std::unique_ptr<PcmSource> source;
    qint64 sourceFrame = 0;
    QString firstError;
    QString quietError;               // the first error that no bus carried (see onPostMessage)
    GstObject* quietSource = nullptr; // the element that posted it
    gint64 quietAtUs = 0;
    GstSample* latestFrame = nullptr;
    quint64 latestFrameSerial = 0;
    bool frameDeliveryPosted = false;

    explicit Impl(MediaDevice* device) : q(device) {}

    ~Impl() {
        destroy(video);
        destroy(pcm);
        if (latestFrame)
            gst_sample_unref(latestFrame);
        clearError();
    }

    // --- pipelines -----------------------------------------------------------------------

    void destroy(Pipeline& p) {
        if (!p.element)
            return;
        unwatchQuietErrors(p.element);
        gst_element_set_state(p.element, GST_STATE_NULL);
        GstBus* bus = gst_element_get_bus(p.element);
        gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
        gst_object_unref(bus);
        gst_object_unref(p.element);
        p = Pipeline();
    }

    void watchBus(GstElement* element) {
        GstBus* bus = gst_element_get_bus(element);
        gst_bus_set_sync_handler(bus, &Impl::onBusMessage, this, nullptr);
        gst_object_unref(bus);
    }

    void buildVideo() {
        destroy(video);
        video.generation = gst::outputGeneration();
        video.element = gst_element_factory_make("playbin", nullptr);
        video.output = gst::makeAudioOutput();

        GstElement* bin = gst_bin_new(nullptr);
        // One pass converts to BGRx and scales, keeping the picture's shape: as large as fits
        // the rectangle, centred on black (borders made in BGRx are truly black, where a
        // scaler working in YUV leaves the grey of limited-range black).
        GstElement* scale = gst_element_factory_make("videoconvertscale", nullptr);
        g_object_set(scale, "add-borders", TRUE, nullptr);
        video.capsfilter = gst_element_factory_make("capsfilter", nullptr);
        video.appsink = gst_element_factory_make("appsink", nullptr);
        g_object_set(video.appsink, "sync", TRUE, "enable-last-sample", FALSE, "max-buffers", 2u,
                     nullptr);
        gst_bin_add_many(GST_BIN(bin), scale, video.capsfilter, video.appsink, nullptr);
        gst_element_link_many(scale, video.capsfilter, video.appsink, nullptr);
        GstPad* pad = gst_element_get_static_pad(scale, "sink");
        gst_element_add_pad(bin, gst_ghost_pad_new("sink", pad));
        gst_object_unref(pad);
        GstAppSinkCallbacks callbacks{};
        callbacks.new_preroll = &Impl::onPreroll;
        callbacks.new_sample = &Impl::onSample;
        gst_app_sink_set_callbacks(GST_APP_SINK(video.appsink), &callbacks, this, nullptr);
        applyFrameCaps();

        // Native video: playbin adds no scaler of its own, which would letterbox the picture.
        g_object_set(video.element, "flags", kFlagVideo | kFlagAudio | kFlagNativeVideo,
                     "video-sink", bin, "audio-sink", video.output.bin, nullptr);
        watchBus(video.element);
        watchQuietErrors(video.element, this, &Impl::onQuietError);
    }

    void buildPcm() {
        destroy(pcm);
        pcm.generation = gst::outputGeneration();
        pcm.element = gst_pipeline_new(nullptr);
        pcm.output = gst::makeAudioOutput();
        pcm.appsrc = gst_element_factory_make("appsrc", nullptr);
        g_object_set(pcm.appsrc, "format", GST_FORMAT_TIME, "stream-type",
                     GST_APP_STREAM_TYPE_SEEKABLE, "max-bytes", guint64(64 * 1024), nullptr);
        GstAppSrcCallbacks callbacks{};
        callbacks.need_data = &Impl::onNeedData;
        callbacks.seek_data = &Impl::onSeekData;
        gst_app_src_set_callbacks(GST_APP_SRC(pcm.appsrc), &callbacks, this, nullptr);
        gst_bin_add_many(GST_BIN(pcm.element), pcm.appsrc, pcm.output.bin, nullptr);
        gst_element_link(pcm.appsrc, pcm.output.bin);
        watchBus(pcm.element);
    }

    void applyFrameCaps() {
        if (!video.capsfilter)
            return;
        GstCaps* caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRx",
                                            "pixel-aspect-ratio", GST_TYPE_FRACTION, 1, 1, nullptr);
        if (rect.width() > 0 && rect.height() > 0)
            gst_caps_set_simple(caps, "width", G_TYPE_INT, rect.width(), "height", G_TYPE_INT,
                                rect.height(), nullptr);
        g_object_set(video.capsfilter, "caps", caps, nullptr);
        gst_caps_unref(caps);
    }

    void applyLevels() {
        if (!current)
            return;
        const aux::StageSettings s = aux::stageSettings(aux::auxGetVolume(auxDevice));
        g_object_set(current->output.volume, "volume", s.gain, nullptr);
        g_object_set(current->output.panorama, "panorama", float(s.panorama), nullptr);
    }

    // Waits for a state change under way; answers the error text, or empty on success.
    // Waits in short steps, so that an error that no bus carried ends the wait too.
    QString waitReady() {
        constexpr GstClockTime kStep = 20 * GST_MSECOND;
        for (GstClockTime waited = 0;; waited += kStep) {
            const GstStateChangeReturn r =
                gst_element_get_state(current->element, nullptr, nullptr, kStep);
            if (r == GST_STATE_CHANGE_SUCCESS || r == GST_STATE_CHANGE_NO_PREROLL)
                return QString();
            QString quiet;
            GstObject* source = nullptr;
            {
                std::lock_guard<std::mutex> guard(lock);
                if (!firstError.isEmpty())
                    return firstError;
                quiet = quietError;
                if (quietSource && g_get_monotonic_time() - quietAtUs > kQuietErrorGraceUs)
                    source = static_cast<GstObject*>(gst_object_ref(quietSource));
            }
            // A failed change may have left its only error with decodebin.
            if (r != GST_STATE_CHANGE_ASYNC)
                return quiet.isEmpty() ? QString::fromLatin1(kUnknown) : quiet;
            if (source) {
                const bool kept = gst_object_has_as_ancestor(source, GST_OBJECT(current->element));
                gst_object_unref(source);
                if (kept)
                    return quiet;
            }
            if (waited >= kReadyWait)
                return QStringLiteral("The file did not become ready in time");
        }
    }

    void clearError() {
        std::lock_guard<std::mutex> guard(lock);
        firstError.clear();
        quietError.clear();
        if (quietSource)
            gst_object_unref(quietSource);
        quietSource = nullptr;
    }

    static void onQuietError(void* owner, GstElement* source, GstMessage* message) {
        auto* d = static_cast<Impl*>(owner);
        std::lock_guard<std::mutex> guard(d->lock);
        if (d->quietSource)
            return;
        d->quietError = errorText(message);
        d->quietSource = static_cast<GstObject*>(gst_object_ref(source));
        d->quietAtUs = g_get_monotonic_time();
    }

    // Flushing seek in PAUSED, waited for; the position is then ms. The end itself is only
    // noted: there is nothing to preroll there, and a play from it ends at once anyway.
    void seekPipeline(qint64 ms) {
        ++runSerial;
        clearError();
        gst_element_set_state(current->element, GST_STATE_PAUSED);
        if (ms >= lengthMs) {
            waitReady();
            restMs = lengthMs;
            needSeek = true;
            return;
        }
        gst_element_seek_simple(current->element, GST_FORMAT_TIME,
                                GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                                ms * GST_MSECOND);
        const QString error = waitReady();
        restMs = ms;
        needSeek = false;
        if (!error.isEmpty())
            fail();
    }

    // --- open and close ----------------------------------------------------------------------

    void open(const QString& path) {
        gst::ensureInit();
        MediaFile file(path);
        ++fileSerial;
        ++runSerial;
        clearError();
        fileName = path;
        type = file.type();
        try {
            if (type == DeviceType::DigitalVideo)
                openVideo(file);
            else
                openPcm(file);
        } catch (...) {
            const bool video = current == &this->video;
            shutDown();
            // A playbin that failed to preroll can fail the next file too (decodebin left
            // mid-plug): the next video gets a fresh one.
            if (video)
                destroy(this->video);
            throw;
        }
        mode = Mode::Stop;
        restMs = 0;
        needSeek = needPrepare = false;
    }

    void openVideo(MediaFile& file) {
        if (video.generation != gst::outputGeneration())
            buildVideo();
        current = &video;
        auxDevice = aux::kWaveDevice;
        applyLevels();
        applyFrameCaps();
        const QByteArray uri = gst::fileUri(file.nativePath());
        if (uri.isEmpty())
            throw MediaError(QStringLiteral("The file name cannot be used"));
        g_object_set(video.element, "uri", uri.constData(), nullptr);
        gst_element_set_state(video.element, GST_STATE_PAUSED);
        const QString error = waitReady();
        if (!error.isEmpty())
            throw MediaError(QStringLiteral("The video cannot be played: %1").arg(error));
        gint64 duration = -1;
        if (!gst_element_query_duration(video.element, GST_FORMAT_TIME, &duration) || duration <= 0)
            throw MediaError(QStringLiteral("The video holds no frames"));
        lengthMs = duration / GST_MSECOND;
        if (lengthMs <= 0)
            throw MediaError(QStringLiteral("The video holds no frames"));
        if (lengthMs > kLongestPlayMs)
            throw MediaError(QStringLiteral("The video's length is damaged"));
        gint videos = 0;
        g_object_get(video.element, "n-video", &videos, nullptr);
        showsVideo = videos > 0;
        frameMs = 40;
        if (GstPad* pad = gst_element_get_static_pad(video.appsink, "sink")) {
            if (GstCaps* caps = gst_pad_get_current_caps(pad)) {
                GstVideoInfo info;
                if (gst_video_info_from_caps(&info, caps) && info.fps_n > 0 && info.fps_d > 0)
                    frameMs = std::max<qint64>(1, 1000LL * info.fps_d / info.fps_n);
                gst_caps_unref(caps);
            }
            gst_object_unref(pad);
        }
    }

    void openPcm(MediaFile& file) {
        std::unique_ptr<PcmSource> src;
        if (type == DeviceType::WaveAudio) {
            src = openWav(file.takeFd());
            auxDevice = aux::kWaveDevice;
        } else {
            src = openMidi(file.readAll(64 * 1024 * 1024));
            auxDevice = aux::kMidiDevice;
        }
        if (pcm.generation != gst::outputGeneration())
            buildPcm();
        current = &pcm;
        applyLevels();
        const qint64 frames = src->frames();
        const int rate = src->rate();
        lengthMs = frames * 1000 / rate;
        if (lengthMs <= 0)
            throw MediaError(QStringLiteral("The file holds no sound"));
        GstAudioInfo info;
        gst_audio_info_init(&info);
        GstAudioChannelPosition positions[8];
        const int channels = src->channels();
        if (channels > 2) {
            for (int i = 0; i < channels; ++i)
                positions[i] = GST_AUDIO_CHANNEL_POSITION_NONE;
        }
        gst_audio_info_set_format(&info, GST_AUDIO_FORMAT_F32LE, rate, channels,
                                  channels > 2 ? positions : nullptr);
        GstCaps* caps = gst_audio_info_to_caps(&info);
        g_object_set(pcm.appsrc, "caps", caps, "duration",
                     guint64(gst_util_uint64_scale(frames, GST_SECOND, rate)), nullptr);
        gst_caps_unref(caps);
        {
            std::lock_guard<std::mutex> guard(lock);
            source = std::move(src);
            sourceFrame = 0;
        }
        showsVideo = false;
        gst_element_set_state(pcm.element, GST_STATE_PAUSED);
        const QString error = waitReady();
        if (!error.isEmpty())
            throw MediaError(error);
    }

    // Brings the pipeline down and drops the file; the pipeline itself stays for reuse.
    void shutDown() {
        if (current)
            gst_element_set_state(current->element, GST_STATE_READY);
        {
            std::lock_guard<std::mutex> guard(lock);
            source.reset();
        }
        current = nullptr;
        type = DeviceType::None;
        mode = Mode::NotReady;
        fileName.clear();
        lengthMs = restMs = 0;
        showsVideo = false;
        ++fileSerial;
        ++runSerial;
    }

    void close() {
        if (!current)
            return;
        settle(NotifyResult::Aborted);
        shutDown();
    }

    // The pipeline failed: it goes down and comes back up at restMs on the next play.
    void fail() {
        gst_element_set_state(current->element, GST_STATE_READY);
        needPrepare = true;
        mode = Mode::Stop;
    }

    void prepare() {
        clearError();
        ++runSerial;
        gst_element_set_state(current->element, GST_STATE_PAUSED);
        QString error = waitReady();
        if (error.isEmpty()) {
            needPrepare = false;
            seekPipeline(restMs);
            error = needPrepare ? QString::fromLatin1(kUnknown) : QString();
        }
        if (!error.isEmpty()) {
            fail();
            throw MediaError(error);
        }
    }

    // --- notices -----------------------------------------------------------------------------

    void post(NotifyResult result) {
        QMetaObject::invokeMethod(
            q, [device = q, result] { emit device->notify(result); }, Qt::QueuedConnection);
    }

    // Ends the pending notice, if any, with result.
    void settle(NotifyResult result) {
        if (!notifyPending)
            return;
        notifyPending = false;
        post(result);
    }

    // --- commands ----------------------------------------------------------------------------

    void requireOpen() const {
        if (!current)
            throw MediaError(QString::fromLatin1(kNotOpen));
    }

    qint64 queryPosition() const {
        gint64 pos = 0;
        if (!gst_element_query_position(current->element, GST_FORMAT_TIME, &pos))
            return restMs;
        return std::clamp<qint64>(pos / GST_MSECOND, 0, lengthMs);
    }

    qint64 position() const {
        requireOpen();
        if (mode == Mode::Play || mode == Mode::Pause)
            return queryPosition();
        return restMs;
    }

    void play(bool notify) {
        requireOpen();
        if (notify)
            settle(NotifyResult::Superseded);
        if (mode == Mode::Play) {
            notifyPending = notifyPending || notify;
            return;
        }
        if (mode != Mode::Pause) {
            if (needPrepare)
                prepare();
            if (restMs >= lengthMs) {
                if (notify)
                    post(NotifyResult::Successful);
                return;
            }
            if (needSeek)
                seekPipeline(restMs);
        }
        gst_element_set_state(current->element, GST_STATE_PLAYING);
        mode = Mode::Play;
        notifyPending = notifyPending || notify;
    }

    // Stops where the device is, or at ms when ms >= 0.
    void halt(qint64 ms) {
        settle(NotifyResult::Aborted);
        if (ms < 0) {
            if (mode == Mode::Play || mode == Mode::Pause) {
                restMs = queryPosition();
                ++runSerial;
                gst_element_set_state(current->element, GST_STATE_PAUSED);
                waitReady();
            }
            mode = Mode::Stop;
            return;
        }
        mode = Mode::Stop;
        if (needPrepare) {
            restMs = ms;
            return;
        }
        seekPipeline(ms);
    }

    void onEnd() {
        restMs = lengthMs;
        needSeek = true;
        mode = Mode::Stop;
        ++runSerial;
        gst_element_set_state(current->element, GST_STATE_PAUSED);
        settle(NotifyResult::Successful);
    }

    // --- messages from GStreamer's threads -------------------------------------------------------

    static GstBusSyncReply onBusMessage(GstBus*, GstMessage* message, gpointer data) {
        auto* d = static_cast<Impl*>(data);
        switch (GST_MESSAGE_TYPE(message)) {
        case GST_MESSAGE_ERROR: {
            {
                std::lock_guard<std::mutex> guard(d->lock);
                if (d->firstError.isEmpty())
                    d->firstError = errorText(message);
            }
            d->forward(message);
            break;
        }
        case GST_MESSAGE_EOS:
            d->forward(message);
            break;
        case GST_MESSAGE_ELEMENT:
            if (gst_message_has_name(message, "level"))
                d->forward(message);
            break;
        default:
            break;
        }
        // A sync handler that drops a message owns it; forward() took its own reference.
        gst_message_unref(message);
        return GST_BUS_DROP;
    }

    void forward(GstMessage* message) {
        const quint64 file = fileSerial.load();
        const quint64 run = runSerial.load();
        QMetaObject::invokeMethod(
            q, [this, m = MessageRef(message), file, run] { handle(m.message, file, run); },
            Qt::QueuedConnection);
    }

    void handle(GstMessage* message, quint64 file, quint64 run) {
        if (!current || file != fileSerial.load())
            return;
        switch (GST_MESSAGE_TYPE(message)) {
        case GST_MESSAGE_ERROR:
            if (mode == Mode::Play || mode == Mode::Pause)
                restMs = queryPosition();
            fail();
            settle(NotifyResult::Failure);
            break;
        case GST_MESSAGE_EOS:
            if (run == runSerial.load() && mode == Mode::Play)
                onEnd();
            break;
        case GST_MESSAGE_ELEMENT:
            emitLevel(message);
            break;
        default:
            break;
        }
    }

    void emitLevel(GstMessage* message) {
        const GstStructure* s = gst_message_get_structure(message);
        GstClockTime streamTime = 0;
        gst_structure_get_clock_time(s, "stream-time", &streamTime);
        const GValue* rms = gst_structure_get_value(s, "rms");
        if (!rms)
            return;
        GValueArray* values = static_cast<GValueArray*>(g_value_get_boxed(rms));
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        if (!values || values->n_values < 1)
            return;
        const double left = g_value_get_double(g_value_array_get_nth(values, 0));
        const double right =
            values->n_values > 1 ? g_value_get_double(g_value_array_get_nth(values, 1)) : left;
        G_GNUC_END_IGNORE_DEPRECATIONS
        emit q->outputLevel(qint64(streamTime / GST_MSECOND), left, right);
    }

    static void onNeedData(GstAppSrc* src, guint, gpointer data) {
        auto* d = static_cast<Impl*>(data);
        std::unique_lock<std::mutex> guard(d->lock);
        if (!d->source) {
            guard.unlock();
            gst_app_src_end_of_stream(src);
            return;
        }
        const int channels = d->source->channels();
        const int rate = d->source->rate();
        GstBuffer* buffer =
            gst_buffer_new_allocate(nullptr, kChunkFrames * channels * sizeof(float), nullptr);
        GstMapInfo map;
        gst_buffer_map(buffer, &map, GST_MAP_WRITE);
        const qint64 got = d->source->read(reinterpret_cast<float*>(map.data), kChunkFrames);
        gst_buffer_unmap(buffer, &map);
        if (got <= 0) {
            // Data that ends well before the length means the file was cut short or its
            // drive went away: a failure, not the end of the play.
            const bool cut = d->sourceFrame < d->source->frames() - rate / 10;
            guard.unlock();
            gst_buffer_unref(buffer);
            if (cut)
                GST_ELEMENT_ERROR(src, RESOURCE, READ, ("The file cannot be read to its end"),
                                  (nullptr));
            else
                gst_app_src_end_of_stream(src);
            return;
        }
        gst_buffer_set_size(buffer, gsize(got) * channels * sizeof(float));
        GST_BUFFER_PTS(buffer) = gst_util_uint64_scale(d->sourceFrame, GST_SECOND, rate);
        GST_BUFFER_DURATION(buffer) =
            gst_util_uint64_scale(d->sourceFrame + got, GST_SECOND, rate) - GST_BUFFER_PTS(buffer);
        d->sourceFrame += got;
        guard.unlock();
        gst_app_src_push_buffer(src, buffer);
    }

    static gboolean onSeekData(GstAppSrc*, guint64 offset, gpointer data) {
        auto* d = static_cast<Impl*>(data);
        std::lock_guard<std::mutex> guard(d->lock);
        if (!d->source)
            return FALSE;
        const qint64 frame =
            qBound<qint64>(0, qint64(gst_util_uint64_scale(offset, d->source->rate(), GST_SECOND)),
                           d->source->frames());
        d->source->seek(frame);
        d->sourceFrame = frame;
        return TRUE;
    }

    static GstFlowReturn onPreroll(GstAppSink* sink, gpointer data) {
        static_cast<Impl*>(data)->offerFrame(gst_app_sink_pull_preroll(sink));
        return GST_FLOW_OK;
    }

    static GstFlowReturn onSample(GstAppSink* sink, gpointer data) {
        static_cast<Impl*>(data)->offerFrame(gst_app_sink_pull_sample(sink));
        return GST_FLOW_OK;
    }

    // Keeps only the newest frame, so a busy GUI thread skips frames instead of queueing them.
    void offerFrame(GstSample* sample) {
        if (!sample)
            return;
        std::lock_guard<std::mutex> guard(lock);
        if (latestFrame)
            gst_sample_unref(latestFrame);
        latestFrame = sample;
        latestFrameSerial = fileSerial.load();
        if (frameDeliveryPosted)
            return;
        frameDeliveryPosted = true;
        QMetaObject::invokeMethod(
            q, [this] { deliverFrame(); }, Qt::QueuedConnection);
    }

    struct MappedFrame {
        GstSample* sample;
        GstMapInfo map;
    };

    static void releaseFrame(void* data) {
        auto* frame = static_cast<MappedFrame*>(data);
        gst_buffer_unmap(gst_sample_get_buffer(frame->sample), &frame->map);
        gst_sample_unref(frame->sample);
        delete frame;
    }

    void deliverFrame() {
        GstSample* sample;
        quint64 serial;
        {
            std::lock_guard<std::mutex> guard(lock);
            sample = latestFrame;
            serial = latestFrameSerial;
            latestFrame = nullptr;
            frameDeliveryPosted = false;
        }
        if (!sample)
            return;
        GstVideoInfo info;
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        GstCaps* caps = gst_sample_get_caps(sample);
        auto* frame = new MappedFrame{sample, {}};
        if (serial != fileSerial.load() || !buffer || !caps ||
            !gst_video_info_from_caps(&info, caps) ||
            !gst_buffer_map(buffer, &frame->map, GST_MAP_READ)) {
            gst_sample_unref(sample);
            delete frame;
            return;
        }
        const QImage image(frame->map.data, GST_VIDEO_INFO_WIDTH(&info),
                           GST_VIDEO_INFO_HEIGHT(&info), GST_VIDEO_INFO_PLANE_STRIDE(&info, 0),
                           QImage::Format_RGB32, &Impl::releaseFrame, frame);
        emit q->frameReady(image);
    }
};

MediaDevice::MediaDevice(QObject* parent) : QObject(parent), d(std::make_unique<Impl>(this)) {
    connect(aux::AuxAudio::instance(), &aux::AuxAudio::volumeChanged, this,
            [this](unsigned device) {
                if (d->current && device == d->auxDevice)
                    d->applyLevels();
            });
}

MediaDevice::~MediaDevice() {
    d->close();
}

void MediaDevice::open(const QString& path) {
    d->close();
    d->open(path);
}

void MediaDevice::close() {
    d->close();
}
bool MediaDevice::isOpen() const {
    return d->current != nullptr;
}
DeviceType MediaDevice::type() const {
    return d->type;
}
QString MediaDevice::fileName() const {
    return d->fileName;
}

void MediaDevice::play(bool notify) {
    d->play(notify);
}

void MediaDevice::stop(bool notify) {
    d->requireOpen();
    d->halt(-1);
    if (notify)
        d->post(NotifyResult::Successful);
}

void MediaDevice::pause(bool notify) {
    d->requireOpen();
    if (notify)
        d->settle(NotifyResult::Superseded);
    if (d->mode == Mode::Play) {
        gst_element_set_state(d->current->element, GST_STATE_PAUSED);
        d->waitReady();
        d->mode = Mode::Pause;
    }
    if (notify)
        d->post(NotifyResult::Successful);
}

void MediaDevice::resume(bool notify) {
    d->requireOpen();
    if (d->mode == Mode::Pause || d->mode == Mode::Stop) {
        d->play(notify);
    } else if (notify) {
        d->settle(NotifyResult::Superseded);
        d->post(NotifyResult::Successful);
    }
}

void MediaDevice::seek(qint64 ms, bool notify) {
    d->requireOpen();
    d->halt(std::clamp<qint64>(ms, 0, d->lengthMs));
    if (notify)
        d->post(NotifyResult::Successful);
}

void MediaDevice::step(int frames, bool notify) {
    d->requireOpen();
    if (d->type != DeviceType::DigitalVideo)
        throw MediaError(QStringLiteral("The device cannot step"));
    seek(d->position() + qint64(frames) * d->frameMs, notify);
}

void MediaDevice::next(bool notify) {
    d->requireOpen();
    seek(d->lengthMs, notify);
}

void MediaDevice::previous(bool notify) {
    d->requireOpen();
    seek(0, notify);
}

void MediaDevice::setTimeFormatMilliseconds() {}

qint64 MediaDevice::length() const {
    d->requireOpen();
    return d->lengthMs;
}

qint64 MediaDevice::position() const {
    return d->position();
}
Mode MediaDevice::mode() const {
    return d->current ? d->mode : Mode::NotReady;
}
bool MediaDevice::canPlay() const {
    return isOpen();
}
bool MediaDevice::canRecord() const {
    return false;
}
bool MediaDevice::canEject() const {
    return false;
}
bool MediaDevice::canStep() const {
    return d->type == DeviceType::DigitalVideo;
}
bool MediaDevice::hasVideo() const {
    return d->showsVideo;
}

void MediaDevice::setDisplayRect(const QRect& rect) {
    if (rect == d->rect)
        return;
    d->rect = rect;
    if (d->type != DeviceType::DigitalVideo || !d->showsVideo)
        return;
    d->applyFrameCaps();
    // A stopped or paused video shows its frame again at the new size.
    if (d->mode == Mode::Stop && !d->needPrepare) {
        d->seekPipeline(d->restMs);
    } else if (d->mode == Mode::Pause) {
        const qint64 at = d->queryPosition();
        d->seekPipeline(at);
        d->mode = Mode::Pause;
    }
}

QRect MediaDevice::displayRect() const {
    return d->rect;
}

} // namespace media
