#include "pipeline.h"

#include "avicodecs.h"
#include "devicetexts.h"
#include "quieterrors.h"

#include <gst/video/video.h>

#include <algorithm>
#include <cstring>
#include <thread>

namespace media {

namespace {

// How long a preroll may take; far more than any real file needs.
constexpr GstClockTime kReadyWait = 10 * GST_SECOND;
// How long a preroll may stay pending after an error that did not reach the bus before the
// error counts: an element that decodebin gave up on is gone from the pipeline by then.
constexpr gint64 kQuietErrorGraceUs = 250 * 1000;
// How long an open waits for the audio output before it takes the file as ready without it.
constexpr GstClockTime kOutputGrace = 150 * GST_MSECOND;
// Frames pushed per appsrc buffer: about 46 ms at 44.1 kHz.
constexpr qint64 kChunkFrames = 2048;

// The size of a picture of source pixels of shape parN:parD scaled to fit rect with its shape
// kept, rounded down as the scaler rounds its borders; rect itself while the source is unknown.
QSize fittedPicture(const QSize& source, int parN, int parD, const QSize& rect) {
    if (source.isEmpty() || rect.isEmpty())
        return rect;
    int n = 0, d = 0;
    if (!gst_util_fraction_multiply(source.width(), source.height(), parN, parD, &n, &d) ||
        n <= 0 || d <= 0)
        return rect;
    const int height = int(gst_util_uint64_scale_int(rect.width(), d, n));
    if (height <= rect.height())
        return QSize(rect.width(), std::max(1, height));
    return QSize(std::max(1, int(gst_util_uint64_scale_int(rect.height(), n, d))), rect.height());
}

// Pictures up to this many pixels are decoded on one thread. FFmpeg's own choice for them is
// a thread per core, handing every frame between threads: on two cores that nearly doubles
// the decoder's CPU time for a picture that one thread decodes many times faster than it
// plays. Larger pictures keep FFmpeg's choice, which they may need to keep up.
constexpr int kOneThreadPixels = 1280 * 720;

// Sets a video decoder that decodes on threads of its own to one thread for a small picture,
// and back to FFmpeg's choice for a large one, from each of the stream's caps as they reach
// the decoder, before it opens its codec with them.
void limitDecoderThreads(GstBin*, GstBin*, GstElement* element, gpointer) {
    if (!g_object_class_find_property(G_OBJECT_GET_CLASS(element), "max-threads"))
        return;
    GstElementFactory* factory = gst_element_get_factory(element);
    if (!factory ||
        !gst_element_factory_list_is_type(factory, GST_ELEMENT_FACTORY_TYPE_DECODER |
                                                       GST_ELEMENT_FACTORY_TYPE_MEDIA_VIDEO))
        return;
    GstPad* pad = gst_element_get_static_pad(element, "sink");
    if (!pad)
        return;
    gst_pad_add_probe(
        pad, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM,
        [](GstPad* pad, GstPadProbeInfo* info, gpointer) {
            GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
            if (GST_EVENT_TYPE(event) != GST_EVENT_CAPS)
                return GST_PAD_PROBE_OK;
            GstCaps* caps = nullptr;
            gst_event_parse_caps(event, &caps);
            int width = 0, height = 0;
            const GstStructure* s =
                gst_caps_is_empty(caps) ? nullptr : gst_caps_get_structure(caps, 0);
            const bool small = s && gst_structure_get_int(s, "width", &width) &&
                               gst_structure_get_int(s, "height", &height) && width > 0 &&
                               height > 0 && qint64(width) * height <= kOneThreadPixels;
            if (GstElement* decoder = gst_pad_get_parent_element(pad)) {
                // 0: FFmpeg's choice.
                g_object_set(decoder, "max-threads", small ? 1 : 0, nullptr);
                gst_object_unref(decoder);
            }
            return GST_PAD_PROBE_OK;
        },
        nullptr, nullptr);
    gst_object_unref(pad);
}

// What an error of GStreamer's means, by its kind: its own words are for developers, and name
// neither the file nor what the user can do.
QString plainText(GstObject* source, const GError* error) {
    if (!error)
        return text::unknown();
    if (error->message && std::strcmp(error->message, text::kCutShort) == 0)
        return QString::fromLatin1(text::kCutShort);
    // An audio sink that cannot reach its device or sound server.
    if (error->domain == GST_RESOURCE_ERROR && GST_IS_ELEMENT(source) &&
        GST_OBJECT_FLAG_IS_SET(source, GST_ELEMENT_FLAG_SINK))
        return text::outputUnusable();
    if (error->domain == GST_RESOURCE_ERROR)
        return error->code == GST_RESOURCE_ERROR_NOT_FOUND ? text::fileNotFound()
                                                           : text::fileReadFailed();
    if (error->domain == GST_CORE_ERROR && error->code == GST_CORE_ERROR_MISSING_PLUGIN)
        return text::pluginMissing();
    if (error->domain == GST_STREAM_ERROR) {
        switch (error->code) {
        case GST_STREAM_ERROR_DEMUX:
            return text::streamsInseparable();
        case GST_STREAM_ERROR_DECODE:
            return text::cannotDecode();
        case GST_STREAM_ERROR_CODEC_NOT_FOUND:
        case GST_STREAM_ERROR_TYPE_NOT_FOUND:
        case GST_STREAM_ERROR_WRONG_TYPE:
        case GST_STREAM_ERROR_FORMAT:
        case GST_STREAM_ERROR_NOT_IMPLEMENTED:
            return text::formatUnplayable();
        default:
            break;
        }
    }
    return text::cannotPlay();
}

} // namespace

QString errorText(GstMessage* message) {
    GError* error = nullptr;
    gst_message_parse_error(message, &error, nullptr);
    const QString text = plainText(GST_MESSAGE_SRC(message), error);
    if (error)
        g_error_free(error);
    return text;
}

// The source an appsrc pulls from. Only streaming threads lock it; the GUI thread swaps the
// pointer to it and never waits on a read.
struct Pipeline::Feed {
    std::mutex lock;
    std::unique_ptr<PcmSource> source;
    qint64 frame = 0;
};

std::shared_ptr<Pipeline> Pipeline::create(Kind kind, Hooks hooks) {
    std::shared_ptr<Pipeline> p(new Pipeline(kind, std::move(hooks)));
    if (kind == Kind::Video)
        p->buildVideo();
    else
        p->buildPcm();
    // The worker keeps the pipeline alive until it has taken it down.
    std::thread([p] { p->work(); }).detach();
    return p;
}

Pipeline::Pipeline(Kind kind, Hooks hooks) : m_kind(kind), m_hooks(std::move(hooks)) {}

Pipeline::~Pipeline() {
    if (m_quietSource)
        gst_object_unref(m_quietSource);
}

void Pipeline::buildVideo() {
    m_generation = gst::outputGeneration();
    gst::requireElements({"uridecodebin", "videoconvertscale", "capsfilter", "appsink"});
    static std::once_flag namer;
    std::call_once(namer, &avicodecs::registerNamer);
    // A decoded sound track comes at the file's own rate.
    m_output = gst::makeAudioOutput(true);
    gst_object_ref_sink(m_output.bin);
    watchOutput();
    // The decoder's streams go straight to the outputs, each output running on the thread that
    // decodes its stream: a queue and a thread more for each, as a general player puts between
    // them, cost a hand-over per buffer and bring nothing that the decoder's own queue of
    // undecoded data does not.
    m_element = gst_pipeline_new(nullptr);
    m_decoder = gst_element_factory_make("uridecodebin", nullptr);
    gst_bin_add(GST_BIN(m_element), m_decoder);
    g_signal_connect(m_decoder, "pad-added", G_CALLBACK(&Pipeline::onDecodedStream), this);
    g_signal_connect(m_element, "deep-element-added", G_CALLBACK(&limitDecoderThreads), nullptr);

    m_videoSink = gst_bin_new(nullptr);
    gst_object_ref_sink(m_videoSink);
    // Two steps: the picture is scaled in the decoder's own format (mostly planes of 4:2:0 YUV)
    // to as large as fits the rectangle with its shape kept; then it is converted to BGRx and
    // centred on black borders made there. Scaling while converting from subsampled YUV takes
    // a slow generic path that upsamples the chroma of every source pixel first: several times
    // the cost of the two steps apart. The orders differ only in the column or row where two
    // colours meet inside one chroma sample, which the file does not state exactly anyway.
    // Borders are not made in YUV: the scaler makes them limited-range black, which shows
    // grey in a full-range (JPEG) picture.
    GstElement* scale = gst_element_factory_make("videoconvertscale", nullptr);
    g_object_set(scale, "add-borders", FALSE, nullptr);
    m_sizeFilter = gst_element_factory_make("capsfilter", nullptr);
    GstElement* convert = gst_element_factory_make("videoconvertscale", nullptr);
    g_object_set(convert, "add-borders", TRUE, nullptr);
    m_frameFilter = gst_element_factory_make("capsfilter", nullptr);
    m_appsink = gst_element_factory_make("appsink", nullptr);
    g_object_set(m_appsink, "sync", TRUE, "enable-last-sample", FALSE, "max-buffers", 2u, nullptr);
    gst_bin_add_many(GST_BIN(m_videoSink), scale, m_sizeFilter, convert, m_frameFilter, m_appsink,
                     nullptr);
    gst_element_link_many(scale, m_sizeFilter, convert, m_frameFilter, m_appsink, nullptr);
    GstPad* pad = gst_element_get_static_pad(scale, "sink");
    gst_element_add_pad(m_videoSink, gst_ghost_pad_new("sink", pad));
    // The picture's size follows from the decoded picture's, known from its caps, and from
    // the frame size, which changes from the next frame on.
    gst_pad_add_probe(
        pad,
        GstPadProbeType(GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM | GST_PAD_PROBE_TYPE_BUFFER |
                        GST_PAD_PROBE_TYPE_BUFFER_LIST),
        [](GstPad*, GstPadProbeInfo* info, gpointer data) {
            auto* p = static_cast<Pipeline*>(data);
            if (!(info->type & GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM)) {
                if (p->m_frameSizeChanged.load(std::memory_order_relaxed)) {
                    std::lock_guard<std::mutex> guard(p->m_sizeLock);
                    p->applySizes();
                }
                return GST_PAD_PROBE_OK;
            }
            GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
            if (GST_EVENT_TYPE(event) == GST_EVENT_CAPS) {
                GstCaps* caps = nullptr;
                gst_event_parse_caps(event, &caps);
                GstVideoInfo video;
                if (gst_video_info_from_caps(&video, caps))
                    p->setDecodedPicture(QSize(video.width, video.height), video.par_n,
                                         video.par_d);
            }
            return GST_PAD_PROBE_OK;
        },
        this, nullptr);
    gst_object_unref(pad);
    GstAppSinkCallbacks callbacks{};
    callbacks.new_preroll = &Pipeline::onPreroll;
    callbacks.new_sample = &Pipeline::onSample;
    gst_app_sink_set_callbacks(GST_APP_SINK(m_appsink), &callbacks, this, nullptr);
    {
        std::lock_guard<std::mutex> guard(m_sizeLock);
        applySizes();
    }

    GstBus* bus = gst_element_get_bus(m_element);
    gst_bus_set_sync_handler(bus, &Pipeline::onBusMessage, this, nullptr);
    gst_object_unref(bus);
    quieterrors::watch(m_element, this, &Pipeline::onQuietError);
}

void Pipeline::buildPcm() {
    m_generation = gst::outputGeneration();
    gst::requireElements({"appsrc"});
    m_output = gst::makeAudioOutput(false);
    watchOutput();
    m_element = gst_pipeline_new(nullptr);
    m_appsrc = gst_element_factory_make("appsrc", nullptr);
    g_object_set(m_appsrc, "format", GST_FORMAT_TIME, "stream-type", GST_APP_STREAM_TYPE_SEEKABLE,
                 "max-bytes", guint64(64 * 1024), nullptr);
    GstAppSrcCallbacks callbacks{};
    callbacks.need_data = &Pipeline::onNeedData;
    callbacks.seek_data = &Pipeline::onSeekData;
    gst_app_src_set_callbacks(GST_APP_SRC(m_appsrc), &callbacks, this, nullptr);
    gst_bin_add_many(GST_BIN(m_element), m_appsrc, m_output.bin, nullptr);
    gst_element_link(m_appsrc, m_output.bin);
    GstBus* bus = gst_element_get_bus(m_element);
    gst_bus_set_sync_handler(bus, &Pipeline::onBusMessage, this, nullptr);
    gst_object_unref(bus);
}

// Notes each buffer that reaches the output, to tell a stalled output from a playing one.
void Pipeline::watchOutput() {
    GstPad* pad = gst_element_get_static_pad(m_output.bin, "sink");
    gst_pad_add_probe(
        pad, GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
        [](GstPad*, GstPadProbeInfo* info, gpointer data) {
            auto* p = static_cast<Pipeline*>(data);
            p->m_aliveAtUs = g_get_monotonic_time();
            p->m_outputLinked = true;
            // A sound track that ends before the picture leaves the output idle, not stalled.
            if ((info->type & GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM) &&
                GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) == GST_EVENT_EOS)
                p->m_playing = false;
            return GST_PAD_PROBE_OK;
        },
        this, nullptr);
    gst_object_unref(pad);
}

