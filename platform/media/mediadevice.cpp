/*
 * Plays one media file at a time through a reusable GStreamer pipeline, video or PCM, under a
 * Transport that decides each move and reports results. Messages, failures and frames arrive on
 * GStreamer's threads and reach the GUI thread by queued calls. Each is stamped with the file
 * serial read at send time, so anything left from an earlier file is dropped. A pipeline is kept
 * between files and replaced only when the output generation moves or it fails to go idle in time.
 * Opening closes the previous file first, and every command after that needs an open file.
 */
#include "mediadevice.h"

#include "auxaudio.h"
#include "devicetexts.h"
#include "framemailbox.h"
#include "gstoutput.h"
#include "mediafile.h"
#include "midisource.h"
#include "pipeline.h"
#include "transport.h"
#include "wavsource.h"

#include <QMetaObject>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace media {

MediaError::MediaError(const QString& message) : std::runtime_error(message.toStdString()) {}

// DeviceType::None gives an empty name.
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

// How long an open waits for the previous file's pipeline to come down before it gives that
// pipeline up (its output has stalled) and builds a fresh one.
constexpr int kIdleWaitMs = 50;
// How long the device's end waits for its pipelines to come down.
constexpr int kReleaseWaitMs = 250;
// How long a play waits for an output that has stopped taking sound before it fails, and how
// often it looks.
constexpr qint64 kDefaultOutputPatienceMs = 8000;
constexpr int kOutputCheckMs = 1000;

// Holds its own reference, so the message survives the trip through the queued call. Each copy
// takes another reference and drops it again in its destructor, which keeps the count balanced.
struct MessageRef {
    explicit MessageRef(GstMessage* m) : message(gst_message_ref(m)) {}
    MessageRef(const MessageRef& o) : message(gst_message_ref(o.message)) {}
    MessageRef& operator=(const MessageRef&) = delete;
    ~MessageRef() { gst_message_unref(message); }
    GstMessage* message;
};

} // namespace

struct MediaDevice::Impl {
    MediaDevice* q;
    Transport transport;
    FrameMailbox frames;
    std::mutex frameSinkLock;
    std::function<bool(const QImage&)> frameSink;
    std::shared_ptr<Pipeline> video;
    std::shared_ptr<Pipeline> pcm;
    // Points into video or pcm, whichever serves the open file; null means no file is open, which
    // isOpen and requireOpen rely on.
    Pipeline* current = nullptr;

    DeviceType type = DeviceType::None;
    QString fileName;
    QString lastError;
    qint64 lengthMs = 0;
    bool showsVideo = false;
    bool hasSound = false;
    qint64 outputPatienceMs = kDefaultOutputPatienceMs;
    QTimer outputCheck;
    // 40 ms, that is 25 frames a second, is used when the video reports no frame rate.
    qint64 frameMs = 40;
    unsigned auxDevice = aux::kWaveDevice;
    QRect rect;
    // Numbers each move handed to the pipeline, to tell a stale end of stream.
    quint64 run = 0;
    // Numbers each file; read on GStreamer's threads to tell stale messages and frames.
    std::atomic<quint64> fileSerial{0};

    explicit Impl(MediaDevice* device)
        : q(device), transport([device](NotifyResult result) {
              QMetaObject::invokeMethod(
                  device, [device, result] { emit device->notify(result); }, Qt::QueuedConnection);
          }),
          frames([this] {
              // The mailbox's wake posts deliverFrame onto the device's thread, where take() runs.
              QMetaObject::invokeMethod(
                  q, [this] { deliverFrame(); }, Qt::QueuedConnection);
          }) {
        outputCheck.setInterval(kOutputCheckMs);
        // The timer is started on open and stopped in shutDown, so checks run only while a file is
        // open.
        QObject::connect(&outputCheck, &QTimer::timeout, q, [this] { checkOutput(); });
    }

    ~Impl() {
        // Each existing pipeline gets up to 250 ms to come down before the device goes.
        for (std::shared_ptr<Pipeline>* p : {&video, &pcm}) {
            if (*p)
                (*p)->release(kReleaseWaitMs);
        }
    }

    // --- pipelines -----------------------------------------------------------------------

