// The player window on a private session bus (its own dbus-daemon), driven by real MPRIS
// clients, gdbus and playerctl, as the desktop's media keys and sound menu drive it: the
// commands go through the window's buttons and handlers, and the window's changes reach the
// bus as PropertiesChanged.
#include "mainform.h"
#include "mprisservice.h"
#include "playerbus.h"
#include "playerlogic.h"
#include "testmedia.h"
#include "testsupport.h"
#include "windowdriver.h"

#include <QDBusConnection>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>
#include <optional>

using media::Mode;
using testsupport::kPatienceMs;

namespace {

// The service name and object path as QStrings, for the gdbus command lines below.
const QString kDest = QString::fromLatin1(mpris::kServiceName);
const QString kPath = QString::fromLatin1(mpris::kObjectPath);
// The MPRIS player interface: used as the argument of Properties calls and as the prefix of the
// player's methods.
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");

// A dbus-daemon of the test's own, ended with the test.
class PrivateBus {
public:
    // --print-address=1 makes the daemon write its address to standard output, whose first line is
    // read here. Returns false if the daemon does not start, prints no line within kPatienceMs, or
    // prints an empty one.
    bool start() {
        m_daemon.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        if (!m_daemon.waitForStarted() ||
            !QTest::qWaitFor([this] { return m_daemon.canReadLine(); }, kPatienceMs))
            return false;
        address = QString::fromLatin1(m_daemon.readLine()).trimmed();
        return !address.isEmpty();
    }
    // The named connection is dropped before the daemon ends; terminate asks it to stop, and kill
    // follows only if it has not stopped within kPatienceMs.
    ~PrivateBus() {
        QDBusConnection::disconnectFromBus(QStringLiteral("telvo-test"));
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(kPatienceMs))
            m_daemon.kill();
    }
    // Uses one fixed connection name, so connectToBus gives the existing connection when one of
    // that name is already open, and the destructor can drop it by the same name.
    QDBusConnection connection() const {
        return QDBusConnection::connectToBus(address, QStringLiteral("telvo-test"));
    }
    // Client processes get this environment so that their --session calls reach the private daemon
    // and not the desktop's own bus.
    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DBUS_SESSION_BUS_ADDRESS", address);
        return env;
    }

    // Empty until start succeeds.
    QString address;

private:
    QProcess m_daemon;
};

} // namespace

// Each test starts its own daemon, window, bus service and monitor in init; cleanup stops the
// monitor first and the daemon last, after the window that uses it is gone.
class TestPlayerBus : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void rootInterfaceNamesThePlayer();
    void commandsGoThroughTheWindowAndChangesReachTheBus();
    void playsStartedWithoutAPressReachTheBusAtOnce_data();
    void playsStartedWithoutAPressReachTheBusAtOnce();
    void seekingMovesThePlayWhereTheGaugeWould();
    void volumeTurnsTheKnob_data();
    void volumeTurnsTheKnob();
    void quitClosesTheWindow();
    void withoutABusThePlayerPlaysAsBefore();

private:
    // A client run to its end while this process serves the bus: its output, or nothing when
    // it failed.
    std::optional<QString> client(const QString& program, const QStringList& args);
    // A gdbus call on the player's object; args follow the method name unchanged, and the result
    // is gdbus's printed reply or nothing on failure.
    std::optional<QString> call(const QString& method, const QStringList& args = {});
    // Gives gdbus's printed form, such as "(<true>,)", or "(failed)", so a failed call shows up as
    // a readable mismatch.
    QString property(const QString& name);
    QString playerctl(const QStringList& args);
    // Opens the three files of the folder, all selected, the first one focused and open.
    void openSelection();

    QTemporaryDir m_dir;
    std::unique_ptr<PrivateBus> m_bus;
    std::unique_ptr<TForm1> m_form;
    PlayerBus* m_playerBus = nullptr;
    // A gdbus monitor of the player's name; each read of its output consumes it, so the tests see
    // only what came after their last read.
    std::unique_ptr<QProcess> m_monitor;
};