void Pipeline::tearDown() {
    if (!m_element)
        return;
    quieterrors::unwatch(m_element);
    gst_element_set_state(m_element, GST_STATE_NULL);
    GstBus* bus = gst_element_get_bus(m_element);
    gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
    gst_object_unref(bus);
    gst_object_unref(m_element);
    m_element = nullptr;
    if (m_kind == Kind::Video) {
        gst_object_unref(m_videoSink);
        gst_object_unref(m_output.bin);
    }
    std::lock_guard<std::mutex> guard(m_feedLock);
    m_feed.reset();
}

// --- set-up for a file ---------------------------------------------------------------------

void Pipeline::setUri(const QByteArray& uri) {
    g_object_set(m_decoder, "uri", uri.constData(), nullptr);
}

// Each file's streams decide the outputs it needs: an output joins the pipeline when its
// stream is found, so that a file without sound or without a picture prerolls without it.
void Pipeline::detachOutputs() {
    gst_element_set_state(m_element, GST_STATE_READY);
    for (GstElement* sink : {m_videoSink, m_output.bin}) {
        if (GST_OBJECT_PARENT(sink) == GST_OBJECT(m_element)) {
            gst_bin_remove(GST_BIN(m_element), sink);
            gst_element_set_state(sink, GST_STATE_NULL);
        }
    }
    m_videoStreams = 0;
    m_soundStreams = 0;
}

