/*
 * Exercises the TMediaPlayer button bar at three levels. The first is the pure functions that lay
 * out buttons (mpButtonRect, mpButtonAt) and choose which buttons auto-enable after an event. The
 * second is the widget's painting and its mouse and keyboard handling with no device open. The
 * third is whole play cycles on a real device. initTestCase generates a 1 s AVI and a 600 ms WAV
 * once in a temporary directory, and the device tests share those paths. Clicks are observed
 * through ClickLog, which hooks OnClick synchronously, while end-of-play notices arrive later
 * through OnNotify and are waited for with kPatienceMs.
 */
#include "mediaplayer.h"
#include "testmedia.h"
#include "testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <vector>

// Registering these types with the meta-type system lets QTest::addColumn and QFETCH carry them in
// data rows.
Q_DECLARE_METATYPE(MediaButtonSet)
Q_DECLARE_METATYPE(MediaCapabilities)
Q_DECLARE_METATYPE(MediaButtonEvent)

namespace QTest {
// QCOMPARE calls this to print a MediaButtonSet that failed to match, as the set's text in braces.
// QTest releases the returned string with delete[], so it must be a qstrdup copy rather than the
// temporary's own buffer.
template <> char* toString(const MediaButtonSet& set) {
    return qstrdup(qPrintable(QLatin1Char('{') + set.toString() + QLatin1Char('}')));
}
} // namespace QTest

using testsupport::kPatienceMs;
using testsupport::nearColour;

namespace {

// Records each OnClick and, if asked, refuses the button's own action.
struct ClickLog {
    // Buttons in the order their OnClick signals were emitted.
    std::vector<TMPBtnType> buttons;
    std::vector<int> errorsSeen; // the bar's error code as each handler ran
    bool refuse = false;

    // The direct connection runs the handler inside the emitting call. That is why clearing
    // doDefault reaches the bar before it decides on the button's own action, and why error() is
    // read before that action can change it. The bar is also the connection's context, so the
    // handler is disconnected when the bar is destroyed. Every emission is expected to offer
    // doDefault as true.
    void attach(TMediaPlayer& bar) {
        QObject::connect(
            &bar, &TMediaPlayer::OnClick, &bar,
            [this, &bar](QObject* sender, TMPBtnType button, bool& doDefault) {
                QCOMPARE(sender, &bar);
                QVERIFY(doDefault);
                buttons.push_back(button);
                errorsSeen.push_back(bar.error());
                if (refuse)
                    doDefault = false;
            },
            Qt::DirectConnection);
    }
};

// Tests click and sample colours at this point, the middle of the button's rectangle for the bar's
// current size.
QPoint centreOf(TMPBtnType button, const TMediaPlayer& bar) {
    return mpButtonRect(button, bar.size()).center();
}

// Whether any pixel of the rectangle is strongly coloured (not a grey).
bool hasColour(const QImage& image, const QRect& rect) {
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // A pixel counts as coloured when its largest and smallest channels differ by more
            // than 80. For example, (200, 100, 100) differs by 100 and counts, while (140, 130,
            // 120) differs by 20 and does not. The loops include rect.right() and rect.bottom(),
            // so border pixels are tested too.
            if (qMax(qMax(c.red(), c.green()), c.blue()) -
                    qMin(qMin(c.red(), c.green()), c.blue()) >
                80)
                return true;
        }
    return false;
}

// How many of this process's open files are path.
int openDescriptors(const QString& path) {
    // Each entry of /proc/self/fd is a symbolic link to what that descriptor has open, so matching
    // link targets against the file's canonical path counts the descriptors on it. This needs
    // /proc, as on Linux.
    const QString target = QFileInfo(path).canonicalFilePath();
    int count = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QFileInfo& fd : fds.entryInfoList(QDir::Files | QDir::System))
        if (fd.symLinkTarget() == target)
            ++count;
    return count;
}

} // namespace

