// The real player under X: started as a user starts it, driven by real pointer and key
// events (xdotool, through the XTEST extension) and checked by the pixels of screenshots
// (ImageMagick's import). Each test runs its own copy with a private runtime folder, so the
// single-instance lock of one test never meets another's. Screenshots are kept in
// TELVO_E2E_SHOTS for a look afterwards.

#include "knobmath.h"
#include "mediaplayer.h"
#include "telvoresources.h"
#include "testmedia.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <X11/Xlib.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

using testsupport::kPatienceMs;
using testsupport::nearColour;

namespace {

const QString kMainTitle = QStringLiteral("Dunmere's Telvo Player");
const QString kAboutTitle = QStringLiteral("About Dunmere Telvo Player");
const QString kHelpTitle = QStringLiteral("Dunmere's Telvo Player Help");
const QString kBoxTitle = QStringLiteral("Dunmere Telvo Player");

// Controls of the player window, in its client area.
const QRect kDirBox(20, 43, 161, 99);
const QRect kFileBox(21, 149, 161, 129);
const QRect kPlayerBar(192, 5, 289, 30);
const QRect kViewPanel(191, 43, 290, 234);
const QRect kMirelPanel = QRect(94, 81, 102, 128).translated(kViewPanel.topLeft());
const QRect kMarquePanel = QRect(11, 16, 267, 41).translated(kViewPanel.topLeft());
const QRect kGauge(22, 284, 379, 33);
const QRect kNamePanel(20, 323, 381, 37);
const QRect kKnobPanel(407, 323, 73, 74);
const QRect kVolKnob = QRect(21, 10, 30, 28).translated(kKnobPanel.topLeft());
const QRect kVolSetting = QRect(9, 47, 54, 15).translated(kKnobPanel.topLeft());
const QRect kAutoBtn(20, 365, 89, 33);
const QRect kAboutBtn(118, 365, 89, 33);
const QRect kCloseBtn(312, 365, 89, 33);
// Lists: 16-pixel rows inside a 2-pixel frame.
constexpr int kItemHeight = 16;
constexpr int kListFrame = 2;
// The video's picture: the view panel inside a 2-pixel margin.
const QRect kVideoRect = QRect(2, 2, 286, 230).translated(kViewPanel.topLeft());

// Media of the tests, in the folder "media" below the player's starting folder, as the file
// list sorts them.
enum MediaRow { ClipAvi, SongMid, ToneWav, VideoAvi };

QPoint rowPoint(const QRect& list, int row) {
    return {list.left() + 40, list.top() + kListFrame + row * kItemHeight + kItemHeight / 2};
}

QRect rowRect(const QRect& list, int row) {
    return {list.left() + kListFrame + 1, list.top() + kListFrame + row * kItemHeight + 2, 120,
            kItemHeight - 4};
}

QRect buttonRect(TMPBtnType button) {
    return mpButtonRect(button, kPlayerBar.size()).translated(kPlayerBar.topLeft());
}

// Runs a tool to its end: its output, or nothing when it failed or hung.
std::optional<QByteArray> tool(const QString& program, const QStringList& args) {
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(kPatienceMs)) {
        qWarning() << program << args << "did not finish";
        process.kill();
        process.waitForFinished();
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

bool xdotool(const QStringList& args) {
    return tool("xdotool", args).has_value();
}

// Visible windows whose title is exactly title (titles here hold no regex operators).
QStringList windowsTitled(const QString& title) {
    const auto out = tool("xdotool", {"search", "--onlyvisible", "--name", "^" + title + "$"});
    return out ? QString::fromLatin1(*out).split('\n', Qt::SkipEmptyParts) : QStringList();
}

QRect windowGeometry(const QString& window) {
    const auto out = tool("xdotool", {"getwindowgeometry", "--shell", window});
    if (!out)
        return {};
    QMap<QString, int> values;
    for (const QByteArray& line : out->split('\n')) {
        const QList<QByteArray> pair = line.split('=');
        if (pair.size() == 2)
            values[QString::fromLatin1(pair[0])] = pair[1].toInt();
    }
    return QRect(values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]);
}

bool waitFor(const std::function<bool()>& condition, int timeoutMs = kPatienceMs) {
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        if (condition())
            return true;
        if (deadline.hasExpired())
            return false;
        QTest::qWait(50);
    }
}