void Pipeline::setSource(std::unique_ptr<PcmSource> source, GstCaps* caps, guint64 durationNs) {
    g_object_set(m_appsrc, "caps", caps, "duration", durationNs, nullptr);
    auto feed = std::make_shared<Feed>();
    feed->source = std::move(source);
    std::lock_guard<std::mutex> guard(m_feedLock);
    m_feed = std::move(feed);
}

void Pipeline::dropSource() {
    std::lock_guard<std::mutex> guard(m_feedLock);
    m_feed.reset();
}

void Pipeline::setFrameSize(const QSize& size) {
    std::lock_guard<std::mutex> guard(m_sizeLock);
    m_frameSize = size.width() > 0 && size.height() > 0 ? size : QSize();
    m_frameSizeChanged = true;
}

void Pipeline::setDecodedPicture(const QSize& picture, int parN, int parD) {
    std::lock_guard<std::mutex> guard(m_sizeLock);
    m_source = picture;
    m_sourceParN = std::max(1, parN);
    m_sourceParD = std::max(1, parD);
    applySizes();
}

void Pipeline::applySizes() {
    m_frameSizeChanged = false;
    if (!m_sizeFilter)
        return;
    GstCaps* picture =
        gst_caps_new_simple("video/x-raw", "pixel-aspect-ratio", GST_TYPE_FRACTION, 1, 1, nullptr);
    GstCaps* frame = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRx",
                                         "pixel-aspect-ratio", GST_TYPE_FRACTION, 1, 1, nullptr);
    if (!m_frameSize.isEmpty()) {
        // The decoded picture's caps pass the probe before the first step negotiates them.
        const QSize fitted = fittedPicture(m_source, m_sourceParN, m_sourceParD, m_frameSize);
        gst_caps_set_simple(picture, "width", G_TYPE_INT, fitted.width(), "height", G_TYPE_INT,
                            fitted.height(), nullptr);
        gst_caps_set_simple(frame, "width", G_TYPE_INT, m_frameSize.width(), "height", G_TYPE_INT,
                            m_frameSize.height(), nullptr);
    }
    g_object_set(m_sizeFilter, "caps", picture, nullptr);
    g_object_set(m_frameFilter, "caps", frame, nullptr);
    gst_caps_unref(picture);
    gst_caps_unref(frame);
}

