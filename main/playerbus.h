#pragma once

#include "mprisservice.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>

class TForm1;

// The player window on the desktop's bus (MPRIS 2). Commands from the bus go through the
// window's own controls and handlers, as the user's presses and clicks do, so the window
// shows what happened; what the window does reaches the bus as property changes. Play,
// Pause and Stop press the button bar's buttons; Next and Previous move through the files
// selected in the file list and play one as a click on it and Play would; Seek and
// SetPosition move the play as a click on the gauge does; Volume turns the knob.
class PlayerBus : public QObject {
    Q_OBJECT
public:
    // Serves form on bus; with no bus connected it does nothing, silently.
    PlayerBus(TForm1* form, QDBusConnection bus);

    bool isRegistered() const { return !m_service.serviceName().isEmpty(); }
    mpris::MprisService* service() { return &m_service; }

    // Tells the bus what the window shows now.
    void refresh();

private:
    mpris::PlayerState currentState() const;
    // Full paths of the file list's selected files, in list order.
    QStringList selection() const;
    // The selected file step places after (or before, for a negative step) the open one,
    // or empty when there is none.
    QString neighbour(int step) const;

    void play();
    void pause();
    void playPause();
    void stop();
    void playNeighbour(int step);
    void seek(qint64 ms);

    TForm1* m_form;
    mpris::MprisService m_service;
};
