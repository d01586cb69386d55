#include "singleinstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include "nativepath.h"

#include <memory>

#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const QByteArray activateMessage = "activate\n";

// How long a later copy tries to reach the first one, and how often.
constexpr int handOverGraceMs = 100;
constexpr int retryMs = 10;
// How long a hand-over may take once connected: a client that stalls is dropped.
constexpr int handOverWriteMs = 2000;
constexpr int handOverReadMs = 5000;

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

// Only the user who runs this copy may hand it anything: the kernel's word on who is at the
// other end of the socket, not the socket file's permissions alone.
bool peerIsSameUser(qintptr descriptor) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    return getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 &&
           size == sizeof credentials && credentials.uid == getuid();
}

} // namespace

HandOverReader::Result HandOverReader::feed(const QByteArray& bytes) {
    m_buffer += bytes;
    if (m_payloadSize < 0) {
        const qsizetype newline = m_buffer.indexOf('\n');
        if (newline < 0)
            return m_buffer.size() > kMaxHeaderBytes ? Bad : NeedMore;
        if (newline > kMaxHeaderBytes)
            return Bad;
        const QByteArray header = m_buffer.left(newline);
        m_buffer.remove(0, newline + 1);
        if (header + '\n' == activateMessage)
            return m_buffer.isEmpty() ? Activate : Bad;
        if (!header.startsWith("open "))
            return Bad;
        const QByteArray count = header.mid(5);
        bool ok = false;
        const qlonglong size = count.toLongLong(&ok);
        if (!ok || size <= 0 || size > kMaxPayloadBytes || QByteArray::number(size) != count)
            return Bad;
        m_payloadSize = size;
    }
    if (m_buffer.size() < m_payloadSize)
        return NeedMore;
    return m_buffer.size() == m_payloadSize ? parsePayload() : Bad;
}

HandOverReader::Result HandOverReader::parsePayload() {
    if (!m_buffer.endsWith('\0'))
        return Bad;
    QList<QByteArray> parts = m_buffer.split('\0');
    parts.removeLast(); // after the last NUL
    for (const QByteArray& path : parts) {
        if (!path.startsWith('/') || path.size() > kMaxPathBytes)
            return Bad;
        m_paths << paths::fromNative(path);
    }
    return Open;
}

QByteArray HandOverReader::openMessage(const QStringList& paths) {
    QByteArray payload;
    for (const QString& path : paths) {
        const QByteArray bytes = paths::toNative(path);
        if (!bytes.startsWith('/') || bytes.size() > kMaxPathBytes || bytes.contains('\0'))
            continue;
        // What does not fit is left out rather than refused whole.
        if (payload.size() + bytes.size() + 1 > kMaxPayloadBytes)
            break;
        payload += bytes + '\0';
    }
    if (payload.isEmpty())
        return activateMessage;
    return "open " + QByteArray::number(payload.size()) + '\n' + payload;
}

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

bool SingleInstance::tryBecomePrimary(const QStringList& paths) {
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
    askPrimary(HandOverReader::openMessage(paths));
    return false;
}

void SingleInstance::askPrimary(const QByteArray& message) {
    // The first copy listens straight after it takes the lock, with no event loop between;
    // the grace covers that step many times over. A first copy without a socket cannot be
    // reached, and this copy ends all the same.
    const QDeadlineTimer deadline(handOverGraceMs);
    do {
        QLocalSocket socket;
        socket.connectToServer(m_socketPath);
        if (socket.waitForConnected(msLeft(deadline))) {
            socket.write(message);
            const QDeadlineTimer writing(handOverWriteMs);
            while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(msLeft(writing))) {
            }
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
        if (!peerIsSameUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // Qt buffers no more than one whole message; a stalled client is dropped.
        socket->setReadBufferSize(HandOverReader::kMaxHeaderBytes +
                                  HandOverReader::kMaxPayloadBytes + 1);
        QTimer::singleShot(handOverReadMs, socket, [socket] { socket->abort(); });
        auto reader = std::make_shared<HandOverReader>();
        connect(socket, &QLocalSocket::readyRead, this,
                [this, socket, reader] { readFrom(socket, reader.get()); });
        readFrom(socket, reader.get());
    }
}

void SingleInstance::readFrom(QLocalSocket* socket, HandOverReader* reader) {
    // A client that wrote and went at once still has its bytes here.
    if (!socket->bytesAvailable())
        return;
    const HandOverReader::Result result = reader->feed(socket->readAll());
    if (result == HandOverReader::NeedMore)
        return;
    const QStringList paths = reader->paths();
    // One message per connection: whatever came, the connection is done.
    socket->abort();
    if (result == HandOverReader::Activate)
        emit activationRequested();
    else if (result == HandOverReader::Open)
        emit openRequested(paths);
}
