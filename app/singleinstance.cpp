#include "singleinstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include "nativepath.h"

#include <cerrno>
#include <cstring>
#include <functional>

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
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
bool peerIsSameUser(int descriptor) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    return getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 &&
           size == sizeof credentials && credentials.uid == getuid();
}

// False when the path does not fit a socket address.
bool socketAddress(const QByteArray& path, sockaddr_un& address) {
    address = {};
    address.sun_family = AF_UNIX;
    if (path.isEmpty() || size_t(path.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    return true;
}

int streamSocket() {
    return ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
}

// Writes all of message to a non-blocking socket, or gives up at the deadline.
bool sendAll(int descriptor, const QByteArray& message, const QDeadlineTimer& deadline) {
    qsizetype sent = 0;
    while (sent < message.size()) {
        const ssize_t n = ::send(descriptor, message.constData() + sent,
                                 size_t(message.size() - sent), MSG_NOSIGNAL);
        if (n > 0) {
            sent += n;
        } else if (n < 0 && errno == EAGAIN) {
            pollfd writable{descriptor, POLLOUT, 0};
            if (::poll(&writable, 1, msLeft(deadline)) <= 0 || deadline.hasExpired())
                return false;
        } else if (n == 0 || errno != EINTR) {
            return false;
        }
    }
    return true;
}

// One connection of a later copy: takes one message, no more than a whole one, then the
// connection is closed, whatever came. A client that stalls is dropped.
class HandOverConnection : public QObject {
public:
    using Done = std::function<void(HandOverReader::Result, const QStringList&)>;

    HandOverConnection(int descriptor, Done done, QObject* parent)
        : QObject(parent), m_descriptor(descriptor), m_done(std::move(done)),
          m_readable(descriptor, QSocketNotifier::Read, this) {
        connect(&m_readable, &QSocketNotifier::activated, this, &HandOverConnection::read);
        QTimer::singleShot(handOverReadMs, this, &HandOverConnection::finish);
    }
    ~HandOverConnection() override { ::close(m_descriptor); }

private:
    void read() {
        char chunk[16384];
        for (;;) {
            const ssize_t n = ::recv(m_descriptor, chunk, sizeof chunk, 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno == EAGAIN)
                return;
            // The client went (or failed) before a whole message: nothing to do.
            if (n <= 0) {
                finish();
                return;
            }
            const HandOverReader::Result result = m_reader.feed(QByteArray(chunk, n));
            if (result == HandOverReader::NeedMore)
                continue;
            // A copy: what the signal starts may run an event loop that deletes this.
            const Done done = m_done;
            finish();
            if (result != HandOverReader::Bad)
                done(result, m_reader.paths());
            return;
        }
    }

    void finish() {
        m_readable.setEnabled(false);
        // The client learns at once that no more is taken.
        ::shutdown(m_descriptor, SHUT_RDWR);
        deleteLater();
    }

    const int m_descriptor;
    const Done m_done;
    QSocketNotifier m_readable;
    HandOverReader m_reader;
};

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
      m_socketPath(folder + '/' + key + QStringLiteral(".socket")) {}

SingleInstance::~SingleInstance() {
    if (m_listener >= 0) {
        delete m_accepting;
        ::close(m_listener);
        ::unlink(paths::toNative(m_socketPath).constData());
    }
    // The lock file stays: removing it could let two copies lock two different files.
    if (m_lockFile >= 0)
        ::close(m_lockFile);
}

bool SingleInstance::tryBecomePrimary(const QStringList& paths) {
    QDir().mkpath(QFileInfo(m_lockPath).path());
    // A plain lock on a file: unlike a lock file of content, taking it writes nothing and
    // waits for no disk.
    const int file = ::open(paths::toNative(m_lockPath).constData(),
                            O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
    // No lock can be made here (no folder, no rights): no copy can be found either.
    if (file < 0)
        return true;
    if (::flock(file, LOCK_EX | LOCK_NB) == 0) {
        m_lockFile = file;
        listen();
        return true;
    }
    const bool held = errno == EWOULDBLOCK;
    ::close(file);
    if (!held)
        return true;
    askPrimary(HandOverReader::openMessage(paths));
    return false;
}

void SingleInstance::listen() {
    const QByteArray path = paths::toNative(m_socketPath);
    sockaddr_un address;
    if (!socketAddress(path, address))
        return;
    const int listener = streamSocket();
    if (listener < 0)
        return;
    // A socket file still here was left by a copy that died. Should the path be taken by
    // something else, this copy runs on and later ones cannot reach it.
    ::unlink(path.constData());
    if (::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(listener);
        return;
    }
    if (::chmod(path.constData(), S_IRUSR | S_IWUSR) != 0 || ::listen(listener, SOMAXCONN) != 0) {
        ::close(listener);
        ::unlink(path.constData());
        return;
    }
    m_listener = listener;
    m_accepting = new QSocketNotifier(listener, QSocketNotifier::Read, this);
    connect(m_accepting, &QSocketNotifier::activated, this, &SingleInstance::acceptConnections);
}

void SingleInstance::askPrimary(const QByteArray& message) {
    sockaddr_un address;
    if (!socketAddress(paths::toNative(m_socketPath), address))
        return;
    // The first copy listens straight after it takes the lock, with no event loop between;
    // the grace covers that step many times over. A first copy without a socket cannot be
    // reached, and this copy ends all the same.
    const QDeadlineTimer deadline(handOverGraceMs);
    do {
        const int client = streamSocket();
        if (client < 0)
            return;
        if (::connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            sendAll(client, message, QDeadlineTimer(handOverWriteMs));
            ::close(client);
            return;
        }
        ::close(client);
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
    for (;;) {
        const int connection =
            ::accept4(m_listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (connection < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (!peerIsSameUser(connection)) {
            ::close(connection);
            continue;
        }
        new HandOverConnection(
            connection,
            [this](HandOverReader::Result result, const QStringList& paths) {
                if (result == HandOverReader::Activate)
                    emit activationRequested();
                else
                    emit openRequested(paths);
            },
            this);
    }
}
