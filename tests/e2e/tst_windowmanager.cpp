// Under a real window manager (openbox) on a private Xvfb server: a later copy's hand-over
// brings the first copy's window to the front, above a window that was active before.
#include "testmedia.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <optional>

using testsupport::kPatienceMs;

namespace {

// Runs a private Xvfb display with openbox managing it, then checks that starting the player a
// second time with a file raises the first copy's window. Every external tool runs through tool()
// with the shared environment built in initTestCase, so each X query reaches the same display. The
// test starts the first player, covers it with an activated xmessage window, and runs a second
// copy that must exit cleanly. It then polls xdotool and xprop until the first window is both
// active and at the top of the stacking order.
const QString kMainTitle = QStringLiteral("Dunmere's Telvo Player");

class WindowManagerTest : public QObject {
    Q_OBJECT
    QProcess m_xvfb;
    QProcess m_wm;
    QProcessEnvironment m_env;
    QTemporaryDir m_dir;

    // Runs a program to completion under the test's environment and returns its trimmed standard
    // output, or nothing on timeout or a nonzero exit; the process is killed first so it does not
    // outlive the call.
    std::optional<QByteArray> tool(const QString& program, const QStringList& args) {
        QProcess process;
        process.setProcessEnvironment(m_env);
        process.start(program, args);
        if (!process.waitForFinished(kPatienceMs) || process.exitCode() != 0) {
            process.kill();
            process.waitForFinished();
            return std::nullopt;
        }
        return process.readAllStandardOutput().trimmed();
    }
    // The X id of the active window, in decimal as xdotool gives it.
    QByteArray activeWindow() { return tool("xdotool", {"getactivewindow"}).value_or(""); }
    // The title is anchored at both ends, so only exact matches count; no match or more than one
    // newline-separated id gives an empty result, which callers treat as not yet shown.
    QByteArray windowTitled(const QString& title) {
        const auto found =
            tool("xdotool", {"search", "--onlyvisible", "--name", "^" + title + "$"});
        return found && !found->contains('\n') ? *found : QByteArray();
    }
    // The managed windows from bottom to top, in decimal.
    QList<qulonglong> stacking() {
        QList<qulonglong> ids;
        const auto out = tool("xprop", {"-root", "_NET_CLIENT_LIST_STACKING"});
        if (!out)
            return ids;
        // xprop prints the ids after '#', comma-separated in hex, so "# 0x400007, 0x600003" gives
        // 4194311 then 6291459, matching xdotool's decimal ids.
        for (const QByteArray& part : out->mid(out->indexOf('#') + 1).split(','))
            ids << part.trimmed().toULongLong(nullptr, 16);
        return ids;
    }

private slots:
    void initTestCase() {
        for (const char* needed : {"Xvfb", "openbox", "xdotool", "xprop", "xmessage"}) {
            if (QStandardPaths::findExecutable(needed).isEmpty())
                QSKIP(qPrintable(QString("%1 is not installed (scripts/deps.sh)").arg(needed)));
        }
        QVERIFY(m_dir.isValid());
        // Xvfb picks a free display and says which on its standard output.
        m_xvfb.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                              "-noreset"});
        // With -displayfd 1 the display number arrives on standard output once the server is
        // ready, so reading it also waits for startup.
        QVERIFY(m_xvfb.waitForReadyRead(kPatienceMs));
        const QByteArray display = m_xvfb.readAllStandardOutput().trimmed();
        QVERIFY(!display.isEmpty());
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert("DISPLAY", ":" + QString::fromLatin1(display));
        m_env.insert("XDG_RUNTIME_DIR", m_dir.filePath("runtime"));
        m_env.insert("XDG_CONFIG_HOME", m_dir.filePath("config"));
        m_env.remove("QT_QPA_PLATFORM");
        QVERIFY(QDir().mkpath(m_dir.filePath("runtime")));
        m_wm.setProcessEnvironment(m_env);
        m_wm.start("openbox", {});
        // The root property appears only once a window manager has claimed the screen, so windows
        // created after this are managed and stacked by openbox.
        QVERIFY(QTest::qWaitFor(
            [this] {
                const auto check = tool("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"});
                return check && check->contains("window id");
            },
            kPatienceMs));
    }

    void handOverBringsTheFirstWindowForward() {
        const QString media = m_dir.filePath("media");
        QVERIFY(QDir().mkpath(media));
        QVERIFY(!testmedia::makeWav(media + "/tone.wav", 500).isEmpty());

        QProcess first;
        first.setProcessEnvironment(m_env);
        first.setWorkingDirectory(m_dir.path());
        first.start(TELVO_BINARY, {});
        QByteArray player;
        // The assignment inside the wait keeps the last id seen, which later comparisons need.
        QVERIFY2(QTest::qWaitFor([&] { return !(player = windowTitled(kMainTitle)).isEmpty(); },
                                 kPatienceMs),
                 "the player window did not show");

        // Another window takes the front.
        QProcess cover;
        cover.setProcessEnvironment(m_env);
        cover.start("xmessage", {"-name", "cover", "-geometry", "800x700+0+0", "cover"});
        QByteArray coverWindow;
        QVERIFY(QTest::qWaitFor([&] { return !(coverWindow = windowTitled("cover")).isEmpty(); },
                                kPatienceMs));
        // Activating alone is not trusted: the next wait confirms the cover is active, so a later
        // raise of the player must come from the hand-over.
        QVERIFY(tool("xdotool", {"windowactivate", "--sync", QString::fromLatin1(coverWindow)}));
        QVERIFY(QTest::qWaitFor([&] { return activeWindow() == coverWindow; }, kPatienceMs));

        QProcess second;
        second.setProcessEnvironment(m_env);
        second.setWorkingDirectory(media);
        second.start(TELVO_BINARY, {"tone.wav"});
        // The second copy is expected to pass its file on and exit by itself with code 0 rather
        // than open a window.
        QVERIFY(second.waitForFinished(kPatienceMs));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);

        // Both checks are needed: the player must hold focus and also be last in the bottom-to-top
        // list, above the cover.
        const bool forward = QTest::qWaitFor(
            [&] {
                const QList<qulonglong> order = stacking();
                return activeWindow() == player && !order.isEmpty() &&
                       order.last() == player.toULongLong();
            },
            kPatienceMs);
        QVERIFY2(forward, qPrintable("active window " + activeWindow() + ", player " + player));

        cover.kill();
        cover.waitForFinished();
        first.terminate();
        QVERIFY(first.waitForFinished(kPatienceMs));
    }

    void cleanupTestCase() {
        // Stops openbox before Xvfb so the manager does not lose its display first; waits use the
        // default timeout.
        for (QProcess* process : {&m_wm, &m_xvfb}) {
            process->terminate();
            process->waitForFinished();
        }
    }
};

} // namespace

QTEST_GUILESS_MAIN(WindowManagerTest)
#include "tst_windowmanager.moc"
