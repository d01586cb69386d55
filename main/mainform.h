#pragma once

#include "fullscreenvideo.h"
#include "mediaplayer.h"
#include "ui_main.h"

#include <QPixmap>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

class QSettings;
class TAboutBoxDlg;

namespace Main {

// State shared by the window's handlers, one set for the program.
extern bool PlayingVideo;    // the file started last is a video shown in the view panel
extern bool PlayingMidi;     // the file started last with Play is a MIDI sequence
extern bool AutoPlaying;     // a selection is being played in turn
extern QPixmap* MirelBitmap; // the mascot, made when the window is created

} // namespace Main

// The player window: linked drive, folder and file lists, the button bar with the
// progress display, playing a selection in turn, the volume knob and the idle display
// (marquee and mascot) that gives way to a video.
class TForm1 : public QWidget, public Ui::TForm1 {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    QTimer* Timer;
    TAboutBoxDlg* AboutDlg;

    QStringList PlayList;
    // Index of the next entry to start; as wide as the list, however many files are selected.
    qsizetype PlayIndex = 0;

    void FormCreate(QObject* Sender);
    void FormDestroy(QObject* Sender);
    void FormKeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift);
    void HelpBtnClick(QObject* Sender);
    void CloseBtnClick(QObject* Sender);
    void ShowIdleDisplay(bool Visible);

    void DriveBoxChange(QObject* Sender);
    void DirBoxChange(QObject* Sender);
    void FileBoxClick(QObject* Sender);

    void PlayerClick(QObject* Sender, TMPBtnType Button, bool& DoDefault);
    void TimerTimer(QObject* Sender);
    QString FormatMinSec(qint32 Milliseconds) const;
    void AutoBtnClick(QObject* Sender);
    void PlayerNotify(QObject* Sender);

    void VolKnobChange(QObject* Sender);
    void ApplyVolume(int Position);

    void AboutBtnClick(QObject* Sender);

    // Files or a folder from outside the window (the command line, a later copy, a drop):
    // the lists move to the first one's folder. A folder is shown; the given files of that
    // folder are selected, and one is opened and played as Play does, several in turn as
    // Auto does. A path that is not there or cannot be played is reported in the error box.
    // Throws; callers from outside an event handler go through guarded().
    void openPaths(const QStringList& paths);

    // Keeps the folder and the knob level in settings from now on, after bringing them back
    // from it: a folder that is gone and a level out of range are ignored.
    void rememberPlaceIn(QSettings* settings);

    // Moves a play in progress (playing or paused) to ms, as a click on the gauge does, and
    // shows the new place at once; with nothing playing it does nothing.
    void seekPlay(qint64 ms);
    // Opens the file list's focused file, if it is selected, and plays it as Play after a
    // click on it would (double-click and Enter on a file, Next and Previous from the bus).
    void playFocusedFile();
    // Shows the video that plays (or is paused) full screen, its aspect kept, or brings it
    // back to the view panel: a double-click on the video and F11 do this.
    void toggleFullScreen();
    FullScreenVideo* fullScreenVideo() const { return m_fullScreen; }

signals:
    // A play began without a press of the bar's Play (a file given from outside, a
    // double-click or Enter on a file, an entry of a sequence); presses raise OnClick.
    void playStarted();

protected:
    // Key preview: the window sees each key press before the focused control does.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void SetUpControls();
    void ConnectHandlers();
    void EnableTimer();
    void ShowVideoInViewPanel();
    bool IdleDisplayHidden() const;
    void ResetProgressDisplay();
    void StartNextEntry();
    void pressPlay();
    void selectAndPlay(const QString& folder, const QStringList& names);
    void savePlace();
    void showTimeTip();
    void leaveFullScreen();

    QPointer<QSettings> m_place;
    QPointer<FullScreenVideo> m_fullScreen;
};
