/*
 * A button bar widget that drives a MediaDevice, with one equal slice per button type. Mouse
 * releases, the space key and click() all reach press(), which emits OnClick. Unless a handler
 * vetoes it, press runs the matching command through command(), which keeps the error text instead
 * of throwing. When error() then reports zero, press updates the enabled set through
 * autoEnabledButtons. Device notices arrive in deviceNotified, and a stopped device re-enables the
 * play buttons. Video appears in a VideoDisplay child of the chosen display widget and is shown
 * only while playing, paused or after a step.
 */
#include "mediaplayer.h"

#include "mediabaraccess.h"
#include "pixels.h"
#include "x11frameout.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QPolygon>
#include <QStringList>
#include <QToolTip>

#include <utility>

MediaButtonSet::MediaButtonSet(std::initializer_list<TMPBtnType> buttons) {
    for (TMPBtnType button : buttons)
        insert(button);
}

// Members appear in ascending enum value, joined by single spaces, each named by its entry in the
// table. An empty set gives an empty string.
QString MediaButtonSet::toString() const {
    static const char* const names[kMediaButtonCount] = {"btPlay", "btPause",  "btStop",
                                                         "btNext", "btPrev",   "btStep",
                                                         "btBack", "btRecord", "btEject"};
    QStringList members;
    for (int b = 0; b < kMediaButtonCount; ++b)
        if (contains(TMPBtnType(b)))
            members << QString::fromLatin1(names[b]);
    return members.join(QLatin1Char(' '));
}

// A closed device gets no buttons. An open builds a fresh set from the capabilities: Next and Prev
// are always in it, Pause and Stop never. Any other event adjusts the current set. For example,
// after Play on a device that can play, Pause and Stop are added and Play and Record removed. A
// following Stop puts Play back (Record only if it can record) and removes Pause and Stop.
MediaButtonSet autoEnabledButtons(const MediaButtonSet& current, bool deviceOpen,
                                  const MediaCapabilities& caps, const MediaButtonEvent& event) {
    if (!deviceOpen)
        return {};
    if (event.kind == MediaButtonEvent::Opened) {
        MediaButtonSet set{btNext, btPrev};
        if (caps.canStep) {
            set.insert(btStep);
            set.insert(btBack);
        }
        if (caps.canPlay)
            set.insert(btPlay);
        if (caps.canRecord)
            set.insert(btRecord);
        if (caps.canEject)
            set.insert(btEject);
        return set;
    }

    MediaButtonSet set = current;
    const auto allowPlayAndRecord = [&] {
        if (caps.canPlay)
            set.insert(btPlay);
        if (caps.canRecord)
            set.insert(btRecord);
    };
    // A stop notice is handled as if Stop had been pressed.
    const TMPBtnType button = event.kind == MediaButtonEvent::NoticeStopped ? btStop : event.button;
    switch (button) {
    case btPlay:
    case btRecord:
        set.insert(btPause);
        set.insert(btStop);
        set.remove(btPlay);
        set.remove(btRecord);
        break;
    // Pause and Stop stay enabled, because Pause pressed again resumes a paused device.
    case btPause:
        allowPlayAndRecord();
        break;
    case btStop:
    case btNext:
    case btPrev:
    case btStep:
    case btBack:
    case btEject:
        allowPlayAndRecord();
        set.remove(btPause);
        set.remove(btStop);
        break;
    }
    return set;
}

// The width less one is split by integer division, so neighbours share their edge pixel and the
// last right edge is the bar's last column. With nine buttons on a 289-pixel bar each slice is 32:
// button 0 spans 0 to 32, button 1 spans 32 to 64.
QRect mpButtonRect(int button, const QSize& barSize) {
    const int left = button * (barSize.width() - 1) / kMediaButtonCount;
    const int right = (button + 1) * (barSize.width() - 1) / kMediaButtonCount;
    return QRect(QPoint(left, 0), QPoint(right, barSize.height() - 1));
}