std::optional<qint64> Pipeline::frameMs() const {
    std::optional<qint64> ms;
    if (!m_appsink)
        return ms;
    if (GstPad* pad = gst_element_get_static_pad(m_appsink, "sink")) {
        if (GstCaps* caps = gst_pad_get_current_caps(pad)) {
            GstVideoInfo info;
            if (gst_video_info_from_caps(&info, caps) && info.fps_n > 0 && info.fps_d > 0)
                ms = std::max<qint64>(1, 1000LL * info.fps_d / info.fps_n);
            gst_caps_unref(caps);
        }
        gst_object_unref(pad);
    }
    return ms;
}

// --- the worker ----------------------------------------------------------------------------

bool Pipeline::waitIdle(int timeoutMs) {
    std::unique_lock<std::mutex> guard(m_lock);
    return m_idle.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                           [this] { return !m_pending.has && !m_busy; });
}

QString Pipeline::prepare() {
    std::unique_lock<std::mutex> guard(m_lock);
    m_pending = Job{true, true, Move(), m_appliedRun.load()};
    m_wake.notify_one();
    // The worker's own wait ends in kReadyWait; more than that means it is stuck.
    const bool done = m_idle.wait_for(guard, std::chrono::nanoseconds(kReadyWait + 2 * GST_SECOND),
                                      [this] { return !m_pending.has && !m_busy; });
    return done ? m_prepared : text::notReadyInTime();
}

