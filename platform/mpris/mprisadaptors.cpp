/*
 * Exposes an MprisService on D-Bus as MPRIS's two interfaces: RootAdaptor for the application and
 * PlayerAdaptor for playback. Property getters read the service's PlayerState, or its position and
 * metadata. Command slots check the matching Can* flag and emit the service's request signals,
 * leaving the work to the player. Both adaptors are children of the service, so registerOn exports
 * them with it through ExportAdaptors.
 */
#include "mprisadaptors.h"

#include "mprisservice.h"

namespace mpris {

RootAdaptor::RootAdaptor(MprisService* service)
    : QDBusAbstractAdaptor(service), m_service(service) {}

QString RootAdaptor::identity() const {
    return QStringLiteral("Dunmere's Telvo Player");
}

QString RootAdaptor::desktopEntry() const {
    return QStringLiteral("com.dunmere.TelvoPlayer");
}

QStringList RootAdaptor::supportedUriSchemes() const {
    // No URI schemes, matching OpenUri, which does nothing.
    return {};
}

QStringList RootAdaptor::supportedMimeTypes() const {
    return m_service->supportedMimeTypes();
}

void RootAdaptor::Raise() {
    emit m_service->raiseRequested();
}

void RootAdaptor::Quit() {
    emit m_service->quitRequested();
}

PlayerAdaptor::PlayerAdaptor(MprisService* service)
    : QDBusAbstractAdaptor(service), m_service(service) {}

QString PlayerAdaptor::playbackStatus() const {
    return statusText(m_service->state().status);
}

QVariantMap PlayerAdaptor::metadata() const {
    return m_service->metadata();
}

double PlayerAdaptor::volume() const {
    return busVolume(m_service->state().volumeStep);
}

void PlayerAdaptor::setVolume(double volume) {
    m_service->setVolume(volume);
}

qlonglong PlayerAdaptor::position() const {
    // MPRIS counts positions in microseconds.
    return m_service->positionMs() * 1000;
}

bool PlayerAdaptor::canGoNext() const {
    return m_service->state().canGoNext;
}

bool PlayerAdaptor::canGoPrevious() const {
    return m_service->state().canGoPrevious;
}

bool PlayerAdaptor::canPlay() const {
    return m_service->state().canPlay;
}

bool PlayerAdaptor::canPause() const {
    return m_service->state().canPause;
}

bool PlayerAdaptor::canSeek() const {
    return m_service->state().canSeek;
}

// Each command does nothing when its Can* property is false, as MPRIS asks.
void PlayerAdaptor::Next() {
    if (canGoNext())
        emit m_service->nextRequested();
}

void PlayerAdaptor::Previous() {
    if (canGoPrevious())
        emit m_service->previousRequested();
}

void PlayerAdaptor::Pause() {
    if (canPause())
        emit m_service->pauseRequested();
}

void PlayerAdaptor::PlayPause() {
    // Goes through when either playing or pausing is possible.
    if (canPause() || canPlay())
        emit m_service->playPauseRequested();
}

void PlayerAdaptor::Stop() {
    // Stop has no Can* flag: it is ignored only when already stopped.
    if (m_service->state().status != Status::Stopped)
        emit m_service->stopRequested();
}

void PlayerAdaptor::Play() {
    if (canPlay())
        emit m_service->playRequested();
}

void PlayerAdaptor::Seek(qlonglong Offset) {
    // The service checks seeking and the range.
    m_service->seekBy(Offset);
}

void PlayerAdaptor::SetPosition(const QDBusObjectPath& TrackId, qlonglong Position) {
    m_service->setPosition(TrackId.path(), Position);
}

void PlayerAdaptor::OpenUri(const QString&) {}

} // namespace mpris