// A point on a shared edge belongs to the lower-numbered button, since it is found first. Points
// above, below or past the last edge give -1.
int mpButtonAt(const QPoint& point, const QSize& barSize) {
    if (point.y() < 0 || point.y() >= barSize.height())
        return -1;
    for (int b = 0; b < kMediaButtonCount; ++b)
        if (mpButtonRect(b, barSize).contains(point))
            return b;
    return -1;
}

namespace {

// Glyph colours, as a classic media bar has them.
QColor glyphColour(TMPBtnType button) {
    switch (button) {
    case btPlay:
        return QColor(0, 176, 0);
    case btPause:
        return QColor(255, 224, 0);
    case btStop:
        return QColor(224, 0, 0);
    case btNext:
    case btPrev:
        return QColor(0, 64, 224);
    case btStep:
    case btBack:
        return QColor(0, 160, 160);
    case btRecord:
        return QColor(176, 0, 0);
    case btEject:
        return QColor(128, 0, 160);
    }
    return Qt::black;
}

QPolygon triangle(int x1, int y1, int x2, int y2, int x3, int y3) {
    return QPolygon({QPoint(x1, y1), QPoint(x2, y2), QPoint(x3, y3)});
}

// Draws button's glyph centred on (0, 0) with the painter's pen and brush.
void drawGlyphShapes(QPainter& p, TMPBtnType button) {
    switch (button) {
    case btPlay:
        p.drawPolygon(triangle(-3, -6, 3, 0, -3, 6));
        break;
    case btPause:
        p.drawRect(-5, -6, 3, 12);
        p.drawRect(2, -6, 3, 12);
        break;
    case btStop:
        p.drawRect(-5, -5, 10, 10);
        break;
    case btNext:
        p.drawPolygon(triangle(-7, -5, -2, 0, -7, 5));
        p.drawPolygon(triangle(-2, -5, 3, 0, -2, 5));
        p.drawRect(4, -5, 2, 10);
        break;
    case btPrev:
        p.drawPolygon(triangle(7, -5, 2, 0, 7, 5));
        p.drawPolygon(triangle(2, -5, -3, 0, 2, 5));
        p.drawRect(-6, -5, 2, 10);
        break;
    case btStep:
        p.drawPolygon(triangle(-4, -5, 1, 0, -4, 5));
        p.drawRect(3, -5, 2, 10);
        break;
    case btBack:
        p.drawPolygon(triangle(4, -5, -1, 0, 4, 5));
        p.drawRect(-5, -5, 2, 10);
        break;
    case btRecord:
        p.drawEllipse(-5, -5, 10, 10);
        break;
    case btEject:
        p.drawPolygon(triangle(-6, 1, 0, -5, 6, 1));
        p.drawRect(-6, 3, 12, 2);
        break;
    }
}

// save and restore keep the pen, brush and translation from leaking into the next button's
// drawing.
void drawGlyph(QPainter& p, TMPBtnType button, const QPoint& centre, bool enabled) {
    p.save();
    p.translate(centre);
    if (enabled) {
        const QColor colour = glyphColour(button);
        p.setPen(pixels::outlinePen(colour.darker(170)));
        p.setBrush(colour);
        drawGlyphShapes(p, button);
    } else {
        // Engraved grey, as disabled glyphs are drawn on a button face.
        p.setPen(pixels::outlinePen(Qt::white));
        p.setBrush(Qt::white);
        // A white copy one pixel down and right is overdrawn by the grey shape, leaving a white
        // edge at the bottom right.
        p.translate(1, 1);
        drawGlyphShapes(p, button);
        p.translate(-1, -1);
        p.setPen(pixels::outlinePen(QColor(128, 128, 128)));
        p.setBrush(QColor(128, 128, 128));
        drawGlyphShapes(p, button);
    }
    p.restore();
}

// The button gets a black outline, then a bevel inside it. A raised button has white top and left
// lines and a two-pixel grey bottom and right. A pressed button has only a grey top-left line.
// Focus shows as a dotted rectangle inset by 3 pixels.
void drawButton(QPainter& p, const QRect& r, const QColor& face, TMPBtnType button, bool enabled,
                bool down, bool focused) {
    const QColor shadow(128, 128, 128);
    p.setPen(pixels::outlinePen(Qt::black));
    p.setBrush(face);
    p.drawRect(r.adjusted(0, 0, -1, -1));
    const QRect inner = r.adjusted(1, 1, -1, -1);
    if (down) {
        p.setPen(shadow);
        p.drawLine(inner.topLeft(), inner.topRight());
        p.drawLine(inner.topLeft(), inner.bottomLeft());
    } else {
        p.setPen(Qt::white);
        p.drawLine(inner.topLeft(), inner.topRight() - QPoint(1, 0));
        p.drawLine(inner.topLeft(), inner.bottomLeft() - QPoint(0, 1));
        p.setPen(shadow);
        p.drawLine(inner.bottomLeft(), inner.bottomRight());
        p.drawLine(inner.topRight(), inner.bottomRight());
        p.drawLine(inner.bottomLeft() + QPoint(1, -1), inner.bottomRight() - QPoint(1, 1));
        p.drawLine(inner.topRight() + QPoint(-1, 1), inner.bottomRight() - QPoint(1, 1));
    }
    // A pressed glyph moves one pixel down and right, matching the sunken bevel.
    const QPoint centre = r.center() + (down ? QPoint(1, 1) : QPoint(0, 0));
    drawGlyph(p, button, centre, enabled);
    if (focused) {
        QPen dots(Qt::black, 1, Qt::DotLine);
        p.setPen(dots);
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.adjusted(3, 3, -4, -4));
    }
}

} // namespace

