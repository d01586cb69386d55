// The video in the real player window: seeking with the gauge (a click moves a play to the
// place under the pointer, a paused play shows the frame there, the time label's tool tip
// gives the elapsed and the total time) and full screen (a double-click or F11 shows the
// video on the whole screen with its aspect kept; a double-click, F11 or Escape returns).
#include "fullscreenvideo.h"
#include "mainform.h"
#include "testmedia.h"
#include "testsupport.h"
#include "windowdriver.h"

#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

using media::Mode;
using testsupport::kPatienceMs;

class TestVideoView : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        media::setSilentOutput(true);
        QVERIFY(!testmedia::makeAvi(m_dir.filePath("clip.avi"), 4000, 160, 120).isEmpty());
        // Wide: on a 4:3 screen the picture has black bands above and below.
        QVERIFY(!testmedia::makeAvi(m_dir.filePath("wide.avi"), 2500, 320, 120).isEmpty());
    }

    void fullScreenKeepsTheAspectAndReturns() {
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.DirBox->setDirectory(m_dir.path());
        QVERIFY(testdriver::clickFile(form.FileBox, "wide.avi"));
        TMediaPlayer* bar = form.Player;
        const QPoint centre = form.ViewPanel->rect().center();

        // No play, no full screen.
        QTest::mouseDClick(form.ViewPanel, Qt::LeftButton, Qt::NoModifier, centre);
        QVERIFY(!form.fullScreenVideo());

        testdriver::pressButton(bar, btPlay);
        QTRY_VERIFY_WITH_TIMEOUT(bar->videoDisplay() && bar->videoDisplay()->isVisible(),
                                 kPatienceMs);
        const QRect windowBefore = form.geometry();
        QTest::mouseDClick(form.ViewPanel, Qt::LeftButton, Qt::NoModifier, centre);
        QVERIFY(form.fullScreenVideo());
        FullScreenVideo* full = form.fullScreenVideo();
        QVERIFY(QTest::qWaitForWindowExposed(full));
        QVERIFY(full->isFullScreen());
        QCOMPARE(full->geometry(), form.screen()->geometry());
        // The picture fills the screen's width; its height keeps the video's 8:3.
        QTRY_VERIFY_WITH_TIMEOUT(bar->videoDisplay() && bar->videoDisplay()->parent() == full &&
                                     bar->videoDisplay()->frame().size() == full->size(),
                                 kPatienceMs);
        const QImage frame = bar->videoDisplay()->frame();
        const int pictureHeight = frame.width() * 3 / 8;
        const int band = (frame.height() - pictureHeight) / 2;
        QVERIFY(testsupport::nearColour(frame.pixel(frame.width() / 2, band / 2), Qt::black));
        QVERIFY(!testsupport::nearColour(frame.pixel(frame.width() / 14, band + 10), Qt::black));
        QVERIFY(testsupport::nearColour(frame.pixel(frame.width() / 2, frame.height() - band / 2),
                                        Qt::black));
        // The window keeps its place and size.
        QCOMPARE(form.geometry(), windowBefore);

        // Back with a double-click, then F11 on the window and Escape on the full screen.
        QTest::mouseDClick(full, Qt::LeftButton, Qt::NoModifier, full->rect().center());
        QTRY_VERIFY_WITH_TIMEOUT(!form.fullScreenVideo(), kPatienceMs);
        QCOMPARE(bar->videoDisplay()->parent(), form.ViewPanel);
        QCOMPARE(bar->videoDisplay()->geometry(), QRect(2, 2, 286, 230));
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QTest::keyClick(&form, Qt::Key_F11);
        QTRY_VERIFY_WITH_TIMEOUT(form.fullScreenVideo(), kPatienceMs);
        QTest::keyClick(form.fullScreenVideo(), Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!form.fullScreenVideo(), kPatienceMs);

        // A play that ends takes its full screen with it.
        QTest::keyClick(&form, Qt::Key_F11);
        QTRY_VERIFY_WITH_TIMEOUT(form.fullScreenVideo(), kPatienceMs);
        QTRY_VERIFY_WITH_TIMEOUT(!form.Timer->isActive(), kPatienceMs);
        QVERIFY(!form.fullScreenVideo());
    }

    void clickOnTheGaugeMovesThePlay() {
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.DirBox->setDirectory(m_dir.path());
        QVERIFY(testdriver::clickFile(form.FileBox, "clip.avi"));
        TMediaPlayer* bar = form.Player;
        TGauge* gauge = form.Gauge;
        const auto pointFor = [gauge](double fraction) {
            return QPoint(1 + int(fraction * (gauge->width() - 2)), gauge->height() / 2);
        };

        // Nothing plays yet: a click changes nothing.
        QTest::mouseClick(gauge, Qt::LeftButton, Qt::NoModifier, pointFor(0.5));
        QCOMPARE(bar->Position(), 0);
        QCOMPARE(bar->Mode(), Mode::Stop);

        testdriver::pressButton(bar, btPlay);
        QTRY_COMPARE_WITH_TIMEOUT(bar->Mode(), Mode::Play, kPatienceMs);
        QTest::mouseClick(gauge, Qt::LeftButton, Qt::NoModifier, pointFor(0.75));
        QVERIFY2(bar->Position() >= 2950, qPrintable(QString::number(bar->Position())));
        QCOMPARE(bar->Mode(), Mode::Play);
        QVERIFY(gauge->Progress() >= 2950);
        QTRY_VERIFY_WITH_TIMEOUT(bar->Position() > 3100, kPatienceMs);

        // Paused: the play stays paused at the new place, its frame shown, and the display
        // says where it is at once.
        testdriver::pressButton(bar, btPause);
        QTRY_COMPARE_WITH_TIMEOUT(bar->Mode(), Mode::Pause, kPatienceMs);
        QTest::mouseClick(gauge, Qt::LeftButton, Qt::NoModifier, pointFor(0.3));
        QVERIFY(qAbs(bar->Position() - 1200) < 60);
        QCOMPARE(bar->Mode(), Mode::Pause);
        QCOMPARE(form.TimeLabel->text(), QString("0:02 to go"));
        QCOMPARE(form.TimeLabel->toolTip(), QString("0:01 of 0:04"));
        QTRY_VERIFY_WITH_TIMEOUT(bar->videoDisplay() && bar->videoDisplay()->isVisible() &&
                                     !bar->videoDisplay()->frame().isNull(),
                                 kPatienceMs);

        // The play goes on from there, to its end, which still ends the display as before.
        testdriver::pressButton(bar, btPause);
        QTRY_COMPARE_WITH_TIMEOUT(bar->Mode(), Mode::Stop, kPatienceMs);
        QTRY_VERIFY_WITH_TIMEOUT(!form.Timer->isActive(), kPatienceMs);
        QCOMPARE(form.TimeLabel->toolTip(), QString());
        QCOMPARE(bar->notifyValue(), media::NotifyResult::Successful);
    }

private:
    QTemporaryDir m_dir;
};

QTEST_MAIN(TestVideoView)
#include "tst_videoview.moc"
