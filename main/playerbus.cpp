/*
 * Connects the player window to the desktop bus: it feeds the service a state snapshot built from
 * the window's controls and turns each bus command into a press, a list move, a seek or a knob
 * turn on those same controls. Signals from the player, the timer, the file list, the knob and the
 * gauge trigger a refresh, so the bus follows the window. State is read at construction even when
 * registration fails, but commands are wired only after registration succeeds. The selection in
 * the file list is read afresh on every call and never cached.
 */
#include "playerbus.h"

#include "errorguard.h"
#include "mainform.h"
#include "playerlogic.h"
#include "singleinstance.h"

using media::Mode;

PlayerBus::PlayerBus(TForm1* form, QDBusConnection bus) : QObject(form), m_form(form) {
    // With no device open the position reads as 0 instead of asking the player.
    m_service.setPositionSource([form]() -> qint64 {
        return form->Player->device()->isOpen() ? form->Player->Position() : 0;
    });
    m_service.setState(currentState());
    // When registration fails, no command is connected and no change is followed; the service
    // keeps only the first snapshot.
    if (!m_service.registerOn(bus))
        return;

    using mpris::MprisService;
    connect(&m_service, &MprisService::raiseRequested, form,
            [form] { SingleInstance::bringForward(form); });
    connect(&m_service, &MprisService::quitRequested, form, [form] { form->close(); });
    connect(&m_service, &MprisService::playRequested, this, guarded([this] { play(); }));
    connect(&m_service, &MprisService::pauseRequested, this, guarded([this] { pause(); }));
    connect(&m_service, &MprisService::playPauseRequested, this, guarded([this] { playPause(); }));
    connect(&m_service, &MprisService::stopRequested, this, guarded([this] { stop(); }));
    connect(&m_service, &MprisService::nextRequested, this, guarded([this] { playNeighbour(1); }));
    connect(&m_service, &MprisService::previousRequested, this,
            guarded([this] { playNeighbour(-1); }));
    connect(&m_service, &MprisService::seekRequested, this,
            guarded([this](qint64 ms) { seek(ms); }));
    connect(&m_service, &MprisService::volumeRequested, this,
            [form](int step) { form->VolKnob->SetPosition(std::int16_t(step)); });

    // Whatever changes what the window shows is followed by a look at it. The window's own
    // handlers were connected first, so they have run by then; a press is seen once its
    // own action is done.
    const auto look = [this] { refresh(); };
    connect(form->Player, &TMediaPlayer::OnClick, this,
            [this] { QMetaObject::invokeMethod(this, &PlayerBus::refresh, Qt::QueuedConnection); });
    connect(form->Player, &TMediaPlayer::OnNotify, this, look);
    connect(form, &TForm1::playStarted, this, look);
    connect(form->Timer, &QTimer::timeout, this, look);
    connect(form->FileBox, &TFileListBox::Click, this, look);
    connect(form->VolKnob, &TRangeControl::OnChange, this, look);
    connect(form->Gauge, &TGauge::valuePicked, this, look);
}

void PlayerBus::refresh() {
    m_service.setState(currentState());
}

mpris::PlayerState PlayerBus::currentState() const {
    mpris::PlayerState state;
    state.volumeStep = m_form->VolKnob->Position();
    const TMediaPlayer* bar = m_form->Player;
    // With nothing open, only the volume step is reported; status and capabilities keep the
    // defaults of PlayerState.
    if (!m_form->Player->device()->isOpen())
        return state;
    const Mode mode = bar->Mode();
    state.status = mode == Mode::Play    ? mpris::Status::Playing
                   : mode == Mode::Pause ? mpris::Status::Paused
                                         : mpris::Status::Stopped;
    state.path = m_form->Player->device()->fileName();
    state.lengthMs = bar->Length();
    state.canPlay = true;
    // Pausing and seeking are offered only while playing or paused, matching the guards in pause
    // and seekPlay.
    state.canPause = state.canSeek = mode == Mode::Play || mode == Mode::Pause;
    state.canGoNext = !neighbour(1).isEmpty();
    state.canGoPrevious = !neighbour(-1).isEmpty();
    return state;
}

QStringList PlayerBus::selection() const {
    QStringList paths;
    const TFileListBox* list = m_form->FileBox;
    for (int i = 0; i < list->count(); ++i)
        if (list->Selected(i))
            paths << Main::AddBackslash(list->Directory()) + list->Item(i);
    return paths;
}

// With selection a, b, c: open b gives c for step 1 and a for step -1; an open file outside the
// selection gives a for step 1 and empty for step -1.
QString PlayerBus::neighbour(int step) const {
    const QStringList paths = selection();
    const qsizetype at = paths.indexOf(m_form->Player->device()->fileName());
    // The open file outside the selection: Next starts at its first file.
    const qsizetype next = at < 0 ? (step > 0 ? 0 : -1) : at + step;
    return next >= 0 && next < paths.size() ? paths.at(next) : QString();
}

void PlayerBus::play() {
    if (m_form->Player->Mode() != Mode::Play)
        m_form->Player->press(btPlay);
}

void PlayerBus::pause() {
    if (m_form->Player->Mode() == Mode::Play)
        m_form->Player->press(btPause);
}

void PlayerBus::playPause() {
    if (m_form->Player->Mode() == Mode::Play)
        pause();
    else
        play();
}

void PlayerBus::stop() {
    const Mode mode = m_form->Player->Mode();
    if (mode == Mode::Play || mode == Mode::Pause)
        m_form->Player->press(btStop);
}

void PlayerBus::playNeighbour(int step) {
    const QString path = neighbour(step);
    TFileListBox* list = m_form->FileBox;
    int row = -1;
    // The loop stops at the first selected row whose full path equals the neighbour; if no row
    // matches, nothing is played.
    for (int i = 0; i < list->count() && row < 0; ++i)
        if (list->Selected(i) && Main::AddBackslash(list->Directory()) + list->Item(i) == path)
            row = i;
    if (row < 0)
        return;
    // The focus moves to the file and the selection stays; the file is opened and played as
    // a double-click on it would.
    list->setItemIndex(row);
    list->scrollToItem(list->item(row));
    // A selection being played in turn goes on after the file chosen.
    const qsizetype entry = m_form->PlayList.indexOf(path);
    if (Main::AutoPlaying && entry >= 0) {
        // Example: PlayList of 3 with the chosen file at entry 2 gives PlayIndex 3, so AutoPlaying
        // turns false and the run ends after this file.
        m_form->PlayIndex = entry + 1;
        Main::AutoPlaying = m_form->PlayIndex < m_form->PlayList.size();
    }
    m_form->playFocusedFile();
    refresh();
}

void PlayerBus::seek(qint64 ms) {
    m_form->seekPlay(ms);
    refresh();
    // Reports the position as read back after the move, which may differ from ms.
    m_service.announceSeeked(m_service.positionMs());
}
