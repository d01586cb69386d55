// Under a headless Wayland compositor (weston) on a socket of its own: the player starts on
// Qt's Wayland platform and plays a video given on its command line, as the compositor's own
// screenshot shows, and answers MPRIS (playerctl on a private session bus).
#include "testmedia.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using testsupport::kPatienceMs;
using testsupport::nearColour;

namespace {

const QString kSocket = QStringLiteral("telvo-test");

// The colour bars of the test videos, left to right, and how far decoding and scaling move
// their colours.
const QList<QColor> kBars = {QColor(191, 191, 191), QColor(191, 191, 0), QColor(0, 191, 191),
                             QColor(0, 191, 0),     QColor(191, 0, 191), QColor(191, 0, 0),
                             QColor(0, 0, 191)};
constexpr int kBarTolerance = 48;

int barAt(const QImage& image, int x, int y) {
    const QColor pixel(image.pixel(x, y));
    for (int i = 0; i < kBars.size(); ++i) {
        if (nearColour(pixel, kBars[i], kBarTolerance))
            return i;
    }
    return -1;
}

// True when some row of image crosses all the bars in their order, each at least 8 pixels
// wide with at most 8 blended pixels between them: the video shows, wherever the compositor
// put the window.
bool showsColourBars(const QImage& image) {
    for (int y = 0; y < image.height(); y += 2) {
        QList<int> crossed; // bars crossed in turn; -1 for a stretch of other colours
        int current = -2;
        int length = 0;
        const auto endRun = [&] {
            const bool counts = current >= 0 ? length >= 8 : length > 8;
            if (counts && (crossed.isEmpty() || crossed.last() != current))
                crossed << current;
        };
        for (int x = 0; x < image.width(); ++x) {
            const int bar = barAt(image, x, y);
            if (bar == current) {
                ++length;
                continue;
            }
            endRun();
            current = bar;
            length = 1;
        }
        endRun();
        for (int i = 0; i + kBars.size() <= crossed.size(); ++i) {
            int n = 0;
            while (n < kBars.size() && crossed[i + n] == n)
                ++n;
            if (n == kBars.size())
                return true;
        }
    }
    return false;
}

class WaylandTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QProcess m_weston;
    QProcess m_bus;
    QProcessEnvironment m_env;

    // playerctl's answer about the player, or nothing when it failed.
    std::optional<QString> playerctl(const QStringList& args) {
        QProcess client;
        client.setProcessEnvironment(m_env);
        client.start("playerctl", QStringList{"--player=telvo"} + args);
        if (!client.waitForFinished(kPatienceMs) || client.exitCode() != 0)
            return std::nullopt;
        return QString::fromUtf8(client.readAllStandardOutput()).trimmed();
    }

