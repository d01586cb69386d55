/*
 * Serves MPRIS on a bus: it registers there, builds the track id and metadata from the current
 * PlayerState, and turns bus commands into request signals after checking them against that state.
 * setState compares the old state with the new one and sends a single PropertiesChanged for the
 * Player interface that carries only what differs. Position is never sent, and Seeked goes out
 * only through announceSeeked. Until registerOn succeeds, m_bus is a connection under a name
 * nothing opened, and sendChanged sends nothing, so state can be set before registration.
 */
#include "mprisservice.h"

#include "mprisadaptors.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace mpris {

namespace {
constexpr char kPlayerInterface[] = "org.mpris.MediaPlayer2.Player";
} // namespace

QString statusText(Status status) {
    switch (status) {
    case Status::Playing:
        return QStringLiteral("Playing");
    case Status::Paused:
        return QStringLiteral("Paused");
    case Status::Stopped:
        break;
    }
    return QStringLiteral("Stopped");
}

double busVolume(int step) {
    // Step 7 gives 0.7.
    return step / 10.0;
}

int knobStep(double volume) {
    if (!std::isfinite(volume))
        return 1;
    // A non-finite volume gives step 1; any other is clamped to 0.1 to 1.0 and rounded half away
    // from zero: 0.0 gives 1, 0.74 gives 7, 0.75 gives 8.
    return int(std::lround(std::clamp(volume, 0.1, 1.0) * 10));
}

MprisService::MprisService(QObject* parent)
    : QObject(parent), m_bus(QStringLiteral("telvo-mpris-none")) {
    // Parented to the service, so they are deleted with it.
    new RootAdaptor(this);
    new PlayerAdaptor(this);
}

MprisService::~MprisService() {
    // Registration is undone only when it succeeded.
    if (!m_serviceName.isEmpty()) {
        m_bus.unregisterObject(QString::fromLatin1(kObjectPath));
        m_bus.unregisterService(m_serviceName);
    }
}

bool MprisService::registerOn(QDBusConnection bus) {
    // A service already registered is not registered twice.
    if (!bus.isConnected() || !m_serviceName.isEmpty())
        return false;
    if (!bus.registerObject(QString::fromLatin1(kObjectPath), this,
                            QDBusConnection::ExportAdaptors))
        return false;
    // A name already held by another copy (another desktop session sharing the bus, or a
    // test) is not taken over: this copy gets the instance name MPRIS provides for that.
    const QString names[] = {
        QString::fromLatin1(kServiceName),
        QStringLiteral("%1.instance%2").arg(kServiceName).arg(QCoreApplication::applicationPid())};
    for (const QString& name : names) {
        if (bus.registerService(name)) {
            m_bus = bus;
            m_serviceName = name;
            return true;
        }
    }
    // With no name obtained, the exported object is withdrawn as well.
    bus.unregisterObject(QString::fromLatin1(kObjectPath));
    return false;
}

QString MprisService::trackId() const {
    if (m_state.path.isEmpty())
        return QString::fromLatin1(kNoTrack);
    // m_track grows with every change of path, so each file gets a new id: the third file opened
    // gives track/3.
    return QStringLiteral("/org/mpris/MediaPlayer2/telvo/track/%1").arg(m_track);
}

QVariantMap MprisService::metadata() const {
    QVariantMap map;
    map.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(trackId())));
    // With no file open, only the track id is sent.
    if (m_state.path.isEmpty())
        return map;
    // Microseconds, as MPRIS asks.
    map.insert(QStringLiteral("mpris:length"), qlonglong(m_state.lengthMs) * 1000);
    map.insert(QStringLiteral("xesam:title"), QFileInfo(m_state.path).fileName());
    map.insert(QStringLiteral("xesam:url"),
               QUrl::fromLocalFile(m_state.path).toString(QUrl::FullyEncoded));
    return map;
}

QStringList MprisService::supportedMimeTypes() const {
    return {QStringLiteral("video/x-msvideo"), QStringLiteral("video/avi"),
            QStringLiteral("audio/x-wav"),     QStringLiteral("audio/wav"),
            QStringLiteral("audio/vnd.wave"),  QStringLiteral("audio/midi"),
            QStringLiteral("audio/x-midi")};
}

void MprisService::setState(const PlayerState& state) {
    const PlayerState before = m_state;
    // Metadata is compared whole, before and after, because it depends on the path, the track
    // number and the length.
    const QVariantMap metadataBefore = metadata();
    // The track number grows before the new metadata is built, so that metadata carries the new
    // id.
    if (state.path != before.path)
        ++m_track;
    m_state = state;

    QVariantMap changed;
    const auto note = [&changed](const char* name, bool differs, const QVariant& value) {
        if (differs)
            changed.insert(QString::fromLatin1(name), value);
    };
    note("PlaybackStatus", state.status != before.status, statusText(state.status));
    const QVariantMap metadataNow = metadata();
    note("Metadata", metadataNow != metadataBefore, metadataNow);
    note("Volume", state.volumeStep != before.volumeStep, busVolume(state.volumeStep));
    note("CanPlay", state.canPlay != before.canPlay, state.canPlay);
    note("CanPause", state.canPause != before.canPause, state.canPause);
    note("CanSeek", state.canSeek != before.canSeek, state.canSeek);
    note("CanGoNext", state.canGoNext != before.canGoNext, state.canGoNext);
    note("CanGoPrevious", state.canGoPrevious != before.canGoPrevious, state.canGoPrevious);
    if (!changed.isEmpty())
        sendChanged(kPlayerInterface, changed);
}

void MprisService::sendChanged(const char* interface, const QVariantMap& changed) {
    if (m_serviceName.isEmpty())
        return;
    QDBusMessage signal = QDBusMessage::createSignal(
        QString::fromLatin1(kObjectPath), QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("PropertiesChanged"));
    // Arguments: the interface, the changed properties, and an empty list of invalidated ones.
    signal << QString::fromLatin1(interface) << changed << QStringList();
    m_bus.send(signal);
}

void MprisService::announceSeeked(qint64 ms) {
    // Seeked belongs to PlayerAdaptor, found among the children; its position is in microseconds.
    if (auto* player = findChild<PlayerAdaptor*>())
        emit player->Seeked(qlonglong(ms) * 1000);
}

void MprisService::seekBy(qint64 offsetUs) {
    if (!m_state.canSeek)
        return;
    // Microseconds are cut toward zero to milliseconds. At 5000 ms, an offset of -10000000 gives
    // -5000, which becomes 0 below.
    const qint64 target = positionMs() + offsetUs / 1000;
    // Beyond the end is the next file, as MPRIS asks; before the start is the start.
    if (target > m_state.lengthMs) {
        if (m_state.canGoNext)
            emit nextRequested();
        return;
    }
    emit seekRequested(std::max<qint64>(0, target));
}

void MprisService::setPosition(const QString& trackId, qint64 positionUs) {
    // Positions for another track, below 0 or past the length are ignored.
    if (!m_state.canSeek || trackId != this->trackId() || positionUs < 0 ||
        positionUs > m_state.lengthMs * 1000)
        return;
    emit seekRequested(positionUs / 1000);
}

void MprisService::setVolume(double volume) {
    emit volumeRequested(knobStep(volume));
}

} // namespace mpris
