#pragma once

#include "gstoutput.h"
#include "pcmsource.h"
#include "transport.h"

#include <QByteArray>
#include <QSize>
#include <QString>

#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace media {

// The text of an error message, as the device reports it: a plain sentence for its kind.
QString errorText(GstMessage* message);

// One GStreamer pipeline of a kind, kept across files of that kind so a warm open only
// prerolls again. Every state change and seek runs on the pipeline's own worker thread, so
// the GUI thread that commands it never waits on the audio output or a streaming thread;
// only prepare(), which readies a newly opened file, waits, and then only for the file.
class Pipeline {
public:
    enum class Kind { Video, Pcm };

    // Called on GStreamer's threads and the worker; never once release() has returned.
    struct Hooks {
        // Errors, ends of stream and output levels, tagged with the run of the move that was
        // last begun when the message was posted.
        std::function<void(GstMessage* message, quint64 run)> message;
        // A decoded video frame; the hook takes the sample over.
        std::function<void(GstSample* sample)> frame;
        // A move failed; the pipeline is down.
        std::function<void(const QString& error, quint64 run)> failed;
    };

    // Builds the pipeline and starts its worker; throws MediaError when an element is missing.
    static std::shared_ptr<Pipeline> create(Kind kind, Hooks hooks);
    ~Pipeline();
    Pipeline(const Pipeline&) = delete;
    Pipeline& operator=(const Pipeline&) = delete;

    Kind kind() const { return m_kind; }
    // The output choices it was built with (gst::outputGeneration()).
    int generation() const { return m_generation; }
    GstElement* element() const { return m_element; }
    const gst::AudioOutput& output() const { return m_output; }

    // Set-up for the next file, while the worker is idle and the pipeline down.
    void setUri(const QByteArray& uri);
    void setSource(std::unique_ptr<PcmSource> source, GstCaps* caps, guint64 durationNs);
    // Lets go of the source (the streaming thread may still finish a read with it).
    void dropSource();
    // Frames are scaled to size, the picture as large as fits with its shape kept and centred
    // on black (an empty size: the picture's own), from the next decoded frame on.
    void setFrameSize(const QSize& size);
    // How many streams of each kind the prerolled file has that could be decoded.
    int videoStreams() const { return m_videoStreams; }
    int soundStreams() const { return m_soundStreams; }
    // The frame duration of the prerolled video, when it says one.
    std::optional<qint64> frameMs() const;

    // The codec (its FourCC) of a video stream that no installed decoder takes, met since the
    // last move began; empty when there is none.
    QString missingVideoCodec();

    // Waits at most timeoutMs for the worker to be idle; false when it is still busy.
    bool waitIdle(int timeoutMs);
    // Brings the pipeline to PAUSED with its file and waits: the error text, or empty.
    QString prepare();
    // The file's length in nanoseconds as the last prepare() found it ready; -1 if unknown.
    gint64 preparedDuration() const { return m_preparedDuration; }
    // A seek or pause waits for the pipeline at least this long before the move fails, as a
    // play waits this long on a silent output; 10 s unless longer.
    void setOutputPatience(qint64 ms) { m_patienceMs = ms; }
    // Queues a move, tagged with run; a queued move not yet begun is merged into.
    void request(const Move& move, quint64 run);
    // While held, a queued move is not begun, so the moves requested meanwhile merge into one.
    void hold(bool on);
    // No move is queued or under way.
    bool settled() const;
    // The pipeline's position when it is settled and answers.
    std::optional<qint64> position() const;

    // How long the audio output has shown no sign of life while it should: a move under way
    // that long, or a play that long without a buffer reaching the output.
    qint64 silentForMs() const;

    // Cuts the pipeline from its owner: no hook runs once this returns. The worker finishes
    // what it is doing, takes the pipeline down and ends; this waits at most waitMs for that.
    void release(int waitMs);

private:
    struct Feed;
    struct Job {
        bool has = false;
        bool prepare = false;
        Move move;
        quint64 run = 0;
    };

    Pipeline(Kind kind, Hooks hooks);
    void buildVideo();
    void buildPcm();
    void work();
    QString apply(const Job& job);
    QString waitReady(bool opening = false);
    bool outputLate(gint64& duration) const;
    void clearErrors();
    void tearDown();
    void watchOutput();
    void detachOutputs();

    static GstBusSyncReply onBusMessage(GstBus*, GstMessage* message, gpointer data);
    static void onQuietError(void* owner, GstElement* source, GstMessage* message);
    static void onNeedData(GstAppSrc* src, guint, gpointer data);
    static gboolean onSeekData(GstAppSrc*, guint64 offset, gpointer data);
    static void onDecodedStream(GstElement*, GstPad* pad, gpointer data);
    static GstFlowReturn onPreroll(GstAppSink* sink, gpointer data);
    static GstFlowReturn onSample(GstAppSink* sink, gpointer data);
    // Gives a decoded frame to the frame hook, or drops it when there is none.
    void handOver(GstSample* sample);
    // The decoded picture's size and pixel shape, from its caps.
    void setDecodedPicture(const QSize& picture, int parN, int parD);
    // Sets both steps' caps from the frame size and the decoded picture; m_sizeLock held.
    // Only the video's streaming thread calls it once the pipeline runs: caps changed from
    // another thread can meet the scaler's caps for the old size on their way, and a
    // refused caps event ends the play.
    void applySizes();

    const Kind m_kind;
    int m_generation = 0;
    GstElement* m_element = nullptr;
    gst::AudioOutput m_output;
    GstElement* m_appsrc = nullptr;
    GstElement* m_decoder = nullptr;
    GstElement* m_videoSink = nullptr; // the picture's output, in the pipeline while it is used
    GstElement* m_appsink = nullptr;
    GstElement* m_sizeFilter = nullptr;  // the scaled picture's size, before conversion
    GstElement* m_frameFilter = nullptr; // BGRx frames of the rectangle's size

    std::mutex m_sizeLock; // taken on the GUI thread and the streaming thread alike
    QSize m_frameSize;
    std::atomic<bool> m_frameSizeChanged{false}; // applied at the next frame
    QSize m_source;
    int m_sourceParN = 1;
    int m_sourceParD = 1;

    std::mutex m_hooksLock; // held while a hook runs; hooks only post, they never block
    Hooks m_hooks;

    std::mutex m_errorLock;
    QString m_firstError;
    QString m_quietError;               // the first error that no bus carried
    GstObject* m_quietSource = nullptr; // the element that posted it
    gint64 m_quietAtUs = 0;
    QString m_missingVideo;

    std::mutex m_feedLock; // guards the pointer only, never held across a read
    std::shared_ptr<Feed> m_feed;

    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    mutable std::condition_variable m_idle;
    Job m_pending;
    bool m_busy = false;
    bool m_held = false;
    bool m_quit = false;
    bool m_done = false;
    QString m_prepared;
    gint64 m_preparedDuration = -1; // written by the worker before it goes idle
    std::atomic<qint64> m_patienceMs{0};
    std::atomic<quint64> m_appliedRun{0};
    // Monotonic times: a job began; a play began or a buffer reached the output.
    std::atomic<gint64> m_busySinceUs{0};
    std::atomic<gint64> m_aliveAtUs{0};
    std::atomic<bool> m_playing{false};
    std::atomic<bool> m_framePrerolled{false};
    std::atomic<bool> m_outputLinked{false}; // data reached the sound output since prepare
    std::atomic<int> m_videoStreams{0};
    std::atomic<int> m_soundStreams{0};
};

} // namespace media