// QTest runs each private slot as a test, and each _data slot supplies the rows for the slot of
// the same name.
class TestMediaPlayer : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void autoEnabling_data();
    void autoEnabling();
    void buttonsTileTheBar();
    void enabledButtonsInColourDisabledInGrey();
    void mouseReleaseOverTheButtonPressesIt();
    void spacePressesTheFocusedButtonEvenDisabled();
    void refusedClickSkipsTheOwnAction();
    void notifyValueIsSuccessfulBeforeAnyNotice();
    void enablingFollowsARealDevice();
    void failedOpenLeavesNoButtons();
    void notifyValueAfterEndOrStop_data();
    void notifyValueAfterEndOrStop();
    void autoRewindReplaysFromTheStart_data();
    void autoRewindReplaysFromTheStart();
    void videoFramesShowInDisplayAtTheRectangle();
    void deviceClosesWithTheBar();
    void autoOpenOpensWhenFirstShown();

private:
    // Holds the generated media and is removed with its contents when the test object is
    // destroyed.
    QTemporaryDir m_dir;
    QString m_avi; // 320 x 240 colour bars, 1 s
    QString m_wav; // 600 ms tone
};

// initTestCase runs once before all other slots, so a failure to generate either media file stops
// the run here instead of in each device test.
void TestMediaPlayer::initTestCase() {
    QVERIFY(m_dir.isValid());
    media::setSilentOutput(true);
    m_avi = testmedia::makeAvi(m_dir.filePath(QStringLiteral("bars.avi")), 1000);
    m_wav = testmedia::makeWav(m_dir.filePath(QStringLiteral("tone.wav")), 600);
    QVERIFY(!m_avi.isEmpty());
    QVERIFY(!m_wav.isEmpty());
}