QImage screen() {
    static QTemporaryDir folder;
    const QString file = folder.filePath("screen.png");
    if (!tool("import", {"-silent", "-window", "root", file}))
        return {};
    return QImage(file).convertToFormat(QImage::Format_RGB32);
}

// Pixels of a strong colour (not white, black or grey): the glyphs of enabled buttons.
int colouredPixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            const int hi = qMax(qRed(p), qMax(qGreen(p), qBlue(p)));
            const int lo = qMin(qRed(p), qMin(qGreen(p), qBlue(p)));
            count += hi - lo > 80;
        }
    return count;
}

int darkPixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qGray(image.pixel(x, y)) < 100;
    return count;
}

bool allWhite(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!nearColour(QColor(image.pixel(x, y)), Qt::white, 12))
                return false;
    return true;
}

// One running copy of the player, in its own runtime folder (single-instance lock and
// socket) on the test's display.
class Telvo {
public:
    // A private runtime folder (single-instance lock and socket) and settings folder; the
    // settings folder can be shared by copies started one after another.
    // At scale, the window is shown at that many device pixels per pixel (QT_SCALE_FACTOR).
    explicit Telvo(const QString& configFolder = QString(), int scale = 1)
        : m_config(configFolder.isEmpty() ? m_runtime.filePath("config") : configFolder),
          m_scale(scale) {}

    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", m_runtime.path());
        env.insert("XDG_CONFIG_HOME", m_config);
        env.remove("QT_QPA_PLATFORM");
        if (m_scale != 1)
            env.insert("QT_SCALE_FACTOR", QString::number(m_scale));
        return env;
    }

    // Starts the player in folder with arguments and waits for its painted window.
    bool start(const QString& folder, const QStringList& arguments = {}) {
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.setWorkingDirectory(folder);
        m_process.setProcessEnvironment(environment());
        m_process.start(TELVO_BINARY, arguments);
        if (!m_process.waitForStarted())
            return false;
        const bool shown = waitFor([this] {
            if (m_process.state() != QProcess::Running)
                return true;
            const QStringList windows = windowsTitled(kMainTitle);
            if (windows.size() != 1)
                return false;
            m_window = windows.first();
            return true;
        });
        if (!shown || m_process.state() != QProcess::Running)
            return false;
        // A scaled window may reach past the screen's edge: it is moved into its corner.
        if (m_scale != 1 && !xdotool({"windowmove", "--sync", m_window, "0", "0"}))
            return false;
        const QRect geometry = windowGeometry(m_window);
        if (geometry.size() != QSize(501, 403) * m_scale) {
            qWarning() << "window geometry" << geometry;
            return false;
        }
        m_origin = geometry.topLeft();
        // Painted: the mascot shows in the idle display, or a video given to it plays, or
        // the error box is up.
        return waitFor([this] {
            return colouredPixels(grab(kMirelPanel)) > 1000 || videoShown() ||
                   windowsTitled(kBoxTitle).size() == 1;
        });
    }

    // The window's client area, or part of it given in the window's own pixels, as the
    // screen shows it now (at scale, in device pixels).
    QImage grab(const QRect& part = QRect(0, 0, 501, 403)) const {
        const QRect device(part.topLeft() * m_scale, part.size() * m_scale);
        return screen().copy(device.translated(m_origin));
    }
    // part once two screenshots in a row agree on it.
    QImage steadyGrab(const QRect& part) const {
        QImage last = grab(part);
        QImage now;
        waitFor([&] {
            now = grab(part);
            const bool same = now == last;
            last = now;
            return same;
        });
        return now;
    }
    void save(const QString& name) const {
        const QString path = QDir(TELVO_E2E_SHOTS).filePath(name + ".png");
        if (!grab().save(path))
            qWarning() << "could not save" << path;
    }

    bool click(QPoint point, int count = 1, const QStringList& modifiers = {}) {
        const QPoint at = m_origin + point * m_scale;
        QStringList args;
        for (const QString& key : modifiers)
            args << "keydown" << key;
        args << "mousemove" << QString::number(at.x()) << QString::number(at.y()) << "click"
             << "--repeat" << QString::number(count) << "--delay"
             << "80"
             << "1";
        for (const QString& key : modifiers)
            args << "keyup" << key;
        return xdotool(args);
    }
    bool drag(QPoint from, QPoint to) {
        const QPoint a = m_origin + from * m_scale;
        const QPoint b = m_origin + to * m_scale;
        const QPoint mid = (a + b) / 2;
        return xdotool({"mousemove", QString::number(a.x()), QString::number(a.y()), "mousedown",
                        "1", "mousemove", QString::number(mid.x()), QString::number(mid.y()),
                        "mousemove", QString::number(b.x()), QString::number(b.y()), "mouseup",
                        "1"});
    }
    bool key(const QString& name) { return xdotool({"key", name}); }

    bool buttonEnabled(TMPBtnType button) const {
        return colouredPixels(grab(buttonRect(button).adjusted(3, 3, -3, -3))) > 20;
    }
    // The marquee's black strip fills most of its panel.
    bool marqueeShown() const {
        const QImage strip = grab(kMarquePanel.adjusted(2, 2, -2, -2));
        return darkPixels(strip) > strip.width() * strip.height() / 2;
    }
    bool gaugeBlank() const { return allWhite(grab(kGauge.adjusted(3, 3, -3, -3))); }
    QImage nameText() const { return grab(kNamePanel.adjusted(3, 3, -3, -3)); }
    bool nameBlank() const {
        return darkPixels(nameText()) == 0 && colouredPixels(nameText()) == 0;
    }
    // The test videos' colour bars fill the view panel inside its margin.
    bool videoShown() const {
        static const QList<QColor> bars = {
            QColor(191, 191, 191), QColor(191, 191, 0), QColor(0, 191, 191), QColor(0, 191, 0),
            QColor(191, 0, 191),   QColor(191, 0, 0),   QColor(0, 0, 191)};
        const QImage view = grab(kVideoRect);
        for (int i = 0; i < bars.size(); ++i) {
            const int x = (2 * i + 1) * view.width() / 14;
            if (!nearColour(QColor(view.pixel(x, 30)), bars[i], 48))
                return false;
        }
        return true;
    }

    // Presses Close and waits for the program to end; true for a clean exit with code 0.
    bool close() {
        if (!click(kCloseBtn.center()) || !m_process.waitForFinished(kPatienceMs))
            return false;
        return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    }

    bool running() const { return m_process.state() == QProcess::Running; }
    // What the program has printed (its standard output and error) and not yet read.
    QByteArray output() { return m_process.readAll(); }
    // The process's state and output so far, for a failure's report.
    QString describe() {
        QString text = running()
                           ? QString("player running")
                           : QString("player ended with exit code %1 (%2)")
                                 .arg(m_process.exitCode())
                                 .arg(m_process.exitStatus() == QProcess::NormalExit ? "normal exit"
                                                                                     : "crashed");
        return text + ", windows titled \"" + kMainTitle +
               "\": " + windowsTitled(kMainTitle).join(' ') + "\noutput:\n" +
               QString::fromLocal8Bit(m_process.readAll());
    }

    ~Telvo() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    QString window() const { return m_window; }

