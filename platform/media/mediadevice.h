#pragma once

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>

// A media device in the manner of a media control interface: one open file at a time,
// of one of three types chosen from the file's content, driven by commands and queried
// for length, position and mode in milliseconds. Widget-free: video frames leave as
// images through frameReady(), completion notices through notify(), both on the thread
// that owns the device (the GUI thread).
namespace media {

// An error the device reports: the message is the text shown to the user.
class MediaError : public std::runtime_error {
public:
    explicit MediaError(const QString& message);
    QString message() const { return QString::fromUtf8(what()); }
};

enum class DeviceType { None, DigitalVideo, WaveAudio, Sequencer };

// Device modes, numbered as the media control interface numbers them.
enum class Mode { NotReady = 524, Stop, Play, Record, Seek, Pause, Open };

// How a command sent with a completion notice ended.
enum class NotifyResult { Successful = 1, Superseded = 2, Aborted = 4, Failure = 8 };

// Text of the device type, as telvo-probe prints it ("digitalvideo", "waveaudio",
// "sequencer"; "" for None).
QString typeName(DeviceType type);

// Process-wide output choices, read whenever a device builds its output pipelines (a change
// takes effect at each device's next open). A silent output plays through a real-time fake
// sink instead of the system's sound output, so plays take their real time without a sound
// card. With the level monitor on, the output measures what it plays after the volume and
// balance stages and every device reports it through outputLevel().
void setSilentOutput(bool silent);
// The sink element the output plays into, by factory name (a test's own sink, say); empty
// returns to the choice above.
void setOutputSinkFactory(const QByteArray& factory);
void setOutputLevelMonitor(bool on);

class Pipeline;

class MediaDevice : public QObject {
    Q_OBJECT
public:
    explicit MediaDevice(QObject* parent = nullptr);
    ~MediaDevice() override;

    // Closes an open device first, then opens path and waits until it is ready. Throws
    // MediaError with a clear text on failure ("Unknown error code" when there is none)
    // and leaves no device open.
    void open(const QString& path);
    void close();
    bool isOpen() const;
    DeviceType type() const;
    QString fileName() const;
    // The text of the first error of the last play that ended in failure (empty when none has
    // since the file was opened); it is there when the Failure notice arrives.
    QString lastError() const;
    // How long a play may wait on an output that takes no sound before it ends in failure
    // (8 s unless set); a seek or pause waits for the output at least as long.
    void setOutputPatience(qint64 ms);

    // Commands. notify asks for a completion notice when the command ends; a pending
    // notice is superseded by a new command that asks for one, and aborted by stop or
    // close. Commands on a closed device throw "No MCI device open".
    void play(bool notify);
    void stop(bool notify = false);
    void pause(bool notify = false);
    // Resumes a paused device; a device that cannot resume plays anew from its position.
    void resume(bool notify = false);
    void seek(qint64 ms, bool notify = false);
    // Commands given while a batch lives reach the pipeline as one move when it ends: a play
    // paused again at once (a paused play's seek) never sets the output going.
    class Batch {
    public:
        explicit Batch(MediaDevice& device);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        std::shared_ptr<Pipeline> m_pipeline;
    };
    // Moves a video by frames (negative: back).
    void step(int frames, bool notify = false);
    // Next seeks to the end, previous to the start.
    void next(bool notify = false);
    void previous(bool notify = false);
    // Milliseconds are the only time format; setting it never fails, even with no device
    // open (the query that follows reports that).
    void setTimeFormatMilliseconds();

    // Queries; each throws "No MCI device open" on a closed device, except mode(), which
    // answers NotReady.
    qint64 length() const;
    qint64 position() const;
    Mode mode() const;

    bool canPlay() const;
    bool canRecord() const;
    bool canEject() const;
    bool canStep() const;
    bool hasVideo() const;

    // Where frames are scaled to: (left, top, width, height) in the display window.
    void setDisplayRect(const QRect& rect);
    QRect displayRect() const;
    // Each frame is offered to sink first, on the thread that decodes it; a frame that sink
    // shows (answering true) does not reach frameReady. Null: every frame does.
    void setFrameSink(std::function<bool(const QImage&)> sink);
    // The newest frame of the open file, whichever way it was shown; null when there is none.
    QImage newestFrame() const;

signals:
    void notify(media::NotifyResult result);
    // A decoded frame, already of the display rectangle's size.
    void frameReady(const QImage& frame);
    // With the level monitor on: the RMS level of each output channel in dB (-700 and
    // below is silence) over a 50 ms stretch ending at streamMs of the file.
    void outputLevel(qint64 streamMs, double leftDb, double rightDb);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace media