void Pipeline::request(const Move& move, quint64 run) {
    if (move.isNone())
        return;
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_pending.has) {
        m_pending = Job{true, false, move, run};
    } else {
        if (move.seekTo)
            m_pending.move.seekTo = move.seekTo;
        if (move.state != Move::State::Keep)
            m_pending.move.state = move.state;
        if (move.state == Move::State::Down)
            m_pending.move.seekTo.reset();
        m_pending.run = run;
    }
    m_wake.notify_one();
}

void Pipeline::hold(bool on) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_held = on;
    m_wake.notify_one();
}

bool Pipeline::settled() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return !m_pending.has && !m_busy;
}

std::optional<qint64> Pipeline::position() const {
    gint64 pos = 0;
    if (!settled() || !gst_element_query_position(m_element, GST_FORMAT_TIME, &pos))
        return std::nullopt;
    return std::max<qint64>(0, pos / GST_MSECOND);
}

qint64 Pipeline::silentForMs() const {
    const gint64 now = g_get_monotonic_time();
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_busy)
            return (now - m_busySinceUs.load()) / 1000;
    }
    return m_playing ? (now - m_aliveAtUs.load()) / 1000 : 0;
}

void Pipeline::release(int waitMs) {
    {
        std::lock_guard<std::mutex> guard(m_hooksLock);
        m_hooks = Hooks();
    }
    std::unique_lock<std::mutex> guard(m_lock);
    m_quit = true;
    m_pending = Job();
    m_wake.notify_one();
    m_idle.wait_for(guard, std::chrono::milliseconds(waitMs), [this] { return m_done; });
}