private:
    QTemporaryDir m_runtime;
    QString m_config;
    QProcess m_process;
    QString m_window;
    QPoint m_origin;
    int m_scale = 1;
};

} // namespace

class TelvoE2E : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void browseOpenAndClose();
    void playVideoWaveAndSelection();
    void selectionWithTheMouse();
    void secondCopyEndsAtOnce();
    void commandLineAndHandOver();
    void commandLineAnswersAndErrors();
    void placeKeptOverStarts();
    void aboutAndHelp();
    void knobDrag();
    void scaledTwice();

private:
    // Opens the folder "media" by double-clicking it in the folder list.
    bool openMediaFolder();

    QTemporaryDir m_root{QStringLiteral("/tmp/telvo-e2e-XXXXXX")};
    int m_mediaRow = 0; // row of "media" in the folder list
    std::unique_ptr<Telvo> m_telvo;
};

void TelvoE2E::initTestCase() {
    QVERIFY(m_root.isValid());
    const QString media = m_root.filePath("media");
    QVERIFY(QDir().mkpath(media));
    QVERIFY(!testmedia::makeAvi(media + "/clip.avi", 3000).isEmpty());
    QVERIFY(!testmedia::makeMid(media + "/song.mid", testmedia::midiFile(2 * 480)).isEmpty());
    QVERIFY(!testmedia::makeWav(media + "/tone.wav", 1000).isEmpty());
    // Long enough to be seen playing on a loaded machine, where one look at the window can
    // take a second.
    QVERIFY(!testmedia::makeAvi(media + "/video.avi", 4000).isEmpty());
    // Long enough to be seen between screenshots, which are slow on a busy machine; the
    // folder sorts after "media", whose row stays.
    const QString handOver = m_root.filePath("sent");
    QVERIFY(QDir().mkpath(handOver));
    QVERIFY(!testmedia::makeWav(handOver + "/a.wav", 5000).isEmpty());
    QVERIFY(!testmedia::makeAvi(handOver + "/b.avi", 5000).isEmpty());
    // The folder list starts with the chain of folders from the root to the starting one.
    m_mediaRow = int(QDir(m_root.path()).canonicalPath().split('/', Qt::SkipEmptyParts).size()) + 1;
    QVERIFY2(m_mediaRow * kItemHeight + kItemHeight < kDirBox.height(),
             "temporary folder too deep");

    QVERIFY(QDir().mkpath(TELVO_E2E_SHOTS));
    qInfo("screenshots: %s", TELVO_E2E_SHOTS);
}