// Strong focus lets both tab and click give the bar focus, so the arrow and space keys work.
TMediaPlayer::TMediaPlayer(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    mediaaccess::install();
    connect(&m_device, &media::MediaDevice::notify, this, &TMediaPlayer::deviceNotified);
    connect(&m_device, &media::MediaDevice::frameReady, this, &TMediaPlayer::frameArrived);
}

TMediaPlayer::~TMediaPlayer() {
    // Closing aborts a pending notice; the window that would hear of it is going away.
    disconnect(&m_device, nullptr, this, nullptr);
    m_device.close();
    delete m_video;
}

QSize TMediaPlayer::sizeHint() const {
    return QSize(289, 30);
}

// On failure the error text is kept and the buttons and video are cleared before rethrowing, so
// the caller still gets the exception.
void TMediaPlayer::Open() {
    m_showStill = false;
    try {
        m_device.open(m_fileName);
    } catch (const media::MediaError& e) {
        m_errorMessage = e.message();
        m_caps = {};
        resetButtons();
        updateVideoDisplay();
        throw;
    }
    // The capabilities must be stored before resetButtons, which builds the opened set from them.
    m_caps = {m_device.canPlay(), m_device.canRecord(), m_device.canEject(), m_device.canStep()};
    m_errorMessage.clear();
    resetButtons();
    updateVideoDisplay();
    refreshPicture();
}

void TMediaPlayer::Close() {
    m_showStill = false;
    m_device.close();
    m_caps = {};
    resetButtons();
    updateVideoDisplay();
}

// A MediaError becomes stored text instead of leaving the widget, and success clears the previous
// error. refreshPicture runs either way, so the picture clears once the device is neither playing
// nor paused.
template <typename Command> void TMediaPlayer::command(Command&& run) {
    // Cleared first so that only a Step or Back whose step did not throw sets it again.
    m_showStill = false;
    try {
        run();
        m_errorMessage.clear();
    } catch (const media::MediaError& e) {
        m_errorMessage = e.message();
        if (m_errorMessage.isEmpty())
            m_errorMessage = QStringLiteral("Unknown error code");
    }
    refreshPicture();
}

// The notify choice applies to one command only: it is read once, then reverts to each command's
// default (true for Play, false for the others).
bool TMediaPlayer::takeNotify(bool byDefault) {
    const bool notice = m_notify.value_or(byDefault);
    m_notify.reset();
    return notice;
}

