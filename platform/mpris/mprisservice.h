#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

// The player as the desktop's media keys and sound menus see it: MPRIS 2 on a bus. The
// service only speaks for the player: it answers properties from the state it is given,
// tells the bus what changed, and turns the bus's commands into request signals that the
// player carries out as it carries out its own buttons. Widget-free.
namespace mpris {

inline constexpr char kServiceName[] = "org.mpris.MediaPlayer2.telvo";
inline constexpr char kObjectPath[] = "/org/mpris/MediaPlayer2";
inline constexpr char kNoTrack[] = "/org/mpris/MediaPlayer2/TrackList/NoTrack";

enum class Status { Stopped, Playing, Paused };

// "Playing", "Paused" or "Stopped".
QString statusText(Status status);

// What the bus is told about the player.
struct PlayerState {
    Status status = Status::Stopped;
    QString path; // the open file; empty when none is open
    qint64 lengthMs = 0;
    bool canPlay = false;
    bool canPause = false;
    bool canSeek = false;
    bool canGoNext = false;
    bool canGoPrevious = false;
    int volumeStep = 7; // the knob's position, 1 to 10
};

// The bus's volume (0.0 to 1.0) for a knob step of 1 to 10, and the step nearest to a bus
// volume; the knob cannot go below 1, so 0.0 gives 1.
double busVolume(int step);
int knobStep(double volume);

class MprisService : public QObject {
    Q_OBJECT
public:
    explicit MprisService(QObject* parent = nullptr);
    ~MprisService() override;

    // Serves on bus under kServiceName (or kServiceName.instance<pid> when another process
    // holds it). False when the bus is not connected or nothing could be registered.
    bool registerOn(QDBusConnection bus);
    QString serviceName() const { return m_serviceName; }

    const PlayerState& state() const { return m_state; }
    // Takes the new state and sends PropertiesChanged for every property that changed.
    void setState(const PlayerState& state);
    // Where Position is read from, in milliseconds; the bus asks for it, it is never sent.
    void setPositionSource(std::function<qint64()> source) { m_position = std::move(source); }
    qint64 positionMs() const { return m_position ? m_position() : 0; }
    // Sends the Seeked signal: the position jumped to ms.
    void announceSeeked(qint64 ms);

    // The object path naming the open file ("…/NoTrack" when none), new for each file.
    QString trackId() const;
    QVariantMap metadata() const;
    QStringList supportedMimeTypes() const;

    // Commands from the bus, checked against the state (SetPosition for another track, a
    // seek with seeking off...) and then handed on as requests.
    void seekBy(qint64 offsetUs);
    void setPosition(const QString& trackId, qint64 positionUs);
    void setVolume(double volume);

signals:
    void raiseRequested();
    void quitRequested();
    void playRequested();
    void pauseRequested();
    void playPauseRequested();
    void stopRequested();
    void nextRequested();
    void previousRequested();
    // A move of the play to ms, within the open file.
    void seekRequested(qint64 ms);
    void volumeRequested(int step);

private:
    void sendChanged(const char* interface, const QVariantMap& changed);

    QDBusConnection m_bus;
    QString m_serviceName;
    PlayerState m_state;
    quint64 m_track = 0;
    std::function<qint64()> m_position;
};

} // namespace mpris
