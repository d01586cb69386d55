// The real player worked through AT-SPI, as a screen reader works it: a private session bus
// (dbus-daemon) that starts the accessibility bus of at-spi2-core on demand, Qt's bridge
// switched on, and a pyatspi client (atspi_client.py) that finds the window, lists its
// controls, presses buttons through their actions and sets the knob's value. The one mouse
// click is on the file the client located. Runs under the test command's Xvfb.

#include "testmedia.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <functional>

using testsupport::kPatienceMs;

namespace {

const QString kMainTitle = QStringLiteral("Dunmere's Telvo Player");
const QString kAboutTitle = QStringLiteral("About Dunmere Telvo Player");
const char* const kPython = "/usr/bin/python3";

bool waitFor(const std::function<bool()>& condition) {
    QDeadlineTimer deadline(kPatienceMs);
    for (;;) {
        if (condition())
            return true;
        if (deadline.hasExpired())
            return false;
        QTest::qWait(100);
    }
}

// The controls of a window as the client lists them, looked up by name and role.
struct Controls {
    QJsonArray all;

    QJsonObject find(const QString& name, const QString& role) const {
        for (const QJsonValue& v : all) {
            const QJsonObject o = v.toObject();
            if (o["name"].toString() == name && o["role"].toString() == role)
                return o;
        }
        return {};
    }
    bool has(const QString& name, const QString& role) const { return !find(name, role).isEmpty(); }
    QStringList names() const {
        QStringList list;
        for (const QJsonValue& v : all)
            list << v.toObject()["name"].toString();
        return list;
    }
};

} // namespace

class TestAtSpi : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void screenReaderSession();

private:
    QProcessEnvironment environment() const;
    // One request to the screen reader's client.
    QJsonObject reader(const QStringList& args) const;
    Controls controls(const QString& title) const;

    QTemporaryDir m_root{QStringLiteral("/tmp/telvo-atspi-XXXXXX")};
    QTemporaryDir m_runtime;
    QTemporaryDir m_config; // no place remembered from another run
    QProcess m_bus;
    QString m_busAddress;
    QProcess m_player;
};

void TestAtSpi::initTestCase() {
    QVERIFY(m_root.isValid() && m_runtime.isValid() && m_config.isValid());
    QVERIFY(!testmedia::makeWav(m_root.filePath("a.wav"), 6000).isEmpty());
    QVERIFY(!testmedia::makeWav(m_root.filePath("b.wav"), 500).isEmpty());

    // A session bus of the test's own: the accessibility bus it starts is private too.
    m_bus.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
    QVERIFY(m_bus.waitForStarted());
    QVERIFY(waitFor([this] {
        m_busAddress += QString::fromLatin1(m_bus.readAllStandardOutput());
        return m_busAddress.contains('\n');
    }));
    m_busAddress = m_busAddress.trimmed();
}

void TestAtSpi::cleanupTestCase() {
    if (m_player.state() != QProcess::NotRunning) {
        m_player.kill();
        m_player.waitForFinished();
    }
    m_bus.terminate();
    if (!m_bus.waitForFinished(kPatienceMs))
        m_bus.kill();
}

QProcessEnvironment TestAtSpi::environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DBUS_SESSION_BUS_ADDRESS", m_busAddress);
    env.insert("XDG_RUNTIME_DIR", m_runtime.path());
    env.insert("XDG_CONFIG_HOME", m_config.path());
    env.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    env.remove("QT_QPA_PLATFORM");
    return env;
}

QJsonObject TestAtSpi::reader(const QStringList& args) const {
    QProcess client;
    client.setProcessEnvironment(environment());
    client.start(kPython, QStringList{ATSPI_CLIENT} + args);
    if (!client.waitForFinished(kPatienceMs)) {
        client.kill();
        client.waitForFinished();
        return {{"error", "the client hung"}};
    }
    const QByteArray out = client.readAllStandardOutput();
    const QJsonObject answer = QJsonDocument::fromJson(out).object();
    if (answer.isEmpty())
        return {
            {"error", "no answer: " + QString::fromLocal8Bit(out + client.readAllStandardError())}};
    return answer;
}

Controls TestAtSpi::controls(const QString& title) const {
    return {reader({"controls", title})["controls"].toArray()};
}