void TelvoE2E::init() {
    m_telvo = std::make_unique<Telvo>();
    if (!m_telvo->start(m_root.path())) {
        qInfo().noquote() << m_telvo->describe();
        QFAIL("the player window did not show");
    }
}

void TelvoE2E::cleanup() {
    if (QTest::currentTestFailed()) {
        m_telvo->save(QString("failed-%1").arg(QTest::currentTestFunction()));
        qInfo().noquote() << m_telvo->describe();
    }
    m_telvo.reset();
}

bool TelvoE2E::openMediaFolder() {
    if (!m_telvo->click(rowPoint(kDirBox, m_mediaRow), 2))
        return false;
    // Three names listed.
    return waitFor([this] {
        return darkPixels(m_telvo->grab(
                   QRect(rowPoint(kFileBox, ToneWav) - QPoint(30, 6), QSize(100, 12)))) > 20;
    });
}

void TelvoE2E::browseOpenAndClose() {
    QVERIFY2(darkPixels(m_telvo->grab(kFileBox.adjusted(3, 3, -3, -3))) == 0,
             "the starting folder has no media files");
    for (int b = btPlay; b <= btEject; ++b)
        QVERIFY2(!m_telvo->buttonEnabled(TMPBtnType(b)), "a button is enabled with no file open");

    QVERIFY(openMediaFolder());
    m_telvo->save("browse-folder");

    QVERIFY(m_telvo->click(rowPoint(kFileBox, ClipAvi)));
    QVERIFY2(waitFor([this] { return m_telvo->buttonEnabled(btPlay); }), "Play stays disabled");
    m_telvo->save("browse-file-opened");
    // A video: Play, the seek buttons and the frame steps; not Pause and Stop before a play.
    for (TMPBtnType on : {btPlay, btNext, btPrev, btStep, btBack})
        QVERIFY2(m_telvo->buttonEnabled(on), qPrintable(MediaButtonSet{on}.toString()));
    for (TMPBtnType off : {btPause, btStop, btRecord, btEject})
        QVERIFY2(!m_telvo->buttonEnabled(off), qPrintable(MediaButtonSet{off}.toString()));
    // One file selected: Auto stays disabled.
    QCOMPARE(colouredPixels(m_telvo->grab(kAutoBtn.adjusted(3, 3, -3, -3))), 0);

    QVERIFY2(m_telvo->close(), "Close did not end the program with exit code 0");
}

