#include "singleinstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QThread>
#include <QWidget>

#include <pwd.h>
#include <unistd.h>

namespace {

const QByteArray activateMessage = "activate\n";

// How long a later copy tries to reach the first one, and how often.
constexpr int handOverGraceMs = 100;
constexpr int retryMs = 10;

// What is left of deadline, at least 1 ms: a wait of 0 would not even try.
int msLeft(const QDeadlineTimer& deadline) {
    return int(qMax<qint64>(1, deadline.remainingTime()));
}

QString fileNamePart(QString text) {
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9_.-]"));
    return text.replace(unsafe, QStringLiteral("_"));
}

QString userName() {
    if (const passwd* pw = getpwuid(getuid()))
        return QString::fromLocal8Bit(pw->pw_name);
    return QString::number(getuid());
}

// ":0" and ":0.0" are the same display.
QString displayName() {
    QString display = qEnvironmentVariable("DISPLAY");
    if (display.isEmpty())
        display = qEnvironmentVariable("WAYLAND_DISPLAY");
    static const QRegularExpression screen(QStringLiteral("(:\\d+)\\.\\d+$"));
    display.replace(screen, QStringLiteral("\\1"));
    return display.isEmpty() ? QStringLiteral("nodisplay") : display;
}

} // namespace

SingleInstance::SingleInstance(const QString& key, const QString& folder, QObject* parent)
    : QObject(parent), m_lockPath(folder + '/' + key + QStringLiteral(".lock")),
      m_socketPath(folder + '/' + key + QStringLiteral(".socket")), m_lock(m_lockPath) {
    // Only a dead owner makes the lock stale, never its age: a copy may run for weeks.
    m_lock.setStaleLockTime(0);
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
}

SingleInstance::~SingleInstance() {
    m_server.close();
}

bool SingleInstance::tryBecomePrimary() {
    QDir().mkpath(QFileInfo(m_lockPath).path());
    if (m_lock.tryLock(0)) {
        // A socket file still here was left by a copy that died. Should the path be taken
        // by something else, this copy runs on and later ones cannot reach it.
        QLocalServer::removeServer(m_socketPath);
        m_server.setSocketOptions(QLocalServer::UserAccessOption);
        m_server.listen(m_socketPath);
        return true;
    }
    // No lock can be made here (no folder, no rights): no copy can be found either.
    if (m_lock.error() != QLockFile::LockFailedError)
        return true;
    askPrimaryToComeForward();
    return false;
}

void SingleInstance::askPrimaryToComeForward() {
    // The first copy listens straight after it takes the lock, with no event loop between;
    // the grace covers that step many times over. A first copy without a socket cannot be
    // reached, and this copy ends all the same.
    const QDeadlineTimer deadline(handOverGraceMs);
    do {
        QLocalSocket socket;
        socket.connectToServer(m_socketPath);
        if (socket.waitForConnected(msLeft(deadline))) {
            socket.write(activateMessage);
            socket.waitForBytesWritten(msLeft(deadline));
            socket.disconnectFromServer();
            return;
        }
        QThread::msleep(retryMs);
    } while (!deadline.hasExpired());
}

QString SingleInstance::defaultKey() {
    return fileNamePart(QStringLiteral("telvo-%1-%2").arg(userName(), displayName()));
}

QString SingleInstance::defaultFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return runtime;
    return QDir::tempPath();
}

void SingleInstance::bringForward(QWidget* window) {
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

void SingleInstance::acceptConnections() {
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        const auto drain = [this, socket] {
            while (socket->canReadLine()) {
                if (socket->readLine() == activateMessage)
                    emit activationRequested();
            }
        };
        connect(socket, &QLocalSocket::readyRead, this, drain);
        drain();
    }
}
