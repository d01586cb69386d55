#pragma once

#include "mediadevice.h"
#include "videodisplay.h"

#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <initializer_list>
#include <optional>

// The buttons of the media-player bar, left to right.
enum TMPBtnType { btPlay, btPause, btStop, btNext, btPrev, btStep, btBack, btRecord, btEject };
constexpr int kMediaButtonCount = 9;

// A set of the bar's buttons, such as the enabled ones.
class MediaButtonSet {
public:
    MediaButtonSet() = default;
    MediaButtonSet(std::initializer_list<TMPBtnType> buttons);

    bool contains(TMPBtnType button) const { return m_bits & bit(button); }
    bool isEmpty() const { return m_bits == 0; }
    void insert(TMPBtnType button) { m_bits |= bit(button); }
    void remove(TMPBtnType button) { m_bits &= ~bit(button); }
    bool operator==(const MediaButtonSet& other) const { return m_bits == other.m_bits; }
    bool operator!=(const MediaButtonSet& other) const { return m_bits != other.m_bits; }

    // The members' names, such as "btPlay btStop", for messages.
    QString toString() const;

private:
    static unsigned bit(TMPBtnType button) { return 1u << unsigned(button); }
    unsigned m_bits = 0;
};

// What an open device can do, as the automatic enabling needs it.
struct MediaCapabilities {
    bool canPlay = false;
    bool canRecord = false;
    bool canEject = false;
    bool canStep = false;
};

// What the automatic enabling reacts to: a device opened, a button whose own action the
// device accepted, or a completion notice that found the device stopped.
struct MediaButtonEvent {
    enum Kind { Opened, Pressed, NoticeStopped };
    Kind kind;
    TMPBtnType button = btPlay; // for Pressed

    static MediaButtonEvent opened() { return {Opened}; }
    static MediaButtonEvent pressed(TMPBtnType button) { return {Pressed, button}; }
    static MediaButtonEvent noticeStopped() { return {NoticeStopped}; }
};

// The enabled buttons after event, given those enabled before it. No open device: none.
// After an open: Next and Prev, and Step and Back, Play, Record and Eject as the device
// can. Play or Record pressed: Pause and Stop on, Play and Record off. Pause: Play (and
// Record) on. Stop, Next, Prev, Step, Back, Eject, or a notice finding the device stopped:
// Play (and Record) on, Pause and Stop off. Other buttons keep their state.
MediaButtonSet autoEnabledButtons(const MediaButtonSet& current, bool deviceOpen,
                                  const MediaCapabilities& caps, const MediaButtonEvent& event);

// Where button (0..8) sits on a bar of the given size: nine equal buttons whose borders
// overlap by one pixel. mpButtonAt() answers -1 off the buttons.
QRect mpButtonRect(int button, const QSize& barSize);
int mpButtonAt(const QPoint& point, const QSize& barSize);

enum TMPTimeFormats { tfMilliseconds };

// The media-player button bar: nine coloured buttons over one media device of its own.
// Assistive technology sees a tool bar of nine push buttons (mediabaraccess.h).
//
// A button is pressed when the mouse is released over it, or with the space key while the
// bar has the focus (Left and Right move the focused button); the space key presses the
// focused button even when it is shown disabled. A press raises OnClick before the
// button's own action, which runs only if the handler leaves DoDefault true. Own actions
// report no errors: a command the device rejects only sets error() and errorMessage().
//
// Operations named as commands (Play, Stop, ...) act as the matching button's own action
// without raising OnClick and without changing the enabled buttons; they never throw.
// Open and the queries throw media::MediaError.
//
// With a Display widget set and a video open, frames are painted in a child of Display at
// DisplayRect, below Display's other children, while the device plays or is paused and on
// the frame that Step or Back moved to. Stopped, ended or closed, the picture is cleared
// and Display shows through.
//
// The device is closed when the bar is destroyed.
class TMediaPlayer : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString FileName READ fileName WRITE setFileName)
    Q_PROPERTY(bool AutoEnable READ autoEnable WRITE setAutoEnable)
    Q_PROPERTY(bool AutoOpen READ autoOpen WRITE setAutoOpen)
    Q_PROPERTY(bool AutoRewind READ autoRewind WRITE setAutoRewind)
    Q_PROPERTY(bool Shareable READ shareable WRITE setShareable)
    Q_PROPERTY(QWidget* Display READ display WRITE setDisplay)
    Q_PROPERTY(QRect DisplayRect READ displayRect WRITE setDisplayRect)