void TMediaPlayer::Play() {
    command([this] {
        const bool notice = takeNotify(true);
        // With auto-rewind, a play sitting exactly at the end would end at once, so the file
        // starts again from 0.
        if (m_autoRewind && m_device.position() == m_device.length())
            m_device.seek(0);
        m_device.play(notice);
    });
}

void TMediaPlayer::Stop() {
    // Back to the start, as the reset display says: the next Play begins the file again.
    command([this] {
        m_device.stop(takeNotify(false));
        m_device.seek(0);
    });
}

void TMediaPlayer::Seek(qint64 ms) {
    // Seek leaves any pending notify choice for the next command, and the resumed play always asks
    // for a notice.
    command([this, ms] {
        const media::Mode before = m_device.mode();
        // The device's seek stops it where it lands; the play is then taken up again there,
        // in one move, so that a paused play's output does not run between the two.
        const media::MediaDevice::Batch batch(m_device);
        m_device.seek(ms);
        if (before == media::Mode::Play) {
            m_device.play(true);
        } else if (before == media::Mode::Pause) {
            m_device.play(true);
            m_device.pause();
        }
    });
}

// Pause toggles: on a paused device it resumes, with the same notify choice.
void TMediaPlayer::Pause() {
    command([this] {
        const bool notice = takeNotify(false);
        if (m_device.mode() == media::Mode::Pause)
            m_device.resume(notice);
        else
            m_device.pause(notice);
    });
}

void TMediaPlayer::Resume() {
    command([this] { m_device.resume(takeNotify(false)); });
}

void TMediaPlayer::Next() {
    command([this] { m_device.next(takeNotify(false)); });
}

void TMediaPlayer::Previous() {
    command([this] { m_device.previous(takeNotify(false)); });
}

void TMediaPlayer::Step() {
    command([this] {
        m_device.step(1, takeNotify(false));
        // Set only after a step that did not throw, so the stepped frame stays shown although the
        // device is not playing.
        m_showStill = true;
    });
}

void TMediaPlayer::Back() {
    command([this] {
        m_device.step(-1, takeNotify(false));
        m_showStill = true;
    });
}

namespace {
// Always throws: the closed-device text takes precedence, otherwise the command is unsupported.
void rejectUnsupported(const media::MediaDevice& device) {
    if (!device.isOpen())
        throw media::MediaError(QStringLiteral("No MCI device open"));
    throw media::MediaError(QStringLiteral("The device does not support this command"));
}
} // namespace

void TMediaPlayer::Eject() {
    command([this] {
        // The notify choice is used up even though the command always fails, so it does not carry
        // over to the next one.
        takeNotify(false);
        rejectUnsupported(m_device);
    });
}

void TMediaPlayer::StartRecording() {
    command([this] {
        takeNotify(false);
        rejectUnsupported(m_device);
    });
}

// The argument is ignored, since milliseconds are the only format, and a closed device is left
// alone.
void TMediaPlayer::setTimeFormat(TMPTimeFormats) {
    if (m_device.isOpen())
        m_device.setTimeFormatMilliseconds();
}

void TMediaPlayer::setDisplay(QWidget* display) {
    m_display = display;
    updateVideoDisplay();
}

void TMediaPlayer::setDisplayRect(const QRect& rect) {
    m_displayRect = rect;
    updateVideoDisplay();
}

// An equal set causes no repaint and no accessibility notice. The old set is kept so the change
// can be reported.
void TMediaPlayer::setEnabledButtons(const MediaButtonSet& buttons) {
    if (buttons == m_enabled)
        return;
    const MediaButtonSet before = m_enabled;
    m_enabled = buttons;
    update();
    mediaaccess::buttonsChanged(this, before, m_enabled);
}

// With auto-enable off, the set changes only through setEnabledButtons.
void TMediaPlayer::applyAutoEnable(const MediaButtonEvent& event) {
    if (m_autoEnable)
        setEnabledButtons(autoEnabledButtons(m_enabled, m_device.isOpen(), m_caps, event));
}