    Pipeline::Hooks hooks() {
        Pipeline::Hooks h;
        // The file serial is read when the message is sent and compared again on the GUI thread,
        // so a message from a file closed meanwhile is dropped. moveRun travels along for the
        // end-of-stream check.
        h.message = [this](GstMessage* message, quint64 moveRun) {
            const quint64 file = fileSerial.load();
            QMetaObject::invokeMethod(
                q,
                [this, m = MessageRef(message), file, moveRun] {
                    if (file == fileSerial.load())
                        handle(m.message, moveRun);
                },
                Qt::QueuedConnection);
        };
        h.frame = [this](GstSample* sample) {
            bool shown = false;
            {
                std::lock_guard<std::mutex> guard(frameSinkLock);
                // The sink runs under its lock on the streaming thread. When it reports the frame
                // shown, the mailbox still keeps that frame but posts no wake.
                if (frameSink)
                    shown = frameSink(frameImage(sample));
            }
            frames.offer(sample, fileSerial.load(), !shown);
        };
        h.failed = [this](const QString& error, quint64) {
            const quint64 file = fileSerial.load();
            QMetaObject::invokeMethod(
                q,
                [this, error, file] {
                    if (file == fileSerial.load())
                        failure(text::aboutFile(fileName, error));
                },
                Qt::QueuedConnection);
        };
        return h;
    }

    // A pipeline of kind, idle and built for the output choices of the moment.
    Pipeline& pipelineFor(Pipeline::Kind kind) {
        std::shared_ptr<Pipeline>& p = kind == Pipeline::Kind::Video ? video : pcm;
        // A pipeline built under an older output generation, or one that is not idle within 50 ms,
        // is given up and replaced.
        if (p && (p->generation() != gst::outputGeneration() || !p->waitIdle(kIdleWaitMs)))
            giveUp(p);
        if (!p)
            p = Pipeline::create(kind, hooks());
        // Also reaches newly created pipelines, which an earlier setOutputPatience could not.
        p->setOutputPatience(outputPatienceMs);
        return *p;
    }

    // Lets a pipeline go without waiting for it: its worker takes it down when it can.
    void giveUp(std::shared_ptr<Pipeline>& p) {
        // current is cleared first, so later calls cannot touch a pipeline that no longer belongs
        // to the device.
        if (current == p.get())
            current = nullptr;
        p->release(0);
        p.reset();
    }

    void applyLevels() {
        if (!current)
            return;
        // The levels come from the aux volume of the device matching the file's kind, wave or
        // MIDI.
        const aux::StageSettings s = aux::stageSettings(aux::auxGetVolume(auxDevice));
        g_object_set(current->output().volume, "volume", s.gain, nullptr);
        g_object_set(current->output().panorama, "panorama", float(s.panorama), nullptr);
    }

    void command(const Move& move) {
        if (move.isNone())
            return;
        // Each move gets the next run number, so handle counts only the end of stream from the
        // latest move.
        current->request(move, ++run);
    }

    // --- open and close --------------------------------------------------------------------

    void open(const QString& path) {
        try {
            openFile(path);
        } catch (const gst::MissingElement&) {
            throw;
        } catch (const MediaError& e) {
            throw MediaError(text::aboutFile(path, e.message()));
        }
    }

    void openFile(const QString& path) {
        gst::ensureInit();
        MediaFile file(path);
        // Bumped before anything is built, so messages still queued from the previous file are
        // dropped from here on.
        ++fileSerial;
        lastError.clear();
        fileName = path;
        type = file.type();
        try {
            if (type == DeviceType::DigitalVideo)
                openVideo(file);
            else
                openPcm(file);
        } catch (...) {
            // A video pipeline that failed to preroll can fail the next file too (decodebin left
            // mid-plug): the next video gets a fresh one.
            if (current == video.get() && video)
                giveUp(video);
            // On any failure the device is left closed, and the serial moves once more.
            shutDown();
            throw;
        }
        // Transport hears of the file only after it has opened fully.
        transport.opened(lengthMs);
        outputCheck.start();
    }

    void openVideo(MediaFile& file) {
        Pipeline& p = pipelineFor(Pipeline::Kind::Video);
        current = &p;
        auxDevice = aux::kWaveDevice;
        applyLevels();
        // The frame size is set before prepare, so the first frames already come at the display
        // rectangle's size.
        p.setFrameSize(rect.size());
        const QByteArray uri = gst::fileUri(file.nativePath());
        if (uri.isEmpty())
            throw MediaError(text::badFileName());
        p.setUri(uri);
        const QString error = p.prepare();
        const QString unknownCodec = p.missingVideoCodec();
        // An unknown codec takes precedence over the general error that prepare returned.
        if (!unknownCodec.isEmpty())
            throw MediaError(text::videoCodecUnknown(unknownCodec));
        if (!error.isEmpty())
            throw MediaError(text::videoCannotPlay(error));
        const gint64 duration = p.preparedDuration();
        if (duration <= 0)
            throw MediaError(text::videoHoldsNoFrames());
        // Nanoseconds become milliseconds by truncation, so a duration under 1 ms gives 0 and is
        // refused as holding no frames.
        lengthMs = duration / GST_MSECOND;
        if (lengthMs <= 0)
            throw MediaError(text::videoHoldsNoFrames());
        if (lengthMs > kLongestPlayMs)
            throw MediaError(text::videoLengthDamaged());
        showsVideo = p.videoStreams() > 0;
        hasSound = p.soundStreams() > 0;
        frameMs = p.frameMs().value_or(40);
    }