public:
    explicit TMediaPlayer(QWidget* parent = nullptr);
    ~TMediaPlayer() override;

    // FileName: the file the next Open uses, kept whole however long.
    QString fileName() const { return m_fileName; }
    void setFileName(const QString& name) { m_fileName = name; }

    // Closes an open device, opens FileName and sets the enabled buttons from what the
    // device can do. Throws media::MediaError; after a failure no device is open.
    void Open();
    void Close();

    // Play: with AutoRewind on, a device at its end seeks to the start first; then plays
    // from the position to the end, asking for a completion notice.
    void Play();
    // Stops and goes back to the start.
    void Stop();
    // Pauses a playing device and resumes a paused one.
    void Pause();
    void Resume();
    // Next seeks to the end, Previous to the start; Step and Back move a video one frame.
    void Next();
    void Previous();
    void Step();
    void Back();
    // No device of this player can eject or record: both are rejected.
    void Eject();
    void StartRecording();

    // Notify: whether the next command asks for a completion notice (OnNotify). It applies
    // to that command only; without it, Play asks for a notice and the others do not.
    bool notify() const { return m_notify.value_or(false); }
    void setNotify(bool on) { m_notify = on; }
    // How the last command that asked for a notice ended: Successful until a notice comes.
    media::NotifyResult notifyValue() const { return m_notifyValue; }

    // Time format: milliseconds is the only one; set on a closed device it does nothing.
    void setTimeFormat(TMPTimeFormats format);

    // Queries in milliseconds; Length and Position throw when no device is open, Mode
    // answers NotReady then.
    qint64 Length() const { return m_device.length(); }
    qint64 Position() const { return m_device.position(); }
    media::Mode Mode() const { return m_device.mode(); }

    QWidget* display() const { return m_display; }
    void setDisplay(QWidget* display);
    // DisplayRect: left, top, width and height in Display. An empty rectangle means all of
    // Display.
    QRect displayRect() const { return m_displayRect; }
    void setDisplayRect(const QRect& rect);

    bool autoEnable() const { return m_autoEnable; }
    void setAutoEnable(bool on) { m_autoEnable = on; }
    // AutoOpen: open FileName when the bar is first shown.
    bool autoOpen() const { return m_autoOpen; }
    void setAutoOpen(bool on) { m_autoOpen = on; }
    bool autoRewind() const { return m_autoRewind; }
    void setAutoRewind(bool on) { m_autoRewind = on; }
    // Devices are never shared between bars; the flag is kept for layouts that set it.
    bool shareable() const { return m_shareable; }
    void setShareable(bool on) { m_shareable = on; }

    // Presses button as a mouse click does (OnClick, then its own action), if it is enabled.
    void click(TMPBtnType button);
    // The button that the keyboard presses while the bar has the focus.
    TMPBtnType focusedButton() const { return TMPBtnType(m_focusButton); }

    MediaButtonSet enabledButtons() const { return m_enabled; }
    void setEnabledButtons(const MediaButtonSet& buttons);
    // Sets the enabled buttons as the automatic enabling does after event (with AutoEnable
    // on), for a command that was run as an operation but should look like a press.
    void applyAutoEnable(const MediaButtonEvent& event);
    // Presses button as the user does: OnClick, then the button's own action unless the
    // handler cleared DoDefault, then the automatic enabling.
    void press(TMPBtnType button);
    // Moves the device to ms and keeps its mode: a play goes on from there (asking for a
    // completion notice again), a paused device stays paused showing the frame there.
    void Seek(qint64 ms);

    // 0 when the last command succeeded, else non-zero with the device's text.
    int error() const { return m_errorMessage.isEmpty() ? 0 : 1; }
    QString errorMessage() const { return m_errorMessage; }

    media::MediaDevice* device() { return &m_device; }
    // The widget that paints the frames, while a video is open on a Display.
    VideoDisplay* videoDisplay() const { return m_video; }

    QSize sizeHint() const override;

signals:
    // Raised when a button is pressed, before its own action; connect directly.
    void OnClick(QObject* Sender, TMPBtnType Button, bool& DoDefault);
    // Raised when a completion notice arrives, after notifyValue() is updated.
    void OnNotify(QObject* Sender);

protected:
    bool event(QEvent* event) override; // tool tips name the buttons
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void setFocusButton(int button);
    bool runCommand(TMPBtnType button);
    template <typename Command> void command(Command&& run);
    bool takeNotify(bool byDefault);
    void deviceNotified(media::NotifyResult result);
    void frameArrived(const QImage& frame);
    void resetButtons();
    void updateVideoDisplay();
    bool pictureShown() const;
    void refreshPicture();

    media::MediaDevice m_device;
    QString m_fileName;
    MediaCapabilities m_caps;
    MediaButtonSet m_enabled;
    std::optional<bool> m_notify;
    media::NotifyResult m_notifyValue = media::NotifyResult::Successful;
    QString m_errorMessage;
    QPointer<QWidget> m_display;
    QRect m_displayRect;
    QPointer<VideoDisplay> m_video;
    bool m_autoEnable = true;
    bool m_autoOpen = false;
    bool m_autoRewind = true;
    bool m_shareable = false;
    bool m_shownOnce = false;
    // Step and Back leave the device stopped on the frame they moved to, which stays shown.
    bool m_showStill = false;

    int m_focusButton = btPlay;
    int m_downButton = -1; // the button the mouse went down on
    bool m_downInside = false;
};