// Each row gives the enabled set before an event, whether a device is open, the device's
// capabilities, the event, and the set autoEnabledButtons must return. The three capability values
// share their first field and differ in the other three. Opening shows what each adds to Play,
// Next and Prev: video adds Step and Back, and the recorder adds Record and Eject.
void TestMediaPlayer::autoEnabling_data() {
    QTest::addColumn<MediaButtonSet>("before");
    QTest::addColumn<bool>("open");
    QTest::addColumn<MediaCapabilities>("caps");
    QTest::addColumn<MediaButtonEvent>("event");
    QTest::addColumn<MediaButtonSet>("after");

    const MediaCapabilities video{true, false, false, true};
    const MediaCapabilities audio{true, false, false, false};
    const MediaCapabilities recorder{true, true, true, false};
    const MediaButtonSet videoOpened{btPlay, btNext, btPrev, btStep, btBack};
    const MediaButtonSet videoPlaying{btPause, btStop, btNext, btPrev, btStep, btBack};
    const MediaButtonSet videoPaused{btPlay, btPause, btStop, btNext, btPrev, btStep, btBack};

    // With no device open every event yields the empty set, whatever was enabled before.
    QTest::newRow("no device") << videoPlaying << false << video << MediaButtonEvent::opened()
                               << MediaButtonSet{};
    QTest::newRow("no device, notice")
        << videoOpened << false << video << MediaButtonEvent::noticeStopped() << MediaButtonSet{};
    QTest::newRow("video opened") << MediaButtonSet{} << true << video << MediaButtonEvent::opened()
                                  << videoOpened;
    // Opening recomputes the set from the capabilities alone, so the earlier playing set is
    // discarded.
    QTest::newRow("audio opened") << videoPlaying << true << audio << MediaButtonEvent::opened()
                                  << MediaButtonSet{btPlay, btNext, btPrev};
    QTest::newRow("recorder opened")
        << MediaButtonSet{} << true << recorder << MediaButtonEvent::opened()
        << MediaButtonSet{btPlay, btNext, btPrev, btRecord, btEject};
    // Play swaps Play for Pause and Stop and keeps the rest. On a recorder, Record goes too while
    // Eject stays.
    QTest::newRow("play") << videoOpened << true << video << MediaButtonEvent::pressed(btPlay)
                          << videoPlaying;
    QTest::newRow("play, recorder") << MediaButtonSet{btPlay, btNext, btPrev, btRecord, btEject}
                                    << true << recorder << MediaButtonEvent::pressed(btPlay)
                                    << MediaButtonSet{btPause, btStop, btNext, btPrev, btEject};
    QTest::newRow("record") << MediaButtonSet{btPlay, btRecord} << true << recorder
                            << MediaButtonEvent::pressed(btRecord)
                            << MediaButtonSet{btPause, btStop};
    // Pause while playing leaves Play, Pause and Stop all enabled.
    QTest::newRow("pause while playing")
        << videoPlaying << true << video << MediaButtonEvent::pressed(btPause) << videoPaused;
    QTest::newRow("pause, recorder")
        << MediaButtonSet{btPause, btStop} << true << recorder << MediaButtonEvent::pressed(btPause)
        << MediaButtonSet{btPlay, btPause, btStop, btRecord};
    // Pause pressed with the space key while shown disabled leaves Pause and Stop as they are.
    QTest::newRow("pause while stopped")
        << videoOpened << true << video << MediaButtonEvent::pressed(btPause) << videoOpened;
    // Stop, Next, Prev, Step and Back each bring a playing or paused video device back to the
    // opened set.
    QTest::newRow("stop") << videoPaused << true << video << MediaButtonEvent::pressed(btStop)
                          << videoOpened;
    QTest::newRow("stop, recorder")
        << MediaButtonSet{btPause, btStop} << true << recorder << MediaButtonEvent::pressed(btStop)
        << MediaButtonSet{btPlay, btRecord};
    QTest::newRow("next") << videoPlaying << true << video << MediaButtonEvent::pressed(btNext)
                          << videoOpened;
    QTest::newRow("prev") << videoPlaying << true << video << MediaButtonEvent::pressed(btPrev)
                          << videoOpened;
    QTest::newRow("step") << videoPlaying << true << video << MediaButtonEvent::pressed(btStep)
                          << videoOpened;
    QTest::newRow("back") << videoPlaying << true << video << MediaButtonEvent::pressed(btBack)
                          << videoOpened;
    // Eject on a recorder leaves Eject enabled beside Play and Record.
    QTest::newRow("eject") << MediaButtonSet{btPause, btStop, btEject} << true << recorder
                           << MediaButtonEvent::pressed(btEject)
                           << MediaButtonSet{btPlay, btRecord, btEject};
    QTest::newRow("notice, stopped")
        << videoPlaying << true << video << MediaButtonEvent::noticeStopped() << videoOpened;
    // A device that cannot play gets no Play button back.
    QTest::newRow("stop, cannot play")
        << MediaButtonSet{btPause, btStop} << true << MediaCapabilities{}
        << MediaButtonEvent::pressed(btStop) << MediaButtonSet{};
}

void TestMediaPlayer::autoEnabling() {
    QFETCH(MediaButtonSet, before);
    QFETCH(bool, open);
    QFETCH(MediaCapabilities, caps);
    QFETCH(MediaButtonEvent, event);
    QFETCH(MediaButtonSet, after);
    QCOMPARE(autoEnabledButtons(before, open, caps, event), after);
}