    void openPcm(MediaFile& file) {
        std::unique_ptr<PcmSource> src;
        if (type == DeviceType::WaveAudio) {
            src = openWav(file.takeFd());
            auxDevice = aux::kWaveDevice;
        } else {
            // MIDI is read into memory, with readAll given a 64 MiB bound, while WAV hands over
            // its descriptor.
            src = openMidi(file.readAll(64 * 1024 * 1024));
            auxDevice = aux::kMidiDevice;
        }
        Pipeline& p = pipelineFor(Pipeline::Kind::Pcm);
        current = &p;
        applyLevels();
        const qint64 frames = src->frames();
        const int rate = src->rate();
        // E.g. 44100 frames at 44100 Hz give 1000 ms, while 22 frames give 0 ms and still play.
        lengthMs = frames * 1000 / rate;
        // A few samples make a file shorter than a millisecond: length 0, played at once.
        if (frames <= 0)
            throw MediaError(text::holdsNoSound());
        GstCaps* caps = gst::pcmCaps(rate, src->channels(), src->speakers());
        // The duration in nanoseconds, scaled without overflow: 44100 frames at 44100 Hz give one
        // second.
        p.setSource(std::move(src), caps, gst_util_uint64_scale(frames, GST_SECOND, rate));
        // The caps that pcmCaps returned belong to the caller, so this reference is dropped here.
        gst_caps_unref(caps);
        showsVideo = false;
        hasSound = true;
        const QString error = p.prepare();
        if (!error.isEmpty())
            throw MediaError(error);
    }

    // Takes the pipeline down and drops the file; the pipeline itself stays for reuse.
    void shutDown() {
        if (current) {
            // A Down move without a position takes the pipeline down, and the run bump makes any
            // end of stream still queued stale.
            current->request(Move{std::nullopt, Move::State::Down}, ++run);
            current->dropSource();
        }
        current = nullptr;
        outputCheck.stop();
        type = DeviceType::None;
        fileName.clear();
        lengthMs = 0;
        showsVideo = false;
        // The serial moves again, so frames and messages from the closed file are dropped.
        ++fileSerial;
    }

    void close() {
        if (!current)
            return;
        // Transport hears of the close before the pipeline is taken down.
        transport.closed();
        shutDown();
    }

    // --- commands ----------------------------------------------------------------------------

    void requireOpen() const {
        if (!current)
            throw MediaError(text::notOpen());
    }

    qint64 position() const {
        requireOpen();
        const Mode mode = transport.mode();
        // Only a playing or paused pipeline is asked for its position, which is clamped to the
        // length. A stopped device, or a pipeline that cannot answer, gives the transport's
        // resting position.
        if (mode == Mode::Play || mode == Mode::Pause) {
            if (const std::optional<qint64> at = current->position())
                return std::min(*at, lengthMs);
        }
        return transport.restPosition();
    }

    // --- what GStreamer's threads report, on the GUI thread --------------------------------

    void handle(GstMessage* message, quint64 moveRun) {
        if (!current)
            return;
        switch (GST_MESSAGE_TYPE(message)) {
        case GST_MESSAGE_ERROR:
            failure(text::aboutFile(fileName, errorText(message)));
            break;
        case GST_MESSAGE_EOS:
            // Only the end of stream from the latest move ends the play; one from an earlier move,
            // e.g. from before a seek, is ignored.
            if (moveRun == run)
                command(transport.ended());
            break;
        case GST_MESSAGE_ELEMENT:
            emitLevel(message);
            break;
        default:
            break;
        }
    }

    // The play (or the move under way) failed: the first error's text stays for the window.
    void failure(const QString& error) {
        if (!current)
            return;
        // Once the transport is broken, later errors leave the first message in place.
        if (!transport.broken())
            lastError = error;
        const qint64 at = position();
        command(transport.failed(at));
    }

    // An output that takes no sound for long (a sound server gone or frozen) ends the play.
    void checkOutput() {
        // Checked each second during a play with sound: with the default 8000 ms patience, a play
        // ends once the output has taken nothing for over eight seconds.
        if (current && hasSound && transport.mode() == Mode::Play &&
            current->silentForMs() > outputPatienceMs)
            failure(text::outputStalled());
    }

