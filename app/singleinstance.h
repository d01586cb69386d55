#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

class QSocketNotifier;
class QWidget;

// The messages a later copy sends the first one: "activate\n", or "open <n>\n" followed by n
// bytes of absolute paths, each ended by a NUL byte (the one byte no Linux path holds). The
// reader takes them as data from outside: a message that is too long or does not parse ends
// the connection and does nothing.
class HandOverReader {
public:
    enum Result { NeedMore, Activate, Open, Bad };
    static constexpr int kMaxHeaderBytes = 32;
    static constexpr int kMaxPayloadBytes = 1 << 20;
    static constexpr int kMaxPathBytes = 4096; // PATH_MAX

    // Takes the next bytes that arrived; once a result other than NeedMore is given, the
    // reader is done with this connection.
    Result feed(const QByteArray& bytes);
    // The paths of an Open message.
    QStringList paths() const { return m_paths; }

    static QByteArray openMessage(const QStringList& paths);

private:
    Result parsePayload();

    QByteArray m_buffer;
    qsizetype m_payloadSize = -1;
    QStringList m_paths;
};

// One copy of the program per desktop. The first copy holds a lock on a file and listens on a
// Unix domain socket, both named from the user and the display and reachable by that user
// only (a plain socket: the start-up of the program need not load a network library); a later copy
// finds the lock held, asks the first one through the socket to bring its window forward, and
// should then end. The lock is flock(2)'s, which the system lets go when its holder ends,
// however it ends, so a lock left by a crash is never obeyed; a stale socket is replaced.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString& key = defaultKey(),
                            const QString& folder = defaultFolder(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this is the first copy (it then listens for later ones, if it can), or when
    // no lock can be made at all; false when another copy runs and has been asked to come
    // forward, and to open paths when there are any. Never waits more than a moment.
    bool tryBecomePrimary(const QStringList& paths = {});

    // "telvo-<user>-<display>", made of file name characters only.
    static QString defaultKey();
    // $XDG_RUNTIME_DIR (private to the user), else the temporary folder.
    static QString defaultFolder();
    // Brings a main window forward: restored, shown, raised and activated.
    static void bringForward(QWidget* window);

    QString lockPath() const { return m_lockPath; }
    QString socketPath() const { return m_socketPath; }

signals:
    // A later copy asked this one to bring its window forward.
    void activationRequested();
    // A later copy asked this one to open paths (and to come forward).
    void openRequested(const QStringList& paths);

private:
    void listen();
    void askPrimary(const QByteArray& message);
    void acceptConnections();

    QString m_lockPath;
    QString m_socketPath;
    int m_lockFile = -1;
    int m_listener = -1;
    QSocketNotifier* m_accepting = nullptr;
};