void TelvoE2E::playVideoWaveAndSelection() {
    const QImage mascot = m_telvo->grab(kMirelPanel);
    QVERIFY(openMediaFolder());

    // A video: its colour bars fill the view panel inside the margin while it plays.
    QVERIFY(m_telvo->click(rowPoint(kFileBox, ClipAvi)));
    QVERIFY(waitFor([this] { return m_telvo->buttonEnabled(btStep); }));
    QVERIFY(m_telvo->nameBlank());
    QVERIFY(m_telvo->click(buttonRect(btPlay).center()));
    const bool barsShown = waitFor([this] { return m_telvo->videoShown(); });
    m_telvo->save("video-playing");
    QVERIFY2(barsShown, "the video's picture did not show in the view panel");
    QVERIFY2(m_telvo->buttonEnabled(btStop) && !m_telvo->buttonEnabled(btPlay),
             "Play pressed: Stop enabled, Play disabled");

    // Its end brings back the idle display and resets the progress display.
    QVERIFY2(waitFor([&] {
                 return m_telvo->grab(kMirelPanel) == mascot && m_telvo->marqueeShown() &&
                        m_telvo->gaugeBlank();
             }),
             "the idle display did not come back after the video");
    m_telvo->save("video-ended");
    const QImage videoName = m_telvo->steadyGrab(kNamePanel.adjusted(3, 3, -3, -3));

    // A wave file plays beside the idle display and ends.
    QVERIFY(m_telvo->click(rowPoint(kFileBox, ToneWav)));
    QVERIFY2(waitFor([this] { return !m_telvo->buttonEnabled(btStep); }), "the wave did not open");
    QVERIFY(m_telvo->click(buttonRect(btPlay).center()));
    QVERIFY2(waitFor([&] { return m_telvo->nameText() != videoName; }), "no name for the wave");
    const QImage toneName = m_telvo->steadyGrab(kNamePanel.adjusted(3, 3, -3, -3));
    QVERIFY2(m_telvo->grab(kMirelPanel) == mascot, "a wave hid the idle display");
    QVERIFY2(waitFor([this] { return m_telvo->gaugeBlank(); }), "the wave did not end");
    m_telvo->save("wave-ended");

    // Three files selected with Ctrl and played in turn: the sequence ends on the last one
    // (the wave's name again), then the display resets and names nothing.
    QVERIFY(m_telvo->click(rowPoint(kFileBox, ClipAvi)));
    QVERIFY(m_telvo->click(rowPoint(kFileBox, SongMid), 1, {"ctrl"}));
    QVERIFY(m_telvo->click(rowPoint(kFileBox, ToneWav), 1, {"ctrl"}));
    QVERIFY2(waitFor([this] {
                 return colouredPixels(m_telvo->grab(kAutoBtn.adjusted(3, 3, -3, -3))) > 20;
             }),
             "Auto stays disabled with three files selected");
    m_telvo->save("auto-selected");
    QVERIFY(m_telvo->click(kAutoBtn.center()));
    QVERIFY2(waitFor([&] { return m_telvo->nameText() != toneName; }),
             "the sequence did not start");
    QVERIFY2(waitFor([&] { return m_telvo->nameText() == toneName; }, 40000),
             "the sequence did not reach its last entry");
    QVERIFY2(waitFor([&] { return m_telvo->nameBlank() && m_telvo->gaugeBlank(); }),
             "the last entry did not end");
    m_telvo->save("auto-ended");

    QVERIFY(m_telvo->close());
    // Nothing on the terminal: no sound library's complaints about a missing device.
    const QByteArray said = m_telvo->output();
    QVERIFY2(said.isEmpty(), said.constData());
}

// A selection played in turn, driven with the mouse alone: Auto right after a stopped play,
// the last entry's video seen while it plays, and Stop clicked in the middle of a sequence.
void TelvoE2E::selectionWithTheMouse() {
    QVERIFY(openMediaFolder());
    QVERIFY(m_telvo->click(rowPoint(kFileBox, ToneWav)));
    QVERIFY(waitFor([this] { return m_telvo->buttonEnabled(btPlay); }));
    QVERIFY(m_telvo->click(buttonRect(btPlay).center()));
    QVERIFY(waitFor([this] { return m_telvo->buttonEnabled(btStop); }));
    QVERIFY(m_telvo->click(buttonRect(btStop).center()));
    QVERIFY2(waitFor([this] { return m_telvo->gaugeBlank() && m_telvo->nameBlank(); }),
             "Stop did not reset the display");

    // Auto after the stop starts at once, and its entry can be stopped with the mouse.
    QVERIFY(m_telvo->click(rowPoint(kFileBox, VideoAvi), 1, {"ctrl"}));
    QVERIFY(waitFor(
        [this] { return colouredPixels(m_telvo->grab(kAutoBtn.adjusted(3, 3, -3, -3))) > 20; }));
    QVERIFY(m_telvo->click(kAutoBtn.center()));
    QVERIFY2(waitFor([this] { return !m_telvo->nameBlank() && m_telvo->buttonEnabled(btStop); }),
             "Auto after Stop did not start the first entry with Stop enabled");
    m_telvo->save("auto-after-stop");

    // The last entry is a video: it shows, with the idle display gone, until it ends.
    QVERIFY2(waitFor([this] { return m_telvo->videoShown() && !m_telvo->marqueeShown(); }),
             "the last entry's video was not seen alone");
    m_telvo->save("auto-last-video");
    QVERIFY2(waitFor([this] { return m_telvo->marqueeShown() && m_telvo->gaugeBlank(); }),
             "the idle display did not come back after the last video");

    // Stop clicked during the first entry ends the sequence: the video never starts.
    QVERIFY(m_telvo->click(kAutoBtn.center()));
    QVERIFY(waitFor([this] { return m_telvo->buttonEnabled(btStop); }));
    QVERIFY(m_telvo->click(buttonRect(btStop).center()));
    bool videoSeen = false;
    QVERIFY2(waitFor([&] {
                 videoSeen = videoSeen || m_telvo->videoShown();
                 return m_telvo->gaugeBlank() && m_telvo->nameBlank() &&
                        m_telvo->buttonEnabled(btPlay);
             }),
             "Stop did not end the entry");
    QVERIFY2(!videoSeen, "the sequence went on after Stop");
    QVERIFY(m_telvo->marqueeShown());
    QVERIFY(m_telvo->close());
}