    void emitLevel(GstMessage* message) {
        const GstStructure* s = gst_message_get_structure(message);
        GstClockTime streamTime = 0;
        // The stream time stays 0 when the message lacks it.
        gst_structure_get_clock_time(s, "stream-time", &streamTime);
        const GValue* rms = gst_structure_get_value(s, "rms");
        if (!rms)
            return;
        GValueArray* values = static_cast<GValueArray*>(g_value_get_boxed(rms));
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        if (!values || values->n_values < 1)
            return;
        const double left = g_value_get_double(g_value_array_get_nth(values, 0));
        // A mono signal reports its one channel for both sides.
        const double right =
            values->n_values > 1 ? g_value_get_double(g_value_array_get_nth(values, 1)) : left;
        G_GNUC_END_IGNORE_DEPRECATIONS
        emit q->outputLevel(qint64(streamTime / GST_MSECOND), left, right);
    }

    void deliverFrame() {
        const QImage image = frames.take(fileSerial.load());
        // A frame scaled before the rectangle last changed is stale.
        const bool sized = rect.isEmpty() || image.size() == rect.size();
        if (!image.isNull() && sized)
            emit q->frameReady(image);
    }
};

MediaDevice::MediaDevice(QObject* parent) : QObject(parent), d(std::make_unique<Impl>(this)) {
    connect(aux::AuxAudio::instance(), &aux::AuxAudio::volumeChanged, this,
            [this](unsigned device) {
                // A volume change on the other aux device is ignored, e.g. a MIDI volume change
                // while a WAV plays.
                if (d->current && device == d->auxDevice)
                    d->applyLevels();
            });
}

MediaDevice::~MediaDevice() {
    d->close();
}

void MediaDevice::open(const QString& path) {
    // Because the old file is closed first, a failed open leaves no file open.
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
QString MediaDevice::lastError() const {
    return d->lastError;
}

void MediaDevice::setOutputPatience(qint64 ms) {
    d->outputPatienceMs = ms;
    for (const auto& p : {d->video, d->pcm})
        if (p)
            p->setOutputPatience(ms);
}

void MediaDevice::play(bool notify) {
    d->requireOpen();
    d->command(d->transport.play(notify));
}

void MediaDevice::stop(bool notify) {
    d->command(d->transport.stop(d->position(), notify));
}

void MediaDevice::pause(bool notify) {
    d->command(d->transport.pause(d->position(), notify));
}

void MediaDevice::resume(bool notify) {
    d->requireOpen();
    d->command(d->transport.resume(notify));
}

void MediaDevice::seek(qint64 ms, bool notify) {
    d->requireOpen();
    d->command(d->transport.seek(ms, notify));
}

MediaDevice::Batch::Batch(MediaDevice& device) {
    Impl& d = *device.d;
    // The shared pointer keeps the pipeline alive for the whole batch even if the device gives it
    // up meanwhile; the destructor undoes the hold.
    if (d.current)
        m_pipeline = d.current == d.video.get() ? d.video : d.pcm;
    if (m_pipeline)
        m_pipeline->hold(true);
}

MediaDevice::Batch::~Batch() {
    if (m_pipeline)
        m_pipeline->hold(false);
}

void MediaDevice::step(int frames, bool notify) {
    d->requireOpen();
    if (d->type != DeviceType::DigitalVideo)
        throw MediaError(text::cannotStep());
    // Frames convert by the video's frame length, e.g. 3 frames at 40 ms move 120 ms, and negative
    // counts step back.
    seek(d->position() + qint64(frames) * d->frameMs, notify);
}

void MediaDevice::next(bool notify) {
    d->requireOpen();
    // Seeking to the length puts the play at its end.
    seek(d->lengthMs, notify);
}

void MediaDevice::previous(bool notify) {
    seek(0, notify);
}

// Milliseconds are the only time format here, so there is nothing to change.
void MediaDevice::setTimeFormatMilliseconds() {}

qint64 MediaDevice::length() const {
    d->requireOpen();
    return d->lengthMs;
}

qint64 MediaDevice::position() const {
    return d->position();
}
Mode MediaDevice::mode() const {
    return d->current ? d->transport.mode() : Mode::NotReady;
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
    // The rectangle is stored even without a video, so the next video that opens uses it.
    if (d->type != DeviceType::DigitalVideo || !d->showsVideo)
        return;
    d->current->setFrameSize(rect.size());
    // A stopped or paused video shows its frame again at the new size.
    d->command(d->transport.redraw(d->position()));
}

QRect MediaDevice::displayRect() const {
    return d->rect;
}

void MediaDevice::setFrameSink(std::function<bool(const QImage&)> sink) {
    std::lock_guard<std::mutex> guard(d->frameSinkLock);
    // This takes the same lock the streaming thread holds while it calls the sink, so a replaced
    // sink is never called after this returns.
    d->frameSink = std::move(sink);
}

QImage MediaDevice::newestFrame() const {
    // The current serial is passed, so a frame from an earlier file comes back as a null image.
    return d->frames.newest(d->fileSerial.load());
}

} // namespace media