// Three 4000 ms files; a.avi sorts first in the list, which openSelection relies on.
void TestPlayerBus::initTestCase() {
    QVERIFY(m_dir.isValid());
    media::setSilentOutput(true);
    QVERIFY(!testmedia::makeAvi(m_dir.filePath("a.avi"), 4000, 160, 120).isEmpty());
    QVERIFY(!testmedia::makeWav(m_dir.filePath("b.wav"), 4000).isEmpty());
    QVERIFY(!testmedia::makeWav(m_dir.filePath("c.wav"), 4000).isEmpty());
}

// The bus must be up before the PlayerBus is built on its connection, and registration is checked
// before any client calls it.
void TestPlayerBus::init() {
    Main::AutoPlaying = Main::PlayingVideo = Main::PlayingMidi = false;
    m_bus = std::make_unique<PrivateBus>();
    QVERIFY2(m_bus->start(), "no private dbus-daemon");
    m_form = std::make_unique<TForm1>();
    m_playerBus = new PlayerBus(m_form.get(), m_bus->connection());
    QVERIFY(m_playerBus->isRegistered());
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));

    // Every signal the player sends, as gdbus prints them.
    m_monitor = std::make_unique<QProcess>();
    m_monitor->setProcessEnvironment(m_bus->environment());
    m_monitor->start("gdbus", {"monitor", "--session", "--dest", kDest});
    // Waits until the monitor reports that the name has an owner, so no signal sent after init can
    // be missed; the startup text read here is discarded.
    QVERIFY(QTest::qWaitFor(
        [this] { return m_monitor->readAllStandardOutput().contains("is owned by"); },
        kPatienceMs));
}

// The monitor is killed before the daemon it listens to goes away, and the window before the bus
// it is registered on.
void TestPlayerBus::cleanup() {
    m_monitor->kill();
    m_monitor->waitForFinished();
    m_monitor.reset();
    m_form.reset();
    m_bus.reset();
}

// The wait uses qWaitFor, which keeps handling events, and not a blocking waitForFinished: the
// window answers the client's calls from this same thread, so a blocking wait would leave them
// unanswered. A client still running after kPatienceMs is killed.
std::optional<QString> TestPlayerBus::client(const QString& program, const QStringList& args) {
    QProcess process;
    process.setProcessEnvironment(m_bus->environment());
    process.start(program, args);
    if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, kPatienceMs)) {
        process.kill();
        process.waitForFinished();
        return std::nullopt;
    }
    const QString out = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    // A crash or a nonzero exit counts as failure, and its error output is logged.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning() << program << args << process.readAllStandardError();
        return std::nullopt;
    }
    return out;
}

std::optional<QString> TestPlayerBus::call(const QString& method, const QStringList& args) {
    return client("gdbus", QStringList{"call", "--session", "--dest", kDest, "--object-path", kPath,
                                       "--method", method} +
                               args);
}

QString TestPlayerBus::property(const QString& name) {
    return call("org.freedesktop.DBus.Properties.Get", {kPlayer, name}).value_or("(failed)");
}

QString TestPlayerBus::playerctl(const QStringList& args) {
    return client("playerctl", QStringList{"--player=telvo"} + args).value_or("(failed)");
}

// c.wav is clicked first and a.avi shift-clicked, so the range covers all three rows and the focus
// ends on a.avi, the first row.
void TestPlayerBus::openSelection() {
    m_form->DirBox->setDirectory(m_dir.path());
    QVERIFY(testdriver::clickFile(m_form->FileBox, "c.wav"));
    QVERIFY(testdriver::clickFile(m_form->FileBox, "a.avi", Qt::ShiftModifier));
    QCOMPARE(m_form->FileBox->SelCount(), 3);
    QCOMPARE(m_form->Player->fileName(), m_dir.filePath("a.avi"));
}