void TelvoE2E::secondCopyEndsAtOnce() {
    QProcess second;
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.setWorkingDirectory(m_root.path());
    second.setProcessEnvironment(m_telvo->environment());
    second.start(TELVO_BINARY, {});
    QVERIFY(second.waitForFinished(kPatienceMs));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(windowsTitled(kMainTitle).size(), 1);
    QVERIFY(m_telvo->running());
    QVERIFY(m_telvo->close());
}

// `telvo FILE` plays the file; a later copy given two files hands them over and ends, and
// the first copy plays them in turn.
void TelvoE2E::commandLineAndHandOver() {
    m_telvo = std::make_unique<Telvo>();
    if (!m_telvo->start(m_root.path(), {"media/clip.avi"})) {
        qInfo().noquote() << m_telvo->describe();
        QFAIL("the player window did not show");
    }
    QVERIFY2(waitFor([this] { return m_telvo->videoShown(); }), "the video given did not play");
    m_telvo->save("command-line-video");
    const auto selected = [this](int row) {
        return colouredPixels(m_telvo->grab(rowRect(kFileBox, row))) > 200;
    };
    QVERIFY2(selected(ClipAvi) && !selected(ToneWav), "the file given is not the one selected");

    QProcess second;
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.setWorkingDirectory(m_root.filePath("sent"));
    second.setProcessEnvironment(m_telvo->environment());
    second.start(TELVO_BINARY, {"b.avi", "a.wav"});
    QVERIFY(second.waitForFinished(kPatienceMs));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(windowsTitled(kMainTitle).size(), 1);
    // The lists move to their folder, in the list's order the wave plays first (the video
    // given before gives way to the idle display), then the video.
    QVERIFY2(waitFor([&] { return selected(0) && selected(1) && m_telvo->marqueeShown(); }),
             "the files handed over are not selected, or the video given before plays on");
    QVERIFY2(waitFor([this] { return m_telvo->videoShown(); }),
             "the second file handed over did not play");
    m_telvo->save("hand-over");
    QVERIFY(m_telvo->close());
}

void TelvoE2E::commandLineAnswersAndErrors() {
    // --help and --version answer without a display.
    QProcessEnvironment noDisplay = m_telvo->environment();
    noDisplay.remove("DISPLAY");
    const auto run = [&](const QStringList& args, int& code) {
        QProcess process;
        process.setProcessEnvironment(noDisplay);
        process.start(TELVO_BINARY, args);
        if (!process.waitForFinished(kPatienceMs))
            return QByteArray();
        code = process.exitCode();
        return process.readAllStandardOutput() + process.readAllStandardError();
    };
    int code = -1;
    QVERIFY(run({"--help"}, code).startsWith("Usage: telvo"));
    QCOMPARE(code, 0);
    QVERIFY(run({"--version"}, code).contains("1.1"));
    QCOMPARE(code, 0);
    // An option it does not know ends it with a message, once Qt has taken its own options.
    noDisplay = m_telvo->environment();
    QVERIFY(run({"--shuffle"}, code).contains("unknown option --shuffle"));
    QCOMPARE(code, 2);
    QVERIFY(m_telvo->close());

    // A file that is not there: the error box, and the player goes on.
    m_telvo = std::make_unique<Telvo>();
    QVERIFY(m_telvo->start(m_root.path(), {"media/gone.wav"}));
    QVERIFY2(waitFor([] { return windowsTitled(kBoxTitle).size() == 1; }), "no error box");
    m_telvo->save("command-line-missing");
    QVERIFY(m_telvo->key("Return"));
    QVERIFY(waitFor([] { return windowsTitled(kBoxTitle).isEmpty(); }));
    QVERIFY(m_telvo->running());
    QVERIFY(m_telvo->close());
}