void Pipeline::work() {
    std::unique_lock<std::mutex> guard(m_lock);
    for (;;) {
        m_wake.wait(guard, [this] { return (m_pending.has && !m_held) || m_quit; });
        if (!m_pending.has)
            break;
        const Job job = m_pending;
        m_pending = Job();
        m_busy = true;
        m_busySinceUs = g_get_monotonic_time();
        guard.unlock();
        const QString error = apply(job);
        guard.lock();
        if (job.prepare)
            m_prepared = error;
        m_busy = false;
        m_idle.notify_all();
    }
    m_busy = true;
    guard.unlock();
    tearDown();
    guard.lock();
    m_done = true;
    m_idle.notify_all();
}

QString Pipeline::apply(const Job& job) {
    m_appliedRun = job.run;
    m_playing = false;
    clearErrors();
    if (job.prepare) {
        m_framePrerolled = false;
        m_outputLinked = false;
        m_preparedDuration = -1;
        if (m_kind == Kind::Video)
            detachOutputs();
        gst_element_set_state(m_element, GST_STATE_PAUSED);
        return waitReady(true);
    }
    QString error;
    const Move& move = job.move;
    if (move.seekTo) {
        gst_element_set_state(m_element, GST_STATE_PAUSED);
        error = waitReady();
        if (error.isEmpty()) {
            gst_element_seek_simple(m_element, GST_FORMAT_TIME,
                                    GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                                    *move.seekTo * GST_MSECOND);
            error = waitReady();
        }
    }
    if (error.isEmpty()) {
        switch (move.state) {
        case Move::State::Playing:
            m_aliveAtUs = g_get_monotonic_time();
            m_playing = true;
            gst_element_set_state(m_element, GST_STATE_PLAYING);
            break;
        case Move::State::Paused:
            if (!move.seekTo) {
                gst_element_set_state(m_element, GST_STATE_PAUSED);
                error = waitReady();
            }
            break;
        case Move::State::Down:
            gst_element_set_state(m_element, GST_STATE_READY);
            break;
        case Move::State::Keep:
            break;
        }
    }
    if (!error.isEmpty()) {
        gst_element_set_state(m_element, GST_STATE_READY);
        std::lock_guard<std::mutex> guard(m_hooksLock);
        if (m_hooks.failed)
            m_hooks.failed(error, job.run);
    }
    return error;
}

// Waits for a state change under way; answers the error text, or empty on success. Waits in
// short steps, so that an error that no bus carried ends the wait too. Opening, the file is
// ready before the output is: once the wait has lasted kOutputGraceUs, a sound file is ready
// as it is, and a video once its first frame is decoded and its length known. The length an
// open finds is kept: asked again a moment later, the pipeline can answer none while its sinks
// settle.
QString Pipeline::waitReady(bool opening) {
    constexpr GstClockTime kStep = 20 * GST_MSECOND;
    const GstClockTime limit =
        opening ? kReadyWait : std::max<GstClockTime>(kReadyWait, m_patienceMs * GST_MSECOND);
    for (GstClockTime waited = 0;; waited += kStep) {
        const GstStateChangeReturn r = gst_element_get_state(m_element, nullptr, nullptr, kStep);
        if (r == GST_STATE_CHANGE_SUCCESS || r == GST_STATE_CHANGE_NO_PREROLL) {
            gint64 duration = -1;
            if (opening && gst_element_query_duration(m_element, GST_FORMAT_TIME, &duration))
                m_preparedDuration = duration;
            return QString();
        }
        QString quiet;
        GstObject* source = nullptr;
        {
            std::lock_guard<std::mutex> guard(m_errorLock);
            if (!m_firstError.isEmpty())
                return m_firstError;
            quiet = m_quietError;
            if (m_quietSource && g_get_monotonic_time() - m_quietAtUs > kQuietErrorGraceUs)
                source = static_cast<GstObject*>(gst_object_ref(m_quietSource));
        }
        // A failed change may have left its only error with decodebin.
        if (r != GST_STATE_CHANGE_ASYNC)
            return quiet.isEmpty() ? text::unknown() : quiet;
        if (source) {
            const bool kept = gst_object_has_as_ancestor(source, GST_OBJECT(m_element));
            gst_object_unref(source);
            if (kept)
                return quiet;
        }
        gint64 duration = -1;
        if (opening && waited >= kOutputGrace && outputLate(duration)) {
            m_preparedDuration = duration;
            return QString();
        }
        if (waited >= limit)
            return text::notReadyInTime();
    }
}