// On a 289 by 30 bar the buttons run edge to edge. The first starts at x 0 and the last ends at x
// 288. Each button is 32 or 33 pixels wide and full height. Each left edge equals the left
// neighbour's right edge, so one pixel column is shared. mpButtonAt must map every centre back to
// its index, and return -1 just past the right edge, just below the bottom, and left of the
// origin.
void TestMediaPlayer::buttonsTileTheBar() {
    const QSize bar(289, 30);
    QCOMPARE(mpButtonRect(btPlay, bar).left(), 0);
    QCOMPARE(mpButtonRect(btEject, bar).right(), 288);
    for (int b = 0; b < kMediaButtonCount; ++b) {
        const QRect r = mpButtonRect(b, bar);
        QVERIFY2(r.width() >= 32 && r.width() <= 33, qPrintable(QString::number(r.width())));
        QCOMPARE(r.height(), 30);
        if (b > 0) // neighbours share their border line
            QCOMPARE(r.left(), mpButtonRect(b - 1, bar).right());
        QCOMPARE(mpButtonAt(r.center(), bar), b);
    }
    QCOMPARE(mpButtonAt(QPoint(289, 10), bar), -1);
    QCOMPARE(mpButtonAt(QPoint(10, 30), bar), -1);
    QCOMPARE(mpButtonAt(QPoint(-1, 10), bar), -1);
}

// grab() renders the bar without showing it. With no device open nothing is enabled and no button
// carries colour. After setEnabledButtons, exactly the three enabled buttons are coloured.
void TestMediaPlayer::enabledButtonsInColourDisabledInGrey() {
    TMediaPlayer bar;
    bar.resize(289, 30);
    QVERIFY(bar.enabledButtons().isEmpty()); // no device open
    QImage image = bar.grab().toImage();
    for (int b = 0; b < kMediaButtonCount; ++b)
        QVERIFY2(!hasColour(image, mpButtonRect(b, bar.size())), qPrintable(QString::number(b)));

    bar.setEnabledButtons({btPlay, btStop, btEject});
    image = bar.grab().toImage();
    for (int b = 0; b < kMediaButtonCount; ++b) {
        const bool enabled = b == btPlay || b == btStop || b == btEject;
        QVERIFY2(hasColour(image, mpButtonRect(b, bar.size())) == enabled,
                 qPrintable(QString::number(b)));
    }
    // Play is green and Stop red.
    const QColor play = image.pixelColor(centreOf(btPlay, bar));
    // A factor of two tests the hue rather than exact shades: a green of 160 passes only with red
    // under 80.
    QVERIFY2(play.green() > 2 * play.red(), qPrintable(play.name()));
    const QColor stop = image.pixelColor(centreOf(btStop, bar));
    QVERIFY2(stop.red() > 2 * stop.green(), qPrintable(stop.name()));
}

// A button is pressed only when the left button goes down and comes up over the same enabled
// button. So Next is logged, the disabled Stop is not, the drag from Play to Next logs nothing,
// and the final click on Play is logged.
void TestMediaPlayer::mouseReleaseOverTheButtonPressesIt() {
    TMediaPlayer bar;
    bar.resize(289, 30);
    bar.setEnabledButtons({btPlay, btNext});
    ClickLog log;
    log.attach(bar);

    QTest::mouseClick(&bar, Qt::LeftButton, {}, centreOf(btNext, bar));
    QTest::mouseClick(&bar, Qt::LeftButton, {}, centreOf(btStop, bar)); // disabled
    // Pressed on Play, released over Next: no button.
    QTest::mousePress(&bar, Qt::LeftButton, {}, centreOf(btPlay, bar));
    // The move is built by hand so that it carries the left button as held, as during a real drag.
    QMouseEvent move(QEvent::MouseMove, centreOf(btNext, bar),
                     bar.mapToGlobal(centreOf(btNext, bar)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&bar, &move);
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, centreOf(btNext, bar));
    QTest::mouseClick(&bar, Qt::LeftButton, {}, centreOf(btPlay, bar));

    QCOMPARE(log.buttons, (std::vector<TMPBtnType>{btNext, btPlay}));
}