// Checks pieces of gdbus's printed GetAll reply, then the empty state with nothing open, then that
// Raise activates the window.
void TestPlayerBus::rootInterfaceNamesThePlayer() {
    const auto all = call("org.freedesktop.DBus.Properties.GetAll", {"org.mpris.MediaPlayer2"});
    QVERIFY(all);
    for (const char* part :
         {"'Identity': <\"Dunmere's Telvo Player\">", "'DesktopEntry': <'com.dunmere.TelvoPlayer'>",
          "'CanRaise': <true>", "'CanQuit': <true>", "'audio/midi'", "'video/x-msvideo'"})
        QVERIFY2(all->contains(QLatin1String(part)), qPrintable(*all));
    // Nothing open: nothing to play, and the metadata names no track.
    QCOMPARE(playerctl({"status"}), QString("Stopped"));
    QCOMPARE(property("CanPlay"), QString("(<false>,)"));
    QVERIFY(property("Metadata").contains(mpris::kNoTrack));
    QVERIFY(call("org.mpris.MediaPlayer2.Raise"));
    QTRY_VERIFY_WITH_TIMEOUT(m_form->isActiveWindow(), kPatienceMs);
}

// a.avi is the first of the selection, so Next is possible and Previous is not; mpris:length is in
// microseconds, so the 4000 ms file gives 4000000.
void TestPlayerBus::commandsGoThroughTheWindowAndChangesReachTheBus() {
    openSelection();
    TMediaPlayer* bar = m_form->Player;
    const QString a = m_dir.filePath("a.avi");
    const QString b = m_dir.filePath("b.wav");
    QTRY_COMPARE_WITH_TIMEOUT(property("CanPlay"), QString("(<true>,)"), kPatienceMs);
    QCOMPARE(property("CanGoNext"), QString("(<true>,)"));
    QCOMPARE(property("CanGoPrevious"), QString("(<false>,)"));
    QCOMPARE(playerctl({"metadata", "xesam:url"}), QUrl::fromLocalFile(a).toString());
    QCOMPARE(playerctl({"metadata", "xesam:title"}), QString("a.avi"));
    QCOMPARE(playerctl({"metadata", "mpris:length"}), QString("4000000"));

    QVERIFY(call(kPlayer + ".Play"));
    QTRY_COMPARE_WITH_TIMEOUT(bar->Mode(), Mode::Play, kPatienceMs);
    // The window shows it as after a press of Play.
    QCOMPARE(m_form->NamePanel->Caption(), Main::playingText(a));
    QVERIFY(m_form->Timer->isActive());
    QVERIFY(bar->enabledButtons().contains(btPause));
    QCOMPARE(playerctl({"status"}), QString("Playing"));

    // On success playerctl prints nothing, so an empty string means the command went through.
    QCOMPARE(playerctl({"pause"}), QString());
    QTRY_COMPARE_WITH_TIMEOUT(bar->Mode(), Mode::Pause, kPatienceMs);
    QCOMPARE(playerctl({"status"}), QString("Paused"));
    QCOMPARE(playerctl({"play-pause"}), QString());
    QTRY_COMPARE_WITH_TIMEOUT(bar->Mode(), Mode::Play, kPatienceMs);

    // Next: the second selected file, opened and played as a click and Play would, the
    // selection kept.
    QVERIFY(call(kPlayer + ".Next"));
    QTRY_COMPARE_WITH_TIMEOUT(bar->fileName(), b, kPatienceMs);
    QTRY_COMPARE_WITH_TIMEOUT(bar->Mode(), Mode::Play, kPatienceMs);
    QCOMPARE(m_form->FileBox->ItemIndex(), 1);
    QCOMPARE(m_form->FileBox->SelCount(), 3);
    QCOMPARE(m_form->NamePanel->Caption(), Main::playingText(b));
    QCOMPARE(playerctl({"metadata", "xesam:title"}), QString("b.wav"));
    QCOMPARE(property("CanGoPrevious"), QString("(<true>,)"));
    QVERIFY(call(kPlayer + ".Previous"));
    QTRY_COMPARE_WITH_TIMEOUT(bar->fileName(), a, kPatienceMs);

    QCOMPARE(playerctl({"stop"}), QString());
    QTRY_COMPARE_WITH_TIMEOUT(bar->Mode(), Mode::Stop, kPatienceMs);
    // After Stop the label shows 0:00 to go.
    QCOMPARE(m_form->TimeLabel->text(), QString("0:00 to go"));
    QCOMPARE(playerctl({"status"}), QString("Stopped"));

    // Each change reached the bus as it happened.
    QString seen;
    // Each poll appends the monitor's new output to seen and then tests it, so the accumulated
    // signals must include a Stopped status and a Playing status before a Paused one.
    QTRY_VERIFY_WITH_TIMEOUT((seen += QString::fromUtf8(m_monitor->readAllStandardOutput()),
                              seen.count("'PlaybackStatus': <'Stopped'>") >= 1 &&
                                  seen.indexOf("'PlaybackStatus': <'Playing'>") <
                                      seen.indexOf("'PlaybackStatus': <'Paused'>")),
                             kPatienceMs);
    QVERIFY2(seen.contains("org.freedesktop.DBus.Properties.PropertiesChanged"), qPrintable(seen));
    QVERIFY2(seen.contains("'xesam:title': <'b.wav'>"), qPrintable(seen));
}