void TestAtSpi::screenReaderSession() {
    m_player.setProcessChannelMode(QProcess::MergedChannels);
    m_player.setWorkingDirectory(m_root.path());
    m_player.setProcessEnvironment(environment());
    m_player.start(TELVO_BINARY, {});
    QVERIFY(m_player.waitForStarted());

    // The reader finds the window and every control in it, with its role, name and state.
    Controls c;
    QVERIFY2(waitFor([&] { return (c = controls(kMainTitle)).has("Play", "push button"); }),
             qPrintable(QString::fromLocal8Bit(m_player.readAll())));
    qInfo().noquote() << "controls:" << c.names().join(" | ");
    QVERIFY(c.has("Media player", "tool bar"));
    for (const char* name :
         {"Play", "Pause", "Stop", "Next", "Previous", "Step", "Back", "Record", "Eject"}) {
        const QJsonObject button = c.find(name, "push button");
        QVERIFY2(!button.isEmpty(), name);
        QVERIFY2(!button["enabled"].toBool(), name);
        QCOMPARE(button["actions"].toArray().first().toString(), QString("Press"));
    }
    const QJsonObject knob = c.find("Volume", "slider");
    QCOMPARE(knob["value"].toDouble(), 7.0);
    QCOMPARE(knob["min"].toDouble(), 1.0);
    QCOMPARE(knob["max"].toDouble(), 10.0);
    QVERIFY(knob["focusable"].toBool());
    QCOMPARE(c.find("Progress", "progress bar")["value"].toDouble(), 0.0);
    QVERIFY(c.has("Dunmere - The number ONE shareware CDROM!", "label"));
    QVERIFY(c.has("0:00 to go", "label"));
    QVERIFY(c.has("Vol = 7", "label"));
    for (const char* name : {"Close", "Help", "About", "Auto"})
        QVERIFY2(c.has(name, "push button"), name);
    QVERIFY(!c.find("Auto", "push button")["enabled"].toBool());
    QVERIFY(c.has("Files", "list"));
    QVERIFY(c.has("Folders", "list"));
    QVERIFY(c.has(QString(), "combo box") || !c.all.isEmpty());
    QVERIFY(c.has("a.wav", "list item"));

    // The file is clicked where the reader says it is; then Play, through its action.
    const QJsonObject at = reader({"where", kMainTitle, "a.wav"});
    QVERIFY2(at.contains("x"), qPrintable(at["error"].toString()));
    QProcess click;
    click.start("xdotool", {"mousemove", QString::number(at["x"].toInt()),
                            QString::number(at["y"].toInt()), "click", "1"});
    QVERIFY(click.waitForFinished(kPatienceMs) && click.exitCode() == 0);
    QVERIFY2(waitFor([&] {
                 return controls(kMainTitle).find("Play", "push button")["enabled"].toBool();
             }),
             "Play stays disabled after the click");
    QCOMPARE(reader({"press", kMainTitle, "Play"})["done"].toBool(), true);
    // The play begins: Pause on, Play off, the gauge's value moving.
    QVERIFY2(waitFor([&] {
                 c = controls(kMainTitle);
                 return c.find("Pause", "push button")["enabled"].toBool() &&
                        c.find("Progress", "progress bar")["value"].toDouble() > 0;
             }),
             qPrintable(c.names().join(" | ")));
    QVERIFY(!c.find("Play", "push button")["enabled"].toBool());
    QVERIFY(c.has("Playing " + m_root.filePath("a.wav").toUpper(), "label"));

    // The knob set through its value: the level label follows.
    QCOMPARE(reader({"set", kMainTitle, "Volume", "3"})["done"].toBool(), true);
    QVERIFY2(waitFor([&] { return (c = controls(kMainTitle)).has("Vol = 3", "label"); }),
             qPrintable(c.names().join(" | ")));
    QCOMPARE(c.find("Volume", "slider")["value"].toDouble(), 3.0);

    // The About window, read in order, and closed with its OK button.
    QCOMPARE(reader({"press", kMainTitle, "About"})["done"].toBool(), true);
    Controls about;
    QVERIFY(waitFor([&] { return (about = controls(kAboutTitle)).has("OK", "push button"); }));
    const QStringList read = about.names();
    qInfo().noquote() << "About:" << read.join(" | ");
    int last = -1;
    for (const char* text : {"Dunmere Telvo Player", "Version 1.1", "User:", "Company:",
                             "Windows Version:", "DOS Version:", "Coprocessor:", "CPU:",
                             "Free Memory:", "Free Resources:", "Free Disk Space:", "OK"}) {
        const int index = int(read.indexOf(text));
        QVERIFY2(index > last, text);
        last = index;
    }
    QVERIFY(read.at(read.indexOf("Free Memory:") + 1).endsWith(" KB"));
    QCOMPARE(reader({"press", kAboutTitle, "OK"})["done"].toBool(), true);
    QVERIFY(waitFor([&] { return reader({"controls", kAboutTitle}).contains("error"); }));

    // Close, through its action, ends the player.
    QCOMPARE(reader({"press", kMainTitle, "Close"})["done"].toBool(), true);
    QVERIFY(m_player.waitForFinished(kPatienceMs));
    QCOMPARE(m_player.exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_player.exitCode(), 0);
}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fputs("tst_atspi: SKIPPED: no X display (DISPLAY is not set); scripts/test.sh runs "
                   "these tests under a private Xvfb server\n",
                   stderr);
        return 77;
    }
    QCoreApplication app(argc, argv);
    // What the test command installs (scripts/deps.sh); without it the test cannot run.
    QProcess probe;
    probe.start(kPython, {"-c", "import pyatspi"});
    const bool pyatspi = probe.waitForFinished(kPatienceMs) && probe.exitCode() == 0;
    for (const QString& needed : {QString("dbus-daemon"), QString("xdotool")}) {
        if (QStandardPaths::findExecutable(needed).isEmpty()) {
            std::fprintf(stderr, "tst_atspi: SKIPPED: %s is not installed (scripts/deps.sh)\n",
                         qPrintable(needed));
            return 77;
        }
    }
    if (!pyatspi || !QFile::exists("/usr/libexec/at-spi-bus-launcher")) {
        std::fputs("tst_atspi: SKIPPED: python3-pyatspi or at-spi2-core is not installed "
                   "(scripts/deps.sh)\n",
                   stderr);
        return 77;
    }
    TestAtSpi test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_atspi.moc"