// The folder and the knob level come back at the next start; a corrupt settings file is
// ignored and the player starts as it always has.
void TelvoE2E::placeKeptOverStarts() {
    QVERIFY(m_telvo->close());
    QTemporaryDir config;
    const auto startAgain = [&] {
        m_telvo = std::make_unique<Telvo>(config.path());
        return m_telvo->start(m_root.path());
    };
    const auto mediaListed = [this] {
        return darkPixels(m_telvo->grab(rowRect(kFileBox, ToneWav))) > 20;
    };
    QVERIFY(startAgain());
    const QImage firstLevel = m_telvo->steadyGrab(kVolSetting);
    QVERIFY(openMediaFolder());
    const mmgadget::KnobGeometry g = mmgadget::knobGeometry(kVolKnob.width(), kVolKnob.height());
    const QPoint centre = kVolKnob.topLeft() + QPoint(g.CentreX, g.CentreY);
    QVERIFY(m_telvo->drag(centre, centre + QPoint(-g.Radius, 0)));
    QVERIFY(waitFor([&] { return m_telvo->grab(kVolSetting) != firstLevel; }));
    const QImage setLevel = m_telvo->steadyGrab(kVolSetting);
    QVERIFY(m_telvo->close());

    QVERIFY(startAgain());
    QVERIFY2(waitFor(mediaListed), "the folder did not come back");
    QCOMPARE(m_telvo->steadyGrab(kVolSetting), setLevel);
    QVERIFY(m_telvo->close());

    QFile settings(config.filePath("dunmere/telvo.conf"));
    QVERIFY(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
    settings.write(QByteArray("\x00\xff[place\nfolder=\x01\x02\nknob=\xff\xfe\n[[", 28));
    settings.close();
    QVERIFY(startAgain());
    QCOMPARE(m_telvo->steadyGrab(kVolSetting), firstLevel);
    QVERIFY2(!mediaListed() && darkPixels(m_telvo->grab(kFileBox.adjusted(3, 3, -3, -3))) == 0,
             "a corrupt settings file moved the lists");
    QVERIFY(m_telvo->close());
}

void TelvoE2E::aboutAndHelp() {
    QVERIFY(m_telvo->click(kAboutBtn.center()));
    QStringList about;
    QVERIFY2(waitFor([&] { return (about = windowsTitled(kAboutTitle)).size() == 1; }),
             "no About window");
    const QRect box = windowGeometry(about.first());
    QVERIFY(!box.isEmpty());
    QImage shown;
    // Painted: the OK button's text and the facts are drawn on it.
    QVERIFY(waitFor([&] { return darkPixels(shown = screen().copy(box)) > 500; }));
    shown.save(QDir(TELVO_E2E_SHOTS).filePath("about.png"));
    // Enter presses OK, which has the focus.
    QVERIFY(m_telvo->key("Return"));
    QVERIFY2(waitFor([&] { return windowsTitled(kAboutTitle).isEmpty(); }),
             "Enter left About open");
    QVERIFY(m_telvo->running());

    QVERIFY(m_telvo->key("F1"));
    QStringList help;
    QVERIFY2(waitFor([&] { return (help = windowsTitled(kHelpTitle)).size() == 1; }),
             "F1 opened no help window");
    // Below the player window, so both show and Close stays reachable.
    QVERIFY(xdotool({"windowmove", "--sync", help.first(), "0", "520"}));
    const QRect helpBox = windowGeometry(help.first());
    QVERIFY(waitFor([&] { return darkPixels(screen().copy(helpBox)) > 100; }));
    screen().save(QDir(TELVO_E2E_SHOTS).filePath("help.png"));

    QVERIFY(m_telvo->close());
    QVERIFY(windowsTitled(kHelpTitle).isEmpty());
}

void TelvoE2E::knobDrag() {
    const QImage level = m_telvo->steadyGrab(kVolSetting);
    const QImage knob = m_telvo->grab(kVolKnob);
    QVERIFY2(darkPixels(level) > 20, "no level label");
    const mmgadget::KnobGeometry g = mmgadget::knobGeometry(kVolKnob.width(), kVolKnob.height());
    const QPoint centre = kVolKnob.topLeft() + QPoint(g.CentreX, g.CentreY);
    // To the left of the centre: a low position.
    QVERIFY(m_telvo->drag(centre, centre + QPoint(-g.Radius, 0)));
    QVERIFY2(waitFor([&] { return m_telvo->grab(kVolSetting) != level; }),
             "the label kept its text");
    QVERIFY2(m_telvo->grab(kVolKnob) != knob, "the knob did not turn");
    m_telvo->save("knob-dragged");
    QVERIFY(m_telvo->close());
}

namespace {

int distinctColours(const QImage& image) {
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y));
    return int(colours.size());
}

