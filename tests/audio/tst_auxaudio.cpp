/*
 * Checks the aux volume functions and the shared AuxAudio notifier. The volume of devices 0 and 1
 * reads full before any change. auxSetVolume returns a status, changes only those two devices and
 * emits volumeChanged once for each real change. stageSettings turns one packed volume into a gain
 * and a panorama. Qt runs the slots in the order they are declared, so fullAtStart sees the
 * volumes before setVolume touches them.
 */
#include "auxaudio.h"

#include <QSignalSpy>
#include <QTest>

class TestAuxAudio : public QObject {
    Q_OBJECT
private slots:
    void fullAtStart() {
        // 0xFFFFFFFF is 0xFFFF in both 16-bit halves, which is full on both sides.
        QCOMPARE(aux::auxGetVolume(0), 0xFFFFFFFFu);
        QCOMPARE(aux::auxGetVolume(1), 0xFFFFFFFFu);
    }

    void setVolume_data() {
        QTest::addColumn<unsigned>("device");
        QTest::addColumn<unsigned>("status");
        QTest::addColumn<int>("notices");
        QTest::newRow("wave") << 0u << aux::MMSYSERR_NOERROR << 1;
        QTest::newRow("midi") << 1u << aux::MMSYSERR_NOERROR << 1;
        // Ids 2 and 0xFFFF both show that any id past 1 is rejected without a signal.
        QTest::newRow("unknown") << 2u << aux::MMSYSERR_BADDEVICEID << 0;
        QTest::newRow("far off") << 0xFFFFu << aux::MMSYSERR_BADDEVICEID << 0;
    }
    void setVolume() {
        QFETCH(unsigned, device);
        QFETCH(unsigned, status);
        QFETCH(int, notices);
        // The spy is attached to the singleton before the call, so it catches the one emission the
        // call makes.
        QSignalSpy spy(aux::AuxAudio::instance(), &aux::AuxAudio::volumeChanged);
        const std::uint32_t before0 = aux::auxGetVolume(0), before1 = aux::auxGetVolume(1);
        QCOMPARE(aux::auxSetVolume(device, 0x19991999u), status);
        QCOMPARE(spy.count(), notices);
        if (status == aux::MMSYSERR_NOERROR) {
            QCOMPARE(aux::auxGetVolume(device), 0x19991999u);
            // The signal's first argument is the device whose volume changed.
            QCOMPARE(spy.at(0).at(0).toUInt(), device);
            // The same value again is no change.
            aux::auxSetVolume(device, 0x19991999u);
            QCOMPARE(spy.count(), 1);
            // Putting the volume back to full means the next row's set is a real change again and
            // emits once.
            aux::auxSetVolume(device, 0xFFFFFFFFu);
        } else {
            // A rejected id must leave both real devices as they were.
            QCOMPARE(aux::auxGetVolume(0), before0);
            QCOMPARE(aux::auxGetVolume(1), before1);
        }
    }

    void stageSettings_data() {
        QTest::addColumn<quint32>("volume");
        QTest::addColumn<double>("gain");
        QTest::addColumn<double>("panorama");
        QTest::newRow("full") << 0xFFFFFFFFu << 1.0 << 0.0;
        QTest::newRow("silence") << 0u << 0.0 << 0.0;
        // Each half is cubed: 0x7FFF / 0xFFFF is about 0.5, and 0.5^3 = 0.125.
        QTest::newRow("half, cubic") << 0x7FFF7FFFu << 0.125 << 0.0;
        // 6553 = 10 % of the range on the cubic scale: 0.1^3.
        QTest::newRow("knob position 1") << 0x19991999u << 0.001 << 0.0;
        // The low 16 bits are the left side and the high 16 bits the right: 0x0000FFFF is left
        // only, giving -1.
        QTest::newRow("left only") << 0x0000FFFFu << 1.0 << -1.0;
        QTest::newRow("right only") << 0xFFFF0000u << 1.0 << 1.0;
        // The rows fit a gain that follows the louder side and a panorama of right cube minus left
        // cube. Here right 0.125 and left 1 give 0.125 - 1 = -0.875.
        QTest::newRow("right at half") << 0x7FFFFFFFu << 1.0 << -0.875;
    }
    void stageSettings() {
        QFETCH(quint32, volume);
        QFETCH(double, gain);
        QFETCH(double, panorama);
        const aux::StageSettings s = aux::stageSettings(volume);
        // The 0.0005 tolerance absorbs 0x7FFF / 0xFFFF not being exactly 0.5, and 6553 / 65535 not
        // being exactly 0.1.
        QVERIFY2(qAbs(s.gain - gain) < 0.0005, qPrintable(QString::number(s.gain)));
        QVERIFY2(qAbs(s.panorama - panorama) < 0.0005, qPrintable(QString::number(s.panorama)));
    }
};

QTEST_GUILESS_MAIN(TestAuxAudio)
#include "tst_auxaudio.moc"