    // The whole output as the compositor shows it now.
    std::optional<QImage> screenshot() {
        QTemporaryDir folder;
        QProcess shooter;
        shooter.setProcessEnvironment(m_env);
        shooter.setWorkingDirectory(folder.path());
        shooter.start("weston-screenshooter", {});
        if (!shooter.waitForFinished(kPatienceMs) || shooter.exitCode() != 0)
            return std::nullopt;
        const QStringList shots = QDir(folder.path()).entryList({"*.png"});
        if (shots.size() != 1)
            return std::nullopt;
        return QImage(folder.filePath(shots.first())).convertToFormat(QImage::Format_RGB32);
    }

private slots:
    void initTestCase() {
        for (const char* needed : {"weston", "weston-screenshooter", "dbus-daemon", "playerctl"}) {
            if (QStandardPaths::findExecutable(needed).isEmpty())
                QSKIP(qPrintable(QString("%1 is not installed (scripts/deps.sh)").arg(needed)));
        }
        QVERIFY(m_dir.isValid());
        const QString runtime = m_dir.filePath("runtime");
        QVERIFY(QDir().mkpath(runtime));
        QVERIFY(
            QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.remove("DISPLAY");
        m_env.insert("XDG_RUNTIME_DIR", runtime);
        m_env.insert("XDG_CONFIG_HOME", m_dir.filePath("config"));
        m_env.insert("WAYLAND_DISPLAY", kSocket);
        m_env.insert("QT_QPA_PLATFORM", "wayland");
        m_bus.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        QVERIFY(m_bus.waitForReadyRead(kPatienceMs));
        const QString address = QString::fromUtf8(m_bus.readLine()).trimmed();
        QVERIFY(!address.isEmpty());
        m_env.insert("DBUS_SESSION_BUS_ADDRESS", address);

        // Pixman renders the output, so that screenshots show it; --debug allows them.
        const QString log = m_dir.filePath("weston.log");
        m_weston.setProcessEnvironment(m_env);
        m_weston.setProcessChannelMode(QProcess::MergedChannels);
        m_weston.start("weston", {"--backend=headless-backend.so", "--use-pixman", "--debug",
                                  "--socket=" + kSocket, "--idle-time=0", "--width=1280",
                                  "--height=1024", "--log=" + log});
        m_weston.waitForStarted();
        const bool up = QTest::qWaitFor(
            [&] {
                return m_weston.state() != QProcess::Running ||
                       QFile::exists(QDir(runtime).filePath(kSocket));
            },
            kPatienceMs);
        if (!up || m_weston.state() != QProcess::Running) {
            QFile text(log);
            const QByteArray logged = text.open(QIODevice::ReadOnly) ? text.readAll() : "";
            QSKIP(qPrintable("weston cannot start on this machine:\n" +
                             QString::fromLocal8Bit(m_weston.readAll() + logged).right(2000)));
        }
    }

    void playsAVideo() {
        const QString media = m_dir.filePath("media");
        QVERIFY(QDir().mkpath(media));
        QVERIFY(!testmedia::makeAvi(media + "/clip.avi", 8000).isEmpty());

        QProcess player;
        player.setProcessEnvironment(m_env);
        player.setProcessChannelMode(QProcess::MergedChannels);
        player.setWorkingDirectory(media);
        player.start(TELVO_BINARY, {"clip.avi"});
        QVERIFY(player.waitForStarted());
        std::optional<QImage> shot;
        const bool playing = QTest::qWaitFor(
            [&] {
                if (player.state() != QProcess::Running)
                    return true;
                shot = screenshot();
                return shot && showsColourBars(*shot);
            },
            kPatienceMs);
        if (shot && QDir().mkpath(TELVO_E2E_SHOTS))
            shot->save(QDir(TELVO_E2E_SHOTS).filePath("wayland-video.png"));
        QVERIFY2(player.state() == QProcess::Running,
                 qPrintable("the player ended: " + QString::fromLocal8Bit(player.readAll())));
        QVERIFY2(playing, qPrintable("no video seen on the compositor's output; player output:\n" +
                                     QString::fromLocal8Bit(player.readAll())));

        // The desktop's sound menu sees the play and can pause it.
        // The player joins the bus after its first paint, which the menu may ask before.
        QVERIFY(QTest::qWaitFor([&] { return playerctl({"status"}) == "Playing"; }, kPatienceMs));
        QCOMPARE(playerctl({"metadata", "xesam:title"}), std::optional<QString>("clip.avi"));
        QVERIFY(playerctl({"pause"}));
        QVERIFY(QTest::qWaitFor([&] { return playerctl({"status"}) == "Paused"; }, kPatienceMs));

        player.terminate();
        QVERIFY(player.waitForFinished(kPatienceMs));
    }

    void cleanupTestCase() {
        for (QProcess* process : {&m_weston, &m_bus}) {
            if (process->state() == QProcess::NotRunning)
                continue;
            process->terminate();
            if (!process->waitForFinished(kPatienceMs)) {
                process->kill();
                process->waitForFinished();
            }
        }
    }
};

} // namespace

QTEST_GUILESS_MAIN(WaylandTest)
#include "tst_wayland.moc"