// Focus moves between buttons with Left and Right and wraps at both ends. From Play, two Rights
// reach Stop, and three Lefts from Stop pass Pause and Play to reach Eject. Space emits OnClick
// whether or not the focused button is enabled.
void TestMediaPlayer::spacePressesTheFocusedButtonEvenDisabled() {
    TMediaPlayer bar;
    bar.resize(289, 30);
    QCOMPARE(bar.focusPolicy(), Qt::StrongFocus);
    ClickLog log;
    log.attach(bar);

    QTest::keyClick(&bar, Qt::Key_Space); // Play has the focus first
    QTest::keyClick(&bar, Qt::Key_Right);
    QTest::keyClick(&bar, Qt::Key_Right);
    QTest::keyClick(&bar, Qt::Key_Space);
    QTest::keyClick(&bar, Qt::Key_Left);
    QTest::keyClick(&bar, Qt::Key_Left);
    QTest::keyClick(&bar, Qt::Key_Left); // wraps round to Eject
    QTest::keyClick(&bar, Qt::Key_Space);

    QCOMPARE(log.buttons, (std::vector<TMPBtnType>{btPlay, btStop, btEject}));
    // Each own action ran and was rejected: no device is open.
    QCOMPARE(bar.error(), 1);
    QCOMPARE(bar.errorMessage(), QStringLiteral("No MCI device open"));
    QVERIFY(bar.enabledButtons().isEmpty());
}

// With refuse set, the handler clears doDefault and Play never reaches the device, so error stays
// 0. On the second press the own action runs and fails because no device is open.
void TestMediaPlayer::refusedClickSkipsTheOwnAction() {
    TMediaPlayer bar;
    bar.resize(289, 30);
    ClickLog log;
    log.attach(bar);

    log.refuse = true;
    QTest::keyClick(&bar, Qt::Key_Space);
    QCOMPARE(bar.error(), 0); // Play was not sent to the device
    log.refuse = false;
    QTest::keyClick(&bar, Qt::Key_Space);
    QCOMPARE(bar.error(), 1);
    // The handler runs before the own action: it saw no error either time.
    QCOMPARE(log.errorsSeen, (std::vector<int>{0, 0}));
}

// Defaults of a bar that has never opened a device.
void TestMediaPlayer::notifyValueIsSuccessfulBeforeAnyNotice() {
    TMediaPlayer bar;
    QCOMPARE(bar.notifyValue(), media::NotifyResult::Successful);
    QVERIFY(bar.autoEnable());
    QVERIFY(!bar.autoOpen());
    QVERIFY(bar.autoRewind());
    QVERIFY(!bar.shareable());
}

// Clicks here run the bar's own actions on a real AVI device, so after each one both Mode and the
// enabled set change. Stopping a play produces one asynchronous notice with Aborted. Playing
// through to the end produces one with Successful and restores the opened set.
void TestMediaPlayer::enablingFollowsARealDevice() {
    TMediaPlayer bar;
    bar.resize(289, 30);
    QSignalSpy notices(&bar, &TMediaPlayer::OnNotify);
    bar.setFileName(m_avi);
    bar.Open();
    const MediaButtonSet opened{btPlay, btNext, btPrev, btStep, btBack};
    QCOMPARE(bar.enabledButtons(), opened);

    QTest::mouseClick(&bar, Qt::LeftButton, {}, centreOf(btPlay, bar));
    QCOMPARE(bar.Mode(), media::Mode::Play);
    QCOMPARE(bar.enabledButtons(),
             (MediaButtonSet{btPause, btStop, btNext, btPrev, btStep, btBack}));

    QTest::mouseClick(&bar, Qt::LeftButton, {}, centreOf(btPause, bar));
    QCOMPARE(bar.Mode(), media::Mode::Pause);
    const MediaButtonSet paused{btPlay, btPause, btStop, btNext, btPrev, btStep, btBack};
    QCOMPARE(bar.enabledButtons(), paused);
    QTest::mouseClick(&bar, Qt::LeftButton, {}, centreOf(btPause, bar)); // resumes
    QCOMPARE(bar.Mode(), media::Mode::Play);

    QTest::mouseClick(&bar, Qt::LeftButton, {}, centreOf(btStop, bar));
    QCOMPARE(bar.Mode(), media::Mode::Stop);
    QCOMPARE(bar.enabledButtons(), opened);
    // The stopped play's notice comes later through the event loop, so the count is polled until
    // it reaches 1 before notifyValue is read.
    QTRY_COMPARE_WITH_TIMEOUT(notices.count(), 1, kPatienceMs);
    QCOMPARE(bar.notifyValue(), media::NotifyResult::Aborted);

    // Played to its end: the notice finds the device stopped.
    QTest::mouseClick(&bar, Qt::LeftButton, {}, centreOf(btPlay, bar));
    // While the 1 s file plays, Play is not enabled. wait() returns on the next notice, the one
    // for this play's end.
    QVERIFY(!bar.enabledButtons().contains(btPlay));
    QVERIFY(notices.wait(kPatienceMs));
    QCOMPARE(bar.notifyValue(), media::NotifyResult::Successful);
    QCOMPARE(bar.enabledButtons(), opened);

    bar.Close();
    QVERIFY(bar.enabledButtons().isEmpty());
}