// Aligned 2 x 2 blocks of more than one colour: none in a picture drawn at one device pixel
// per pixel and enlarged.
int splitBlocks(const QImage& image) {
    int split = 0;
    for (int y = 0; y + 1 < image.height(); y += 2) {
        for (int x = 0; x + 1 < image.width(); x += 2) {
            const QRgb p = image.pixel(x, y);
            split += image.pixel(x + 1, y) != p || image.pixel(x, y + 1) != p ||
                     image.pixel(x + 1, y + 1) != p;
        }
    }
    return split;
}

} // namespace

// At two device pixels per pixel the window is twice as large; the knob and the button bar are
// drawn at device pixels in their own few colours (no smoothing's blend), and the mascot's
// pixels are exact 2 x 2 blocks of its colours.
void TelvoE2E::scaledTwice() {
    QVERIFY(m_telvo->close());
    m_telvo = std::make_unique<Telvo>(QString(), 2);
    if (!m_telvo->start(m_root.path())) {
        qInfo().noquote() << m_telvo->describe();
        QFAIL("the scaled window did not show at twice the size");
    }
    m_telvo->save("scaled-2x");

    resources::init();
    const QImage mascot = QImage(":/bitmaps/BESTMIREL.xpm").convertToFormat(QImage::Format_RGB32);
    QVERIFY(!mascot.isNull());
    const QImage shown =
        m_telvo->steadyGrab(QRect(kMirelPanel.topLeft() + QPoint(1, 1), mascot.size()));
    QCOMPARE(shown.size(), mascot.size() * 2);
    for (int y = 0; y < mascot.height(); ++y) {
        for (int x = 0; x < mascot.width(); ++x) {
            const QRgb want = mascot.pixel(x, y);
            for (const QPoint d : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(1, 1)}) {
                if (shown.pixel(2 * x + d.x(), 2 * y + d.y()) != want)
                    QFAIL(qPrintable(QString("mascot pixel (%1, %2) is not a 2 x 2 block of its "
                                             "colour")
                                         .arg(x)
                                         .arg(y)));
            }
        }
    }

    // The knob: face, shades, outline, drop shadow, indicator and background; its circle's
    // steps are one device pixel, not two.
    const QImage knob = m_telvo->grab(kVolKnob);
    QVERIFY2(distinctColours(knob) <= 8, qPrintable(QString::number(distinctColours(knob))));
    QVERIFY2(splitBlocks(knob) > 20, "the knob was drawn at one device pixel per pixel");
    // The button bar, all disabled at start: face, outlines and engraved glyphs.
    const QImage play = m_telvo->grab(buttonRect(btPlay));
    QVERIFY2(distinctColours(play) <= 6, qPrintable(QString::number(distinctColours(play))));
    QVERIFY(splitBlocks(play) > 0);
    QVERIFY(m_telvo->close());
}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fputs("tst_e2e: SKIPPED: no X display (DISPLAY is not set); scripts/test.sh runs "
                   "these tests under a private Xvfb server\n",
                   stderr);
        return 77;
    }
    for (const char* needed : {"xdotool", "import"}) {
        if (QStandardPaths::findExecutable(needed).isEmpty()) {
            std::fprintf(stderr, "tst_e2e: SKIPPED: %s is not installed (scripts/deps.sh)\n",
                         needed);
            return 77;
        }
    }
    // An X server resets when its last client leaves and refuses connections meanwhile: hold
    // one open so that a copy of the player started right after another one ended connects.
    Display* keepServer = XOpenDisplay(nullptr);
    if (!keepServer) {
        std::fprintf(stderr, "tst_e2e: cannot connect to the X display %s\n",
                     qgetenv("DISPLAY").constData());
        return 1;
    }
    QCoreApplication app(argc, argv);
    TelvoE2E test;
    const int result = QTest::qExec(&test, argc, argv);
    XCloseDisplay(keepServer);
    return result;
}

#include "tst_e2e.moc"