QString Pipeline::missingVideoCodec() {
    std::lock_guard<std::mutex> guard(m_errorLock);
    return m_missingVideo;
}

// All that the open needs is known; only the output has not prerolled. A file with no video
// stream never prerolls a frame: the decoder hands out its streams only once every stream of
// the file is found, so data at the sound output means the count of video streams is final.
bool Pipeline::outputLate(gint64& duration) const {
    if (m_kind == Kind::Pcm)
        return true;
    return (m_framePrerolled || (m_outputLinked && m_videoStreams == 0)) &&
           gst_element_query_duration(m_element, GST_FORMAT_TIME, &duration) && duration > 0;
}

void Pipeline::clearErrors() {
    std::lock_guard<std::mutex> guard(m_errorLock);
    m_firstError.clear();
    m_quietError.clear();
    m_missingVideo.clear();
    if (m_quietSource)
        gst_object_unref(m_quietSource);
    m_quietSource = nullptr;
}

// --- GStreamer's threads -------------------------------------------------------------------

GstBusSyncReply Pipeline::onBusMessage(GstBus*, GstMessage* message, gpointer data) {
    auto* p = static_cast<Pipeline*>(data);
    const GstMessageType type = GST_MESSAGE_TYPE(message);
    if (type == GST_MESSAGE_ERROR) {
        std::lock_guard<std::mutex> guard(p->m_errorLock);
        if (p->m_firstError.isEmpty())
            p->m_firstError = errorText(message);
    }
    // decodebin found no decoder for a stream: for a video stream, the picture cannot show.
    if (type == GST_MESSAGE_ELEMENT && gst_message_has_name(message, "missing-plugin")) {
        const GstStructure* s = gst_message_get_structure(message);
        const GstCaps* caps = nullptr;
        if (const GValue* detail = gst_structure_get_value(s, "detail");
            detail && GST_VALUE_HOLDS_CAPS(detail))
            caps = gst_value_get_caps(detail);
        if (caps && !gst_caps_is_empty(caps) &&
            g_str_has_prefix(gst_structure_get_name(gst_caps_get_structure(caps, 0)), "video/")) {
            std::lock_guard<std::mutex> guard(p->m_errorLock);
            if (p->m_missingVideo.isEmpty())
                p->m_missingVideo = avicodecs::codecName(caps);
        }
    }
    if (type == GST_MESSAGE_ERROR || type == GST_MESSAGE_EOS ||
        (type == GST_MESSAGE_ELEMENT && gst_message_has_name(message, "level"))) {
        std::lock_guard<std::mutex> guard(p->m_hooksLock);
        if (p->m_hooks.message)
            p->m_hooks.message(message, p->m_appliedRun.load());
    }
    // A sync handler that drops a message owns it; a hook takes its own reference.
    gst_message_unref(message);
    return GST_BUS_DROP;
}

void Pipeline::onQuietError(void* owner, GstElement* source, GstMessage* message) {
    auto* p = static_cast<Pipeline*>(owner);
    std::lock_guard<std::mutex> guard(p->m_errorLock);
    if (p->m_quietSource)
        return;
    p->m_quietError = errorText(message);
    p->m_quietSource = static_cast<GstObject*>(gst_object_ref(source));
    p->m_quietAtUs = g_get_monotonic_time();
}