// A failed Open must also tear down the WAV device opened before it. Afterwards the device is
// closed, no buttons remain, Length throws and Mode reports NotReady.
void TestMediaPlayer::failedOpenLeavesNoButtons() {
    TMediaPlayer bar;
    bar.setFileName(m_wav);
    bar.Open();
    QVERIFY(!bar.enabledButtons().isEmpty());
    const QString text =
        testmedia::writeFile(m_dir.filePath(QStringLiteral("text.wav")), "not a sound\n");
    bar.setFileName(text);
    QVERIFY_THROWS_EXCEPTION(media::MediaError, bar.Open());
    QVERIFY(!bar.device()->isOpen());
    QVERIFY(bar.enabledButtons().isEmpty());
    QVERIFY_THROWS_EXCEPTION(media::MediaError, bar.Length());
    QCOMPARE(bar.Mode(), media::Mode::NotReady);
}

void TestMediaPlayer::notifyValueAfterEndOrStop_data() {
    QTest::addColumn<bool>("stop");
    QTest::addColumn<media::NotifyResult>("result");
    QTest::newRow("played to the end") << false << media::NotifyResult::Successful;
    QTest::newRow("stopped") << true << media::NotifyResult::Aborted;
}

// A play started by the operation rather than the button leaves Stop shown disabled, as in a
// play of a selection; the space key still presses it.
void TestMediaPlayer::notifyValueAfterEndOrStop() {
    // The handler stores notifyValue as it reads during OnNotify, so the value must be set before
    // the signal is emitted. Stop is reached with two Right keys from Play and pressed with Space
    // while shown disabled. Only the first notice's value is checked.
    QFETCH(bool, stop);
    QFETCH(media::NotifyResult, result);
    TMediaPlayer bar;
    bar.resize(289, 30);
    std::vector<media::NotifyResult> seen;
    connect(&bar, &TMediaPlayer::OnNotify, &bar, [&](QObject* sender) {
        QCOMPARE(sender, &bar);
        seen.push_back(bar.notifyValue());
    });
    bar.setFileName(m_wav);
    bar.Open();
    bar.Play();
    QCOMPARE(bar.Mode(), media::Mode::Play);
    // For the WAV device the opened set is Play, Next and Prev, and a play started with Play()
    // leaves it unchanged.
    QCOMPARE(bar.enabledButtons(), (MediaButtonSet{btPlay, btNext, btPrev}));
    QCOMPARE(bar.notifyValue(), media::NotifyResult::Successful); // nothing has ended yet
    if (stop) {
        QTest::keyClick(&bar, Qt::Key_Right);
        QTest::keyClick(&bar, Qt::Key_Right);
        QTest::keyClick(&bar, Qt::Key_Space);
        QCOMPARE(bar.Mode(), media::Mode::Stop);
    }
    QTRY_COMPARE_WITH_TIMEOUT(seen.size(), size_t(1), kPatienceMs);
    QCOMPARE(seen.front(), result);
    QCOMPARE(bar.notifyValue(), result);
    QCOMPARE(bar.Mode(), media::Mode::Stop);
}

