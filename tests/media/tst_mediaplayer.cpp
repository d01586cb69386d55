#include "mediaplayer.h"

#include <QSignalSpy>
#include <QTest>

#include <vector>

Q_DECLARE_METATYPE(TButtonSet)
Q_DECLARE_METATYPE(TMPCapabilities)
Q_DECLARE_METATYPE(TMPEvent)

namespace QTest {
template <> char* toString(const TButtonSet& set) {
    return qstrdup(qPrintable(QLatin1Char('{') + set.toString() + QLatin1Char('}')));
}
} // namespace QTest

namespace {

// Records each OnClick and, if asked, refuses the button's own action.
struct ClickLog {
    std::vector<TMPBtnType> buttons;
    std::vector<int> errorsSeen; // the bar's error code as each handler ran
    bool refuse = false;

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

QPoint centreOf(TMPBtnType button, const TMediaPlayer& bar) {
    return mpButtonRect(button, bar.size()).center();
}

// Whether any pixel of the rectangle is strongly coloured (not a grey).
bool hasColour(const QImage& image, const QRect& rect) {
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (qMax(qMax(c.red(), c.green()), c.blue()) -
                    qMin(qMin(c.red(), c.green()), c.blue()) >
                80)
                return true;
        }
    return false;
}

} // namespace

class TestMediaPlayer : public QObject {
    Q_OBJECT
private slots:
    void autoEnabling_data();
    void autoEnabling();
    void buttonsTileTheBar();
    void enabledButtonsInColourDisabledInGrey();
    void mouseReleaseOverTheButtonPressesIt();
    void spacePressesTheFocusedButtonEvenDisabled();
    void refusedClickSkipsTheOwnAction();
    void notifyValueIsSuccessfulBeforeAnyNotice();
};

void TestMediaPlayer::autoEnabling_data() {
    QTest::addColumn<TButtonSet>("before");
    QTest::addColumn<bool>("open");
    QTest::addColumn<TMPCapabilities>("caps");
    QTest::addColumn<TMPEvent>("event");
    QTest::addColumn<TButtonSet>("after");

    const TMPCapabilities video{true, false, false, true};
    const TMPCapabilities audio{true, false, false, false};
    const TMPCapabilities recorder{true, true, true, false};
    const TButtonSet videoOpened{btPlay, btNext, btPrev, btStep, btBack};
    const TButtonSet videoPlaying{btPause, btStop, btNext, btPrev, btStep, btBack};
    const TButtonSet videoPaused{btPlay, btPause, btStop, btNext, btPrev, btStep, btBack};

    QTest::newRow("no device") << videoPlaying << false << video << TMPEvent::opened()
                               << TButtonSet{};
    QTest::newRow("no device, notice")
        << videoOpened << false << video << TMPEvent::noticeStopped() << TButtonSet{};
    QTest::newRow("video opened") << TButtonSet{} << true << video << TMPEvent::opened()
                                  << videoOpened;
    QTest::newRow("audio opened") << videoPlaying << true << audio << TMPEvent::opened()
                                  << TButtonSet{btPlay, btNext, btPrev};
    QTest::newRow("recorder opened") << TButtonSet{} << true << recorder << TMPEvent::opened()
                                     << TButtonSet{btPlay, btNext, btPrev, btRecord, btEject};
    QTest::newRow("play") << videoOpened << true << video << TMPEvent::pressed(btPlay)
                          << videoPlaying;
    QTest::newRow("play, recorder")
        << TButtonSet{btPlay, btNext, btPrev, btRecord, btEject} << true << recorder
        << TMPEvent::pressed(btPlay) << TButtonSet{btPause, btStop, btNext, btPrev, btEject};
    QTest::newRow("record") << TButtonSet{btPlay, btRecord} << true << recorder
                            << TMPEvent::pressed(btRecord) << TButtonSet{btPause, btStop};
    QTest::newRow("pause while playing")
        << videoPlaying << true << video << TMPEvent::pressed(btPause) << videoPaused;
    QTest::newRow("pause, recorder")
        << TButtonSet{btPause, btStop} << true << recorder << TMPEvent::pressed(btPause)
        << TButtonSet{btPlay, btPause, btStop, btRecord};
    // Pause pressed with the space key while shown disabled leaves Pause and Stop as they are.
    QTest::newRow("pause while stopped")
        << videoOpened << true << video << TMPEvent::pressed(btPause) << videoOpened;
    QTest::newRow("stop") << videoPaused << true << video << TMPEvent::pressed(btStop)
                          << videoOpened;
    QTest::newRow("stop, recorder") << TButtonSet{btPause, btStop} << true << recorder
                                    << TMPEvent::pressed(btStop) << TButtonSet{btPlay, btRecord};
    QTest::newRow("next") << videoPlaying << true << video << TMPEvent::pressed(btNext)
                          << videoOpened;
    QTest::newRow("prev") << videoPlaying << true << video << TMPEvent::pressed(btPrev)
                          << videoOpened;
    QTest::newRow("step") << videoPlaying << true << video << TMPEvent::pressed(btStep)
                          << videoOpened;
    QTest::newRow("back") << videoPlaying << true << video << TMPEvent::pressed(btBack)
                          << videoOpened;
    QTest::newRow("eject") << TButtonSet{btPause, btStop, btEject} << true << recorder
                           << TMPEvent::pressed(btEject) << TButtonSet{btPlay, btRecord, btEject};
    QTest::newRow("notice, stopped")
        << videoPlaying << true << video << TMPEvent::noticeStopped() << videoOpened;
    // A device that cannot play gets no Play button back.
    QTest::newRow("stop, cannot play") << TButtonSet{btPause, btStop} << true << TMPCapabilities{}
                                       << TMPEvent::pressed(btStop) << TButtonSet{};
}