void Pipeline::onNeedData(GstAppSrc* src, guint, gpointer data) {
    auto* p = static_cast<Pipeline*>(data);
    std::shared_ptr<Feed> feed;
    {
        std::lock_guard<std::mutex> guard(p->m_feedLock);
        feed = p->m_feed;
    }
    // No file: the pipeline is on its way down, and the appsrc waits until it is.
    if (!feed)
        return;
    std::unique_lock<std::mutex> guard(feed->lock);
    PcmSource& source = *feed->source;
    const int channels = source.channels();
    const int rate = source.rate();
    GstBuffer* buffer =
        gst_buffer_new_allocate(nullptr, kChunkFrames * channels * sizeof(float), nullptr);
    GstMapInfo map;
    gst_buffer_map(buffer, &map, GST_MAP_WRITE);
    const qint64 got = source.read(reinterpret_cast<float*>(map.data), kChunkFrames);
    gst_buffer_unmap(buffer, &map);
    if (got <= 0) {
        // Data that ends well before the length means the file was cut short or its drive
        // went away: a failure, not the end of the play.
        const bool cut = feed->frame < source.frames() - rate / 10;
        guard.unlock();
        gst_buffer_unref(buffer);
        if (cut)
            GST_ELEMENT_ERROR(src, RESOURCE, READ, ("%s", text::kCutShort), (nullptr));
        else
            gst_app_src_end_of_stream(src);
        return;
    }
    gst_buffer_set_size(buffer, gsize(got) * channels * sizeof(float));
    GST_BUFFER_PTS(buffer) = gst_util_uint64_scale(feed->frame, GST_SECOND, rate);
    GST_BUFFER_DURATION(buffer) =
        gst_util_uint64_scale(feed->frame + got, GST_SECOND, rate) - GST_BUFFER_PTS(buffer);
    feed->frame += got;
    guard.unlock();
    gst_app_src_push_buffer(src, buffer);
}

gboolean Pipeline::onSeekData(GstAppSrc*, guint64 offset, gpointer data) {
    auto* p = static_cast<Pipeline*>(data);
    std::shared_ptr<Feed> feed;
    {
        std::lock_guard<std::mutex> guard(p->m_feedLock);
        feed = p->m_feed;
    }
    if (!feed)
        return FALSE;
    std::lock_guard<std::mutex> guard(feed->lock);
    const qint64 frame =
        qBound<qint64>(0, qint64(gst_util_uint64_scale(offset, feed->source->rate(), GST_SECOND)),
                       feed->source->frames());
    feed->source->seek(frame);
    feed->frame = frame;
    return TRUE;
}

void Pipeline::onDecodedStream(GstElement*, GstPad* pad, gpointer data) {
    auto* p = static_cast<Pipeline*>(data);
    // The decoder hands out a stream only once its caps are fixed.
    GstCaps* caps = gst_pad_get_current_caps(pad);
    if (!caps)
        return;
    const char* type =
        gst_caps_is_empty(caps) ? "" : gst_structure_get_name(gst_caps_get_structure(caps, 0));
    GstElement* sink = nullptr;
    // The first stream of each kind is played; any other (a second sound track, subtitles)
    // stays unlinked, and the decoder drops its data.
    if (g_str_has_prefix(type, "video/") && p->m_videoStreams++ == 0)
        sink = p->m_videoSink;
    else if (g_str_has_prefix(type, "audio/") && p->m_soundStreams++ == 0)
        sink = p->m_output.bin;
    gst_caps_unref(caps);
    if (!sink)
        return;
    gst_bin_add(GST_BIN(p->m_element), sink);
    GstPad* in = gst_element_get_static_pad(sink, "sink");
    gst_pad_link(pad, in);
    gst_object_unref(in);
    gst_element_sync_state_with_parent(sink);
}

void Pipeline::handOver(GstSample* sample) {
    std::lock_guard<std::mutex> guard(m_hooksLock);
    if (m_hooks.frame)
        m_hooks.frame(sample);
    else if (sample)
        gst_sample_unref(sample);
}

GstFlowReturn Pipeline::onPreroll(GstAppSink* sink, gpointer data) {
    auto* p = static_cast<Pipeline*>(data);
    GstSample* sample = gst_app_sink_pull_preroll(sink);
    p->m_framePrerolled = true;
    p->handOver(sample);
    return GST_FLOW_OK;
}

GstFlowReturn Pipeline::onSample(GstAppSink* sink, gpointer data) {
    auto* p = static_cast<Pipeline*>(data);
    p->handOver(gst_app_sink_pull_sample(sink));
    return GST_FLOW_OK;
}

} // namespace media