// The buttons as after an open, or none when no device is open.
void TMediaPlayer::resetButtons() {
    applyAutoEnable(MediaButtonEvent::opened());
}

// A disabled widget or button makes this do nothing. Otherwise it behaves like a user's click,
// OnClick included.
void TMediaPlayer::click(TMPBtnType button) {
    if (isEnabled() && m_enabled.contains(button))
        press(button);
}

void TMediaPlayer::setFocusButton(int button) {
    if (button == m_focusButton)
        return;
    m_focusButton = button;
    update();
    mediaaccess::focusMoved(this);
}

// An OnClick handler can clear doDefault to skip the command. The enabled set adapts only when
// error() reports zero after the command.
void TMediaPlayer::press(TMPBtnType button) {
    bool doDefault = true;
    emit OnClick(this, button, doDefault);
    if (doDefault && runCommand(button))
        applyAutoEnable(MediaButtonEvent::pressed(button));
}

bool TMediaPlayer::runCommand(TMPBtnType button) {
    switch (button) {
    case btPlay:
        Play();
        break;
    case btPause:
        Pause();
        break;
    case btStop:
        Stop();
        break;
    case btNext:
        Next();
        break;
    case btPrev:
        Previous();
        break;
    case btStep:
        Step();
        break;
    case btBack:
        Back();
        break;
    case btRecord:
        StartRecording();
        break;
    case btEject:
        Eject();
        break;
    }
    return error() == 0;
}

// The result is stored for readers. A stopped device, say after a play reached its end, re-enables
// the play buttons as Stop would, while a superseded notice on a playing device leaves them alone.
// OnNotify is emitted last, so handlers see the updated buttons and picture.
void TMediaPlayer::deviceNotified(media::NotifyResult result) {
    m_notifyValue = result;
    if (m_device.isOpen() && m_device.mode() == media::Mode::Stop)
        applyAutoEnable(MediaButtonEvent::noticeStopped());
    refreshPicture();
    emit OnNotify(this);
}

bool TMediaPlayer::pictureShown() const {
    const media::Mode mode = m_device.mode();
    return mode == media::Mode::Play || mode == media::Mode::Pause || m_showStill;
}

void TMediaPlayer::refreshPicture() {
    if (m_video && !pictureShown())
        m_video->clear();
}

void TMediaPlayer::frameArrived(const QImage& frame) {
    if (m_video && pictureShown())
        m_video->showFrame(frame);
}

// A video display exists only while a display widget is set and the open file has video. It is
// torn down when either lapses or the display widget changes, and the frame sink is cleared before
// the display is deleted.
void TMediaPlayer::updateVideoDisplay() {
    const bool wanted = m_display && m_device.isOpen() && m_device.hasVideo();
    if (m_video && (!wanted || m_video->parentWidget() != m_display)) {
        // The display's way to the screen (an X connection and a frame's shared memory) goes
        // with it, not with the next video.
        m_device.setFrameSink(nullptr);
        delete m_video;
    }
    if (!wanted)
        return;
    // A new display is lowered beneath the display widget's other children. Without an X11 frame
    // output the sink stays empty, and every frame reaches frameArrived instead.
    if (!m_video) {
        m_video = new VideoDisplay(m_display);
        m_video->lower();
        m_video->setNewestFrame([this] { return m_device.newestFrame(); });
        // Frames go straight to the screen where they can: the GUI thread then spends nothing
        // on each.
        std::function<bool(const QImage&)> sink;
        if (std::shared_ptr<media::X11FrameOut> out = m_video->frameOut())
            sink = [out](const QImage& frame) { return out->put(frame); };
        m_device.setFrameSink(std::move(sink));
    }
    // An empty rectangle means the whole display widget. The device gets the same rectangle, so
    // frames arrive already sized for it.
    const QRect rect = m_displayRect.isEmpty() ? m_display->rect() : m_displayRect;
    m_video->setGeometry(rect);
    m_device.setDisplayRect(rect);
}