// Four ways to start a play without the Play button: one path given, two paths given (play in
// turn), a double-click and Enter.
void TestPlayerBus::playsStartedWithoutAPressReachTheBusAtOnce_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("given from outside") << "given";
    QTest::newRow("two given: in turn") << "sequence";
    QTest::newRow("double-click") << "double-click";
    QTest::newRow("Enter") << "Enter";
}

// The bus is told before the window's next timer tick, with no event handled in between.
void TestPlayerBus::playsStartedWithoutAPressReachTheBusAtOnce() {
    // Every check below runs at once, with no wait, so the service state must already be updated
    // by the time the starting call returns.
    QFETCH(QString, how);
    const QString b = m_dir.filePath("b.wav");
    TFileListBox* list = m_form->FileBox;
    if (how == "given") {
        m_form->openPaths({b});
    } else if (how == "sequence") {
        m_form->openPaths({b, m_dir.filePath("c.wav")});
    } else {
        m_form->DirBox->setDirectory(m_dir.path());
        QVERIFY(testdriver::clickFile(list, "b.wav"));
        const QRect row = list->visualItemRect(list->currentItem());
        if (how == "double-click")
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row.center());
        else {
            m_form->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
            list->setFocus();
            QTest::keyClick(list, Qt::Key_Return);
        }
    }
    QCOMPARE(m_form->Player->Mode(), Mode::Play);
    const mpris::PlayerState& state = m_playerBus->service()->state();
    QCOMPARE(state.status, mpris::Status::Playing);
    QCOMPARE(state.path, b);
    QCOMPARE(playerctl({"status"}), QString("Playing"));
}