void TestMediaPlayer::autoEnabling() {
    QFETCH(TButtonSet, before);
    QFETCH(bool, open);
    QFETCH(TMPCapabilities, caps);
    QFETCH(TMPEvent, event);
    QFETCH(TButtonSet, after);
    QCOMPARE(autoEnabledButtons(before, open, caps, event), after);
}

void TestMediaPlayer::buttonsTileTheBar() {
    const QSize bar(289, 30);
    QCOMPARE(mpButtonRect(btPlay, bar).left(), 0);
    QCOMPARE(mpButtonRect(btEject, bar).right(), 288);
    for (int b = 0; b < MPButtonCount; ++b) {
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

void TestMediaPlayer::enabledButtonsInColourDisabledInGrey() {
    TMediaPlayer bar;
    bar.resize(289, 30);
    QVERIFY(bar.enabledButtons().isEmpty()); // no device open
    QImage image = bar.grab().toImage();
    for (int b = 0; b < MPButtonCount; ++b)
        QVERIFY2(!hasColour(image, mpButtonRect(b, bar.size())), qPrintable(QString::number(b)));

    bar.setEnabledButtons({btPlay, btStop, btEject});
    image = bar.grab().toImage();
    for (int b = 0; b < MPButtonCount; ++b) {
        const bool enabled = b == btPlay || b == btStop || b == btEject;
        QVERIFY2(hasColour(image, mpButtonRect(b, bar.size())) == enabled,
                 qPrintable(QString::number(b)));
    }
    // Play is green and Stop red.
    const QColor play = image.pixelColor(centreOf(btPlay, bar));
    QVERIFY2(play.green() > 2 * play.red(), qPrintable(play.name()));
    const QColor stop = image.pixelColor(centreOf(btStop, bar));
    QVERIFY2(stop.red() > 2 * stop.green(), qPrintable(stop.name()));
}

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
    QMouseEvent move(QEvent::MouseMove, centreOf(btNext, bar),
                     bar.mapToGlobal(centreOf(btNext, bar)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&bar, &move);
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, centreOf(btNext, bar));
    QTest::mouseClick(&bar, Qt::LeftButton, {}, centreOf(btPlay, bar));

    QCOMPARE(log.buttons, (std::vector<TMPBtnType>{btNext, btPlay}));
}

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

void TestMediaPlayer::notifyValueIsSuccessfulBeforeAnyNotice() {
    TMediaPlayer bar;
    QCOMPARE(bar.notifyValue(), media::NotifyResult::Successful);
    QVERIFY(bar.autoEnable());
    QVERIFY(!bar.autoOpen());
    QVERIFY(bar.autoRewind());
    QVERIFY(!bar.shareable());
}

QTEST_MAIN(TestMediaPlayer)
#include "tst_mediaplayer.moc"