void TMediaPlayer::paintEvent(QPaintEvent*) {
    // The whole bar is drawn off screen, at device pixels, and copied in one step.
    QImage image =
        pixels::deviceImage(size(), devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
    image.fill(palette().color(QPalette::Button));
    {
        QPainter p(&image);
        // Every part of a button is an outlined shape or a line.
        pixels::alignOutlines(p);
        const QColor face = palette().color(QPalette::Button);
        for (int b = 0; b < kMediaButtonCount; ++b) {
            const TMPBtnType button = TMPBtnType(b);
            // A pressed button looks down only while the pointer is still over it.
            const bool down = b == m_downButton && m_downInside;
            drawButton(p, mpButtonRect(b, size()), face, button,
                       isEnabled() && m_enabled.contains(button), down,
                       hasFocus() && b == m_focusButton);
        }
    }
    QPainter(this).drawImage(0, 0, image);
}

// Only a left press on an enabled button counts, and it also moves focus there. Nothing runs until
// the release.
void TMediaPlayer::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const int b = mpButtonAt(event->position().toPoint(), size());
    if (b < 0 || !m_enabled.contains(TMPBtnType(b)))
        return;
    m_downButton = b;
    m_downInside = true;
    setFocusButton(b);
    update();
}

// Leaving and re-entering the held button only redraws it up or down.
void TMediaPlayer::mouseMoveEvent(QMouseEvent* event) {
    if (m_downButton < 0)
        return;
    const bool inside = mpButtonAt(event->position().toPoint(), size()) == m_downButton;
    if (inside != m_downInside) {
        m_downInside = inside;
        update();
    }
}

void TMediaPlayer::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || m_downButton < 0)
        return;
    const int b = m_downButton;
    const bool inside = mpButtonAt(event->position().toPoint(), size()) == b;
    // The press state is cleared before the command runs, so code reached from OnClick sees no
    // button held. Releasing off the button cancels the press.
    m_downButton = -1;
    m_downInside = false;
    update();
    if (inside)
        press(TMPBtnType(b));
}

void TMediaPlayer::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Left:
        // Focus wraps: Left from the first button goes to the last, Right from the last to the
        // first.
        setFocusButton((m_focusButton + kMediaButtonCount - 1) % kMediaButtonCount);
        break;
    case Qt::Key_Right:
        setFocusButton((m_focusButton + 1) % kMediaButtonCount);
        break;
    case Qt::Key_Space:
        // Auto-repeat is ignored, so holding space runs the command once.
        if (!event->isAutoRepeat())
            press(TMPBtnType(m_focusButton));
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

void TMediaPlayer::focusInEvent(QFocusEvent* event) {
    update();
    QWidget::focusInEvent(event);
    // A reader wants to hear the button, not the bar: said after Qt has announced the bar.
    QMetaObject::invokeMethod(
        this, [this] { mediaaccess::focusMoved(this); }, Qt::QueuedConnection);
}

void TMediaPlayer::focusOutEvent(QFocusEvent* event) {
    update();
    QWidget::focusOutEvent(event);
}

// The tooltip names the button under the pointer and is tied to that button's rectangle. Outside
// every button, any tooltip is hidden and the event is ignored.
bool TMediaPlayer::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    auto* help = static_cast<QHelpEvent*>(event);
    const int b = mpButtonAt(help->pos(), size());
    if (b < 0) {
        QToolTip::hideText();
        event->ignore();
    } else {
        QToolTip::showText(help->globalPos(), mediaaccess::buttonName(TMPBtnType(b)), this,
                           mpButtonRect(b, size()));
    }
    return true;
}

// The auto-open runs on the first show only. Its failure is kept as error text, since an exception
// cannot leave an event handler.
void TMediaPlayer::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    if (m_autoOpen && !m_fileName.isEmpty()) {
        try {
            Open();
        } catch (const media::MediaError& e) {
            m_errorMessage = e.message();
        }
    }
}