void TestMediaPlayer::autoRewindReplaysFromTheStart_data() {
    QTest::addColumn<bool>("autoRewind");
    QTest::newRow("on") << true;
    QTest::newRow("off") << false;
}

// After a full play the position rests at the length. A second Play with autoRewind on restarts
// from the beginning and keeps playing; with it off, the play has nothing left and stops at once.
// Either way a Successful notice follows with the position back at the length.
void TestMediaPlayer::autoRewindReplaysFromTheStart() {
    QFETCH(bool, autoRewind);
    TMediaPlayer bar;
    QSignalSpy notices(&bar, &TMediaPlayer::OnNotify);
    bar.setAutoRewind(autoRewind);
    bar.setFileName(m_wav);
    bar.Open();
    bar.Play();
    QVERIFY(notices.wait(kPatienceMs));
    QCOMPARE(bar.Position(), bar.Length());

    bar.Play();
    if (autoRewind) {
        QCOMPARE(bar.Mode(), media::Mode::Play);
        // A position under half the length shows the play went back to the start rather than
        // staying at the end.
        QVERIFY2(bar.Position() < bar.Length() / 2, qPrintable(QString::number(bar.Position())));
    } else {
        // At its end a play has nothing to do: it ends at once.
        QCOMPARE(bar.Mode(), media::Mode::Stop);
    }
    QVERIFY(notices.wait(kPatienceMs));
    QCOMPARE(bar.notifyValue(), media::NotifyResult::Successful);
    QCOMPARE(bar.Position(), bar.Length());
}

// Builds a display filled with a known background and partly covered by a child panel, then shows
// the AVI in rect inside it. The video widget becomes a child of display placed at rect. It stays
// hidden until the play produces a frame, and its frames are scaled to rect's size.
void TestMediaPlayer::videoFramesShowInDisplayAtTheRectangle() {
    const QColor background(90, 60, 30);
    const QColor coverColour(255, 128, 0);
    QWidget display;
    display.resize(240, 180);
    QPalette palette = display.palette();
    palette.setColor(QPalette::Window, background);
    display.setPalette(palette);
    display.setAutoFillBackground(true);
    // A panel laid over part of the picture, as the idle display is.
    QWidget cover(&display);
    cover.setGeometry(100, 100, 40, 30);
    palette.setColor(QPalette::Window, coverColour);
    cover.setPalette(palette);
    cover.setAutoFillBackground(true);
    display.show();

    TMediaPlayer bar;
    bar.setFileName(m_avi);
    bar.Open();
    bar.setDisplay(&display);
    const QRect rect(20, 30, 160, 120);
    bar.setDisplayRect(rect);
    QVERIFY(bar.videoDisplay());
    QCOMPARE(bar.videoDisplay()->parentWidget(), &display);
    QCOMPARE(bar.videoDisplay()->geometry(), rect);
    QVERIFY(!bar.videoDisplay()->isVisible()); // nothing shows before the play

    bar.Play();
    QTRY_VERIFY_WITH_TIMEOUT(bar.videoDisplay()->isVisible(), kPatienceMs);
    QCOMPARE(bar.videoDisplay()->frame().size(), rect.size());
    bar.Pause();
    QCOMPARE(bar.Mode(), media::Mode::Pause);

    QImage shot = display.grab().toImage();
    // Colour bars: white at the picture's left, blue at its right.
    const QColor left = shot.pixelColor(rect.left() + 4, rect.top() + 4);
    QVERIFY2(nearColour(left, QColor(235, 235, 235)), qPrintable(left.name()));
    const QColor right = shot.pixelColor(rect.right() - 4, rect.top() + 4);
    QVERIFY2(nearColour(right, QColor(0, 0, 235)), qPrintable(right.name()));
    // Pixels one step outside rect still show the background, so the picture stays within rect.
    // (110, 110) lies inside both rect and the cover and still shows the cover's colour, so the
    // cover stays above the picture.
    for (const QPoint& outside : {rect.topLeft() - QPoint(1, 1), rect.bottomRight() + QPoint(1, 1),
                                  QPoint(rect.right() + 1, rect.top())})
        QCOMPARE(shot.pixelColor(outside), background);
    QCOMPARE(shot.pixelColor(110, 110), coverColour);

    // Step leaves the device stopped on the next frame, which stays shown.
    bar.Step();
    QVERIFY(bar.videoDisplay()->isVisible());

    // Stopped, the picture is cleared and Display shows through.
    QSignalSpy notices(&bar, &TMediaPlayer::OnNotify);
    // The spy exists only from here, so the first notice it counts belongs to the play this Stop
    // ends. Stop hides the video widget at once, and the grab then finds the background where the
    // picture was.
    bar.Stop();
    QVERIFY(!bar.videoDisplay()->isVisible());
    shot = display.grab().toImage();
    QCOMPARE(shot.pixelColor(rect.left() + 4, rect.top() + 4), background);
    QCOMPARE(shot.pixelColor(rect.right() - 4, rect.top() + 4), background);

    // So it is when the play ends, and the display goes with the device.
    QTRY_COMPARE_WITH_TIMEOUT(notices.count(), 1, kPatienceMs); // the stopped play's
    // A fresh play to the end of the 1 s file shows the picture again, and hides it by the time of
    // its notice, the spy's second. Close then destroys the video widget, leaving no VideoDisplay
    // child in display.
    bar.Play();
    QTRY_VERIFY_WITH_TIMEOUT(bar.videoDisplay()->isVisible(), kPatienceMs);
    QTRY_COMPARE_WITH_TIMEOUT(notices.count(), 2, kPatienceMs);
    QCOMPARE(bar.notifyValue(), media::NotifyResult::Successful);
    QVERIFY(!bar.videoDisplay()->isVisible());
    bar.Close();
    QVERIFY(!bar.videoDisplay());
    QVERIFY(!display.findChild<VideoDisplay*>());
}

