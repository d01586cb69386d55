#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

class QWidget;

// One copy of the program per desktop. The first copy holds a lock file and listens on a
// local socket, both named from the user and the display and reachable by that user
// only; a later copy finds the lock held, asks the first one through the socket to bring
// its window forward, and should then end. A lock or socket left by a copy that crashed
// is cleaned up, not obeyed.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString& key = defaultKey(),
                            const QString& folder = defaultFolder(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this is the first copy (it then listens for later ones, if it can), or when
    // no lock can be made at all; false when another copy runs and has been asked to come
    // forward. Never waits more than a moment.
    bool tryBecomePrimary();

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

private:
    void askPrimaryToComeForward();
    void acceptConnections();

    QString m_lockPath;
    QString m_socketPath;
    QLockFile m_lock;
    QLocalServer m_server;
};