// Seeking is off until something has played; the file is then paused, so every later position can
// be checked without the play moving it.
void TestPlayerBus::seekingMovesThePlayWhereTheGaugeWould() {
    openSelection();
    TMediaPlayer* bar = m_form->Player;
    // Nothing plays: seeking is off, and a seek does nothing.
    QTRY_COMPARE_WITH_TIMEOUT(property("CanSeek"), QString("(<false>,)"), kPatienceMs);
    QVERIFY(call(kPlayer + ".Play"));
    QTRY_COMPARE_WITH_TIMEOUT(bar->Mode(), Mode::Play, kPatienceMs);
    QVERIFY(call(kPlayer + ".Pause"));
    QTRY_COMPARE_WITH_TIMEOUT(bar->Mode(), Mode::Pause, kPatienceMs);
    QCOMPARE(property("CanSeek"), QString("(<true>,)"));

    // SetPosition for the open track: the paused play moves there and stays paused, the
    // gauge and the label follow at once, and the bus hears Seeked.
    const QString track = m_playerBus->service()->trackId();
    // MPRIS positions are in microseconds: 3000000 moves the 4000 ms file to 3000 ms, leaving 1000
    // ms, shown as "0:01 to go" and "0:03 of 0:04".
    QVERIFY(call(kPlayer + ".SetPosition", {track, "3000000"}));
    QTRY_VERIFY_WITH_TIMEOUT(qAbs(bar->Position() - 3000) < 100, kPatienceMs);
    QCOMPARE(bar->Mode(), Mode::Pause);
    QVERIFY(qAbs(m_form->Gauge->Progress() - 3000) < 100);
    QCOMPARE(m_form->TimeLabel->text(), QString("0:01 to go"));
    QCOMPARE(m_form->TimeLabel->toolTip(), QString("0:03 of 0:04"));
    QVERIFY(QTest::qWaitFor(
        [this] { return m_monitor->readAllStandardOutput().contains("Seeked"); }, kPatienceMs));
    // playerctl prints the position in seconds, so 3000 ms starts with "3.0".
    QCOMPARE(playerctl({"position"}).left(3), QString("3.0"));

    // Another track's id, or a place beyond the end, is ignored.
    QVERIFY(call(kPlayer + ".SetPosition", {QString(mpris::kNoTrack), "1000000"}));
    QVERIFY(call(kPlayer + ".SetPosition", {track, "9000000"}));
    // A relative seek back.
    QVERIFY(call(kPlayer + ".Seek", {"--", "-2000000"}));
    QTRY_VERIFY_WITH_TIMEOUT(qAbs(bar->Position() - 1000) < 100, kPatienceMs);
    QCOMPARE(bar->Mode(), Mode::Pause);
}

// MPRIS volume 0.0 to 1.0 maps onto knob steps 1 to 10: 0.3 gives 3, 1.5 stops at 10, 0.0 goes no
// lower than 1, and 0.46 gives 4.6, rounded to 5.
void TestPlayerBus::volumeTurnsTheKnob_data() {
    QTest::addColumn<QString>("volume");
    QTest::addColumn<int>("step");
    QTest::newRow("0.3") << "0.3" << 3;
    QTest::newRow("full") << "1.0" << 10;
    QTest::newRow("silence is the lowest step") << "0.0" << 1;
    QTest::newRow("above full") << "1.5" << 10;
    QTest::newRow("nearest step") << "0.46" << 5;
}

void TestPlayerBus::volumeTurnsTheKnob() {
    QFETCH(QString, volume);
    QFETCH(int, step);
    // gdbus parses the value in angle brackets as a variant, "<0.3>" for 0.3.
    QVERIFY(call("org.freedesktop.DBus.Properties.Set", {kPlayer, "Volume", "<" + volume + ">"}));
    QTRY_COMPARE_WITH_TIMEOUT(int(m_form->VolKnob->Position()), step, kPatienceMs);
    QCOMPARE(m_form->VolSetting->text(), QString("Vol = %1").arg(step));
    // Read back through playerctl, the volume is the step over ten, not the value that was set.
    QCOMPARE(playerctl({"volume"}).toDouble(), step / 10.0);
}

void TestPlayerBus::quitClosesTheWindow() {
    QVERIFY(call("org.mpris.MediaPlayer2.Quit"));
    QTRY_VERIFY_WITH_TIMEOUT(!m_form->isVisible(), kPatienceMs);
}

// The connection name was never connected, so registration fails; the window must still open a
// file and play it from its own Play button.
void TestPlayerBus::withoutABusThePlayerPlaysAsBefore() {
    TForm1 form;
    PlayerBus bus(&form, QDBusConnection(QStringLiteral("no-such-bus")));
    QVERIFY(!bus.isRegistered());
    form.show();
    form.DirBox->setDirectory(m_dir.path());
    QVERIFY(testdriver::clickFile(form.FileBox, "b.wav"));
    testdriver::pressButton(form.Player, btPlay);
    QTRY_COMPARE_WITH_TIMEOUT(form.Player->Mode(), Mode::Play, kPatienceMs);
}

QTEST_MAIN(TestPlayerBus)
#include "tst_playerbus.moc"