// With autoOpen on, only show() opens the device; setting the file name leaves it closed.
// Auto-enabling then gives the same set an explicit Open of the WAV would.
void TestMediaPlayer::autoOpenOpensWhenFirstShown() {
    TMediaPlayer bar;
    bar.setAutoOpen(true);
    bar.setFileName(m_wav);
    QVERIFY(!bar.device()->isOpen());
    bar.show();
    QVERIFY(bar.device()->isOpen());
    QCOMPARE(bar.enabledButtons(), (MediaButtonSet{btPlay, btNext, btPrev}));
}

// The bar lives on the heap so it can be deleted mid-play while display, the context of the notice
// connection, lives on. Destruction must release every descriptor this process holds on the AVI
// and remove the video widget from display. processEvents drains anything queued, and still no
// OnNotify reaches the lambda.
void TestMediaPlayer::deviceClosesWithTheBar() {
    QWidget display;
    display.resize(100, 80);
    bool noticed = false;
    auto* bar = new TMediaPlayer;
    connect(bar, &TMediaPlayer::OnNotify, &display, [&] { noticed = true; });
    bar->setFileName(m_avi);
    bar->Open();
    bar->setDisplay(&display);
    bar->Play();
    QVERIFY(bar->device()->isOpen());
    QVERIFY(openDescriptors(m_avi) > 0);
    QVERIFY(display.findChild<VideoDisplay*>());

    delete bar;
    QCOMPARE(openDescriptors(m_avi), 0);
    QVERIFY(!display.findChild<VideoDisplay*>());
    QCoreApplication::processEvents();
    QVERIFY(!noticed); // the aborted play's notice goes nowhere
}

QTEST_MAIN(TestMediaPlayer)
#include "tst_mediaplayer.moc"
