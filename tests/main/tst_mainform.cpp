// The player window on the offscreen platform, under the program's own application object:
// its layout, browsing, playback with the progress display, playing a selection in turn, the
// volume knob, help and the About window, over real media files made by the tests.
#include "aboutbox.h"
#include "aboutdlg.h"
#include "application.h"
#include "auxaudio.h"
#include "folders.h"
#include "fonts.h"
#include "helpviewer.h"
#include "mainform.h"
#include "nativepath.h"
#include "playerlogic.h"
#include "stallsink.h"
#include "testmedia.h"
#include "testsupport.h"
#include "windowdriver.h"

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <memory>
#include <utility>

#include <unistd.h>

using media::Mode;
using media::NotifyResult;

namespace {

using testdriver::ModalAnswerer;
using testdriver::pressButton;
using testsupport::kPatienceMs;
using testsupport::nearColour;

// Builds the name panel's expected caption for a play: "Playing " followed by the whole path in
// upper case. For example, ".../kinds/clip.avi" gives "Playing .../KINDS/CLIP.AVI". The folder
// part is upper-cased too.
QString upper(const QString& path) {
    return "Playing " + path.toUpper();
}

// The window's controls that take the focus with Tab, in the order Tab visits them.
QStringList tabChain(QWidget* window) {
    // Qt's focus chain is circular, so starting from the window itself and stopping when the walk
    // comes back to it visits every widget once.
    QStringList names;
    QWidget* w = window;
    while ((w = w->nextInFocusChain()) != window) {
        // Keeps only widgets in this window whose policy includes Tab. Controls such as the
        // marquee, which has NoFocus, drop out, and so do widgets of other windows that share the
        // chain.
        if (w->window() == window && (w->focusPolicy() & Qt::TabFocus))
            names << w->objectName();
    }
    // The result is in visiting order, so a comparison also checks the order, not just the set.
    return names;
}

// True only when both panels and both displays are visible and the marquee is running. Any one of
// them missing makes it false.
bool idleDisplayShown(TForm1& form) {
    return form.MarquePanel->isVisible() && form.Marque->isVisible() && form.Marque->Active() &&
           form.MirelPanel->isVisible() && form.MirelImage->isVisible();
}

// This is not the negation of idleDisplayShown. It also requires the marquee's timer to be
// released (TimerID 0), so a half-hidden display fails both checks. Tests therefore assert the
// state they expect by name.
bool idleDisplayHidden(TForm1& form) {
    return !form.MarquePanel->isVisible() && !form.Marque->isVisible() && !form.Marque->Active() &&
           form.Marque->TimerID() == 0 && !form.MirelPanel->isVisible() &&
           !form.MirelImage->isVisible();
}

// Records what the Help key reaches, to show it is passed on to the focused control.
class KeyRecorder : public QObject {
public:
    // Key codes in the order the filter saw them, so the F1 test can require exactly one F1.
    QList<int> keys;

protected:
    // Returns false so the key press goes on to the control: the recorder only watches and never
    // eats the event.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress)
            keys << static_cast<QKeyEvent*>(event)->key();
        return false;
    }
};

// The window's state at each completion notice, taken after the window has handled it.
struct Notice {
    QString file;
    // The player's notify value at the time of the notice: Successful, Aborted or Failure, as the
    // tests compare it.
    NotifyResult result;
    bool autoPlaying;
    // The window's PlayIndex, which counts the entries of the sequence started so far.
    qsizetype playIndex;
    bool video;
    bool midi;
    bool deviceOpen;
    // The result of idleDisplayHidden, so false can also mean a mixed display rather than the idle
    // one.
    bool idleHidden;
    QString name; // the name panel's text
};

} // namespace

// Qt Test runs the private slots in declaration order, with init() before and cleanup() after each
// one. Each slot ending in _data supplies the rows for the slot of the same name, which then runs
// once per row.
class TestMainForm : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void layout_data();
    void layout();
    void windowAtStart();

    void choosingAFolderOrDriveFollowsAndDisablesAuto();
    void clickingFilesOpensThemInTheViewPanel();
    void aFileThatCannotBeOpenedShowsOneBox_data();
    void aFileThatCannotBeOpenedShowsOneBox();

    void videoShowsInTheViewPanelUntilItEnds();
    void pauseResumeStopAndReplay();
    void playSetsKindsAndNameFromTheFile_data();
    void playSetsKindsAndNameFromTheFile();
    void playPressedWithNoDeviceShowsTheError();
    void closeWhilePlayingEndsTheWindow();
    void aStalledOutputNeverFreezesTheWindow();
    void aPlayThatFailsShowsItsError();
    void anAviOfSoundAloneKeepsTheIdleDisplay();
    void timerTickAgainstEachDeviceState_data();
    void timerTickAgainstEachDeviceState();

    void autoPlaysTheSelectionInListOrder();
    void stopEndsTheSequence();
    void idleDisplayReturnsWhenSoundFollowsVideo_data();
    void idleDisplayReturnsWhenSoundFollowsVideo();
    void anEntryThatFailsIsRetriedAtTheNextSuccessfulNotice();
    void autoWithFewerThanTwoSelected_data();
    void autoWithFewerThanTwoSelected();
    void autoAfterStopStartsAtOnce();
    void autoInFoldersEndingInColonOrBackslash_data();
    void autoInFoldersEndingInColonOrBackslash();
    void aSelectionOfAnySizePlaysInTurn();
    void stepAndBackShowTheirFrame_data();
    void stepAndBackShowTheirFrame();
    void soundAfterAnEndedVideoLeavesTheMarqueeRunning();
    void namesShowAsTheListShowsThem_data();
    void namesShowAsTheListShowsThem();

    void volKnobSetsLabelAndDeviceLevel_data();
    void volKnobSetsLabelAndDeviceLevel();
    void volKnobChangesTheHeardLevel_data();
    void volKnobChangesTheHeardLevel();

    void helpReachesTheViewer_data();
    void helpReachesTheViewer();
    void aboutIsModalWhileTheWindowTicks();

private:
    // Absolute path of name inside the temporary folder that holds every file the tests make.
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // Shows folder in the folder list, as choosing it does.
    void chooseFolder(const QString& folder);
    // Clicks the file list's item name, with modifiers.
    bool clickFile(const QString& name, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Presses one button of the player's bar through the test driver, as a user click would.
    void press(TMPBtnType button);
    // Returns true once the player is in Play mode and its position has passed beyondMs, or false
    // after kPatienceMs. Requiring a position past a mark shows that the device really advances,
    // not only that it reports Play.
    bool waitPlaying(qint64 beyondMs);

    // Holds every media file made in initTestCase for the whole run. cleanupTestCase removes it by
    // its native path.
    QTemporaryDir m_dir;
    // Answers every modal window; a test takes the boxes it expects from boxes.
    std::unique_ptr<ModalAnswerer> m_answerer;
    // A fresh window for each test, made in init() and destroyed in cleanup() before the answerer
    // is checked.
    std::unique_ptr<TForm1> m_form;
};

void TestMainForm::initTestCase() {
    // Every made file lives under this folder, so nothing can run without it.
    QVERIFY(m_dir.isValid());
    // Set once for the whole run, before any window exists: plays make no sound on the machine,
    // and the output level is watched.
    media::setSilentOutput(true);
    // The heard-level test reads the device's outputLevel signal, so the monitor is switched on
    // here rather than in that test.
    media::setOutputLevelMonitor(true);
    using testmedia::makeAvi;
    using testmedia::makeMid;
    using testmedia::makeWav;
    using testmedia::midiFile;
    // At 120 beats a minute, 2 * 480 ticks last 1 s.
    QDir(m_dir.path()).mkpath("browse/sub");
    // One folder per group of tests, so each file list shows only the files its test expects.
    QDir(m_dir.path()).mkpath("kinds");
    QDir(m_dir.path()).mkpath("seq");
    QDir(m_dir.path()).mkpath("drive2");
    QDir(m_dir.path()).mkpath("after");
    // A colon at the end of a folder name is an ordinary character here. The Auto test in such
    // folders uses it to check that entries are still formed as folder, "/" and name.
    QDir(m_dir.path()).mkpath("tunes:");
    // The same for a folder whose name ends in a backslash. The path below adds "/" after it, so
    // the backslash stays part of the name.
    QDir(m_dir.path()).mkpath("tunes\\");
    QDir(m_dir.path()).mkpath("names");
    // Each maker returns the made path, or an empty string on failure, which the loop below turns
    // into a failed start. bad.wav has text inside but passes the list's mask. notes.txt is
    // filtered out by the mask. clip.avi and CLIP.AVI differ only in case. midiFile(480) lasts
    // half a second by the rule above, and midiFile(8 * 480) four seconds.
    const QStringList made = {
        makeWav(path("browse/a.wav"), 600),
        makeMid(path("browse/b.mid"), midiFile(480)),
        makeAvi(path("browse/c.avi"), 600, 160, 120),
        testmedia::writeFile(path("browse/bad.wav"), "not a media file at all"),
        testmedia::writeFile(path("browse/notes.txt"), "text"),
        makeWav(path("browse/sub/d.wav"), 300),
        makeWav(path("drive2/e.wav"), 300),
        makeAvi(path("kinds/clip.avi"), 2000),
        makeAvi(path("kinds/CLIP.AVI"), 2000, 160, 120),
        makeWav(path("kinds/tone.wav"), 4000),
        makeMid(path("kinds/song.mid"), midiFile(8 * 480)),
        makeMid(path("kinds/SONG.MID"), midiFile(480)),
        makeWav(path("seq/1.wav"), 400),
        makeMid(path("seq/2.mid"), midiFile(480)),
        makeAvi(path("seq/3.avi"), 500, 160, 120),
        makeAvi(path("after/1.avi"), 500, 160, 120),
        makeWav(path("after/2.wav"), 1500),
        makeMid(path("after/3.mid"), midiFile(480)),
        makeWav(path("tunes:/a.wav"), 300),
        makeWav(path("tunes:/b.wav"), 300),
        makeWav(path("tunes\\/a.wav"), 300),
        makeWav(path("tunes\\/b.wav"), 300),
        makeWav(paths::fromNative(paths::toNative(path("names")) + "/caf\xe9.wav"), 300),
        makeWav(path(QString::fromUtf8("names/\xf0\x9f\x8e\xb5 song.wav")), 300),
    };
    // Checked after building the list so that one failure still reports which step broke, through
    // the empty entry, and stops the whole run.
    for (const QString& file : made)
        QVERIFY(!file.isEmpty());
}

// Runs once after the last test. It removes the tree by its native bytes, so the name in "names"
// that is not UTF-8 is removed as well.
void TestMainForm::cleanupTestCase() {
    // QTemporaryDir cannot remove a name that is not UTF-8.
    std::filesystem::remove_all(paths::toNative(m_dir.path()).constData());
}

void TestMainForm::init() {
    // These globals outlive each window, so every test starts with all three false whatever the
    // previous test left.
    Main::PlayingVideo = false;
    Main::PlayingMidi = false;
    Main::AutoPlaying = false;
    // Both outputs are set to full in both 16-bit halves. windowAtStart can then see the new
    // window lower them to the knob's level.
    aux::auxSetVolume(aux::kWaveDevice, 0xFFFFFFFF);
    aux::auxSetVolume(aux::kMidiDevice, 0xFFFFFFFF);
    // Made before the window, so a box raised while the window is built or shown is also caught
    // and counted.
    m_answerer = std::make_unique<ModalAnswerer>();
    // A new window per test means no selection, open device or sequence carries over from an
    // earlier test.
    m_form = std::make_unique<TForm1>();
    m_form->show();
    // Grabs, clicks and key presses need the window really on screen, even on the offscreen
    // platform.
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void TestMainForm::cleanup() {
    // The window goes first, so a box it raises while closing (for example while shutting its
    // device) is still answered and counted below.
    m_form.reset();
    // Takes the boxes and leaves the list empty. Tests that expect a box remove or clear it
    // themselves, so anything left here counts as unexpected.
    const QList<testdriver::Box> unexpected = std::exchange(m_answerer->boxes, {});
    m_answerer.reset();
    // Only the first leftover box is named in the failure. An empty list passes.
    QVERIFY2(unexpected.isEmpty(), qPrintable("unexpected box: " + unexpected.value(0).text));
    // The help viewer outlives the window. Closing it lets the next help test begin with the
    // viewer hidden, as it checks.
    if (help::HelpViewer::instance())
        help::HelpViewer::instance()->close();
}

void TestMainForm::chooseFolder(const QString& folder) {
    // Only the folder list is set: the file list follows because the folder list's FileList is the
    // file list, as windowAtStart checks.
    m_form->DirBox->setDirectory(folder);
}

bool TestMainForm::clickFile(const QString& name, Qt::KeyboardModifiers modifiers) {
    // Every caller wraps this in QVERIFY, so a name missing from the list fails the test at that
    // step.
    return testdriver::clickFile(m_form->FileBox, name, modifiers);
}

void TestMainForm::press(TMPBtnType button) {
    pressButton(m_form->Player, button);
}

bool TestMainForm::waitPlaying(qint64 beyondMs) {
    TMediaPlayer* bar = m_form->Player;
    // Polls the player until both conditions hold or the patience runs out. The lambda reads the
    // bar through a reference to the local pointer.
    return QTest::qWaitFor([&] { return bar->Mode() == Mode::Play && bar->Position() > beyondMs; },
                           kPatienceMs);
}

// ---- Layout ------------------------------------------------------------------------------------

void TestMainForm::layout_data() {
    // One row per control, named by its object name. The row name is used by layout() to find the
    // control.
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("parentName");
    QTest::addColumn<QRect>("geometry");
    // An empty face means the control should carry the window's own font, System at 13 pixels.
    QTest::addColumn<QString>("face"); // the font; empty: the window's
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("style");
    // An invalid colour skips the text colour check for that control.
    QTest::addColumn<QColor>("colour"); // text colour; invalid: not given
    // Property names mapped to expected values. layout() reads each one with QObject::property.
    QTest::addColumn<QVariantMap>("settings");

    // The defaults make a row with no font, style or colour mean: the window's font, plain, with
    // the colour not checked. The values are streamed in the column order declared above.
    const auto row = [&](const char* name, const char* cls, const char* parent, QRect r,
                         QVariantMap settings = {}, const char* face = "", int height = 0,
                         int style = fonts::Plain, QColor colour = QColor()) {
        // The settings go last, matching the last column, although they are the fifth parameter of
        // the lambda.
        QTest::newRow(name) << cls << parent << r << face << height << style << colour << settings;
    };
    // Bevel settings shared by the view panel and the mascot panel. width2 is the same with a
    // 2-pixel bevel, used by the four lower panels.
    const QVariantMap raised1{{"BevelOuter", TPanel::bvRaised}, {"BevelWidth", 1}, {"Caption", ""}};
    const QVariantMap width2{{"BevelOuter", TPanel::bvRaised}, {"BevelWidth", 2}, {"Caption", ""}};
    // A local copy so the rows below fit on their lines.
    const int bold = fonts::Bold;

    // The mask decides which files show: in the browse folder, notes.txt is left out and bad.wav
    // is listed.
    row("FileBox", "TFileListBox", "TForm1", {21, 149, 161, 129},
        {{"ItemHeight", 16},
         {"Mask", "*.avi;*.wav;*.mid;*.midi;*.rmi;*.kar"},
         {"MultiSelect", true}});
    // Only the bar's own settings are compared here; how it opens files is checked in the browsing
    // tests.
    row("Player", "TMediaPlayer", "TForm1", {192, 5, 289, 30},
        {{"AutoEnable", true}, {"AutoOpen", false}, {"AutoRewind", true}, {"Shareable", false}});
    row("DirBox", "TDirectoryListBox", "TForm1", {20, 43, 161, 99}, {{"ItemHeight", 16}});
    // The panel is 290 by 234. Its 2-pixel margin leaves the 286 by 230 rectangle that the video
    // uses.
    row("ViewPanel", "TPanel", "TForm1", {191, 43, 290, 234}, raised1);
    row("MirelPanel", "TPanel", "ViewPanel", {94, 81, 102, 128}, raised1);
    // Left-top alignment and no scaling: the 100 by 126 mascot fills this label's 100 by 126 area
    // at its own size.
    row("MirelImage", "QLabel", "MirelPanel", {1, 1, 100, 126},
        {{"alignment", int(Qt::AlignLeft | Qt::AlignTop)}, {"scaledContents", false}});
    row("MarquePanel", "TPanel", "ViewPanel", {11, 16, 267, 41},
        {{"BevelOuter", TPanel::bvLowered}, {"BevelWidth", 1}, {"Caption", ""}});
    // Given its own font and colour, unlike the controls that take the window's.
    row("DriveBox", "TDriveComboBox", "TForm1", {19, 9, 161, 22}, {}, "System", 13, bold,
        Qt::black);
    row("CloseBtn", "TBitBtn", "TForm1", {312, 365, 89, 33},
        {{"Kind", TBitBtn::bkClose}, {"text", "&Close"}});
    // The panel that holds the gauge, which sits 2 pixels inside it: 383 - 4 = 379 wide and 37 - 4
    // = 33 high.
    row("GaugePanel", "TPanel", "TForm1", {20, 282, 383, 37}, width2);
    // The gauge starts from 0 to 100 with no progress. The playback tests check that a play
    // replaces the maximum with the file's length.
    row("Gauge", "TGauge", "GaugePanel", {2, 2, 379, 33},
        {{"Kind", TGauge::gkHorizontalBar},
         {"ForeColor", QColor(Qt::blue)},
         {"BackColor", QColor(Qt::white)},
         {"MinValue", 0},
         {"MaxValue", 100},
         {"Progress", 0},
         {"ShowText", true}});
    // Holds the volume knob and its label.
    row("KnobPanel", "TPanel", "TForm1", {407, 323, 73, 74}, width2);
    // Holds the time label.
    row("LabelPanel", "TPanel", "TForm1", {405, 282, 77, 37}, width2);
    // The label sizes itself to its text; the layout's size is what the text measured.
    row("TimeLabel", "QLabel", "LabelPanel", {9, 12, 55, 15}, {{"text", "0:00 to go"}}, "Arial", 12,
        bold, Qt::black);
    // The caption's font and colour are checked on the panel itself.
    row("NamePanel", "TPanel", "TForm1", {20, 323, 381, 37}, width2, "Arial", 13, bold,
        Qt::magenta);
    // Starts disabled: the browsing tests show it is enabled only while two or more files are
    // selected.
    row("AutoBtn", "TBitBtn", "TForm1", {20, 365, 89, 33},
        {{"Kind", TBitBtn::bkRetry}, {"text", "Auto"}, {"enabled", false}});
    row("HelpBtn", "TBitBtn", "TForm1", {214, 365, 89, 33},
        {{"Kind", TBitBtn::bkHelp}, {"text", "&Help"}});
    row("AboutBtn", "TBitBtn", "TForm1", {118, 365, 89, 33},
        {{"Kind", TBitBtn::bkCustom}, {"text", "About"}, {"NumGlyphs", 2}});
    // Position 7 is the starting level. It matches "Vol = 7" below and knobVolume(7) in
    // windowAtStart.
    row("VolKnob", "TRotaryKnob", "KnobPanel", {21, 10, 30, 28},
        {{"Min", 1},
         {"Max", 10},
         {"Position", 7},
         {"IndicatorColor", int(mmgadget::clRed)},
         {"focusPolicy", int(Qt::StrongFocus)}});
    row("VolSetting", "QLabel", "KnobPanel", {9, 47, 54, 15}, {{"text", "Vol = 7"}}, "Arial", 12,
        bold, Qt::black);
    // NoFocus keeps the marquee out of the Tab chain that windowAtStart compares.
    row("Marque", "KVMarque", "MarquePanel", {1, 1, 265, 39},
        {{"BackColor", int(marque::clBlack)},
         {"Caption", "Dunmere - The number ONE shareware CDROM!"},
         {"BallColor", int(marque::clBlue)},
         {"BallSize", 10},
         {"BallType", KVMarque::Transparent},
         {"BallCount", 4},
         {"BallSpeed", 4},
         {"TextSpeed", 3},
         {"FontColor", int(marque::clBlue)},
         {"focusPolicy", int(Qt::NoFocus)}},
        "Futura", 21, fonts::Bold | fonts::Italic);
}

void TestMainForm::layout() {
    QFETCH(QString, className);
    QFETCH(QString, parentName);
    QFETCH(QRect, geometry);
    QFETCH(QString, face);
    QFETCH(int, height);
    QFETCH(int, style);
    QFETCH(QColor, colour);
    QFETCH(QVariantMap, settings);

    // findChild searches the whole tree, so controls nested in panels are found by the row name
    // alone.
    auto* control = m_form->findChild<QWidget*>(QTest::currentDataTag());
    QVERIFY(control);
    // Compares the exact class name from the meta-object, so a subclass with another name would
    // fail.
    QCOMPARE(control->metaObject()->className(), className);
    QCOMPARE(control->parentWidget()->objectName(), parentName);
    // The time label sizes itself to its text. Only its position is exact, its size must equal its
    // size hint, and it must stay within 3 pixels of the size in the row.
    if (control->objectName() == "TimeLabel") { // sized to its text
        QCOMPARE(control->pos(), geometry.topLeft());
        QCOMPARE(control->size(), control->sizeHint());
        QVERIFY2(qAbs(control->width() - geometry.width()) <= 3 &&
                     qAbs(control->height() - geometry.height()) <= 3,
                 qPrintable(QString("%1 x %2").arg(control->width()).arg(control->height())));
    } else {
        QCOMPARE(control->geometry(), geometry);
    }

    // Family, pixel size, bold and italic are compared. Other font attributes are left to the
    // platform.
    const QFont expected =
        face.isEmpty() ? fonts::layoutFont("System", 13) : fonts::layoutFont(face, height, style);
    QCOMPARE(control->font().family(), expected.family());
    QCOMPARE(control->font().pixelSize(), expected.pixelSize());
    QCOMPARE(control->font().bold(), expected.bold());
    QCOMPARE(control->font().italic(), expected.italic());
    // WindowText is the palette role a QLabel and a panel caption draw their text with.
    if (colour.isValid())
        QCOMPARE(control->palette().color(QPalette::WindowText), colour);

    for (auto it = settings.cbegin(); it != settings.cend(); ++it) {
        // property() returns an invalid variant for a name the control does not have. The failure
        // then names the key.
        const QVariant actual = control->property(it.key().toLatin1());
        QVERIFY2(actual.isValid(), qPrintable(it.key()));
        const QVariant& want = it.value();
        // Integer expectations are compared as 64-bit numbers, so an enum-typed property that
        // reports its own type still matches the plain int in the row. Colours, strings and bools
        // are compared with QVariant's own equality.
        const bool same = want.typeId() == QMetaType::Int ? actual.toLongLong() == want.toLongLong()
                                                          : actual == want;
        QVERIFY2(
            same,
            qPrintable(
                QString("%1: %2, expected %3").arg(it.key(), actual.toString(), want.toString())));
    }
}

// Checks the window as it first appears, before any file is opened.
void TestMainForm::windowAtStart() {
    TForm1& form = *m_form;
    QCOMPARE(form.windowTitle(), QString("Dunmere's Telvo Player"));
    // Size, minimum and maximum are equal, so the window cannot be resized.
    QCOMPARE(form.size(), QSize(501, 403));
    QCOMPARE(form.pos(), QPoint(252, 103));
    QCOMPARE(form.minimumSize(), QSize(501, 403));
    QCOMPARE(form.maximumSize(), QSize(501, 403));
    const QFont system = fonts::layoutFont("System", 13);
    QCOMPARE(form.font().family(), system.family());
    QCOMPARE(form.font().pixelSize(), 13);

    // Only these nine controls take the focus with Tab, in this order. The panels, labels and
    // marquee never do.
    QCOMPARE(tabChain(&form), QStringList({"FileBox", "Player", "DirBox", "DriveBox", "CloseBtn",
                                           "VolKnob", "AutoBtn", "HelpBtn", "AboutBtn"}));
    // The chain the browsing tests rely on: drive box to folder list to file list.
    QCOMPARE(form.DirBox->FileList(), form.FileBox);
    QCOMPARE(form.DriveBox->DirList(), form.DirBox);
    // The file list shows whatever folder the folder list starts in.
    QCOMPARE(form.FileBox->Directory(), form.DirBox->Directory());

    // Ticks every 500 ms once running. It stays off until something plays.
    QCOMPARE(form.Timer->interval(), 500);
    QVERIFY(!form.Timer->isActive());
    QVERIFY(form.PlayList.isEmpty());
    QVERIFY(form.NamePanel->Caption().isEmpty());
    // No file is open, so the bar enables no button at all.
    QVERIFY(form.Player->enabledButtons().isEmpty());
    QVERIFY(!form.Player->device()->isOpen());
    QVERIFY(idleDisplayShown(form));
    // A running marquee holds a timer, which idleDisplayHidden requires to be 0.
    QVERIFY(form.Marque->TimerID() != 0);
    // Both outputs start at the knob's level (they were at full before the window came).
    QCOMPARE(aux::auxGetVolume(aux::kWaveDevice), Main::knobVolume(7));
    QCOMPARE(aux::auxGetVolume(aux::kMidiDevice), Main::knobVolume(7));
    QVERIFY(Main::MirelBitmap && !Main::MirelBitmap->isNull());
    // The mascot is shown at its own size, 100 by 126, the same as the label that holds it.
    QCOMPARE(form.MirelImage->pixmap().size(), QSize(100, 126));
    // The About dialog belongs to the window, so it goes away with it.
    QCOMPARE(form.AboutDlg->parent(), &form);
    QCOMPARE(form.AboutDlg->ProductName, QString("Dunmere Telvo Player"));
    QCOMPARE(form.AboutDlg->Version, QString("Version 1.1"));
    QVERIFY(!form.AboutDlg->Copyright.isEmpty());
    QVERIFY(!form.AboutDlg->Comments.isEmpty());
}

// ---- Browsing ----------------------------------------------------------------------------------

void TestMainForm::choosingAFolderOrDriveFollowsAndDisablesAuto() {
    // Browsing only: nothing is played in this test.
    TForm1& form = *m_form;
    chooseFolder(path("browse"));
    QCOMPARE(form.FileBox->Directory(), path("browse"));
    QStringList names;
    for (int i = 0; i < form.FileBox->count(); ++i)
        names << form.FileBox->Item(i);
    // Sorted by name. notes.txt is missing because of the mask, and the folder sub is not a file.
    QCOMPARE(names, QStringList({"a.wav", "b.mid", "bad.wav", "c.avi"}));

    QVERIFY(clickFile("a.wav"));
    // A second file added with Control makes two selected, which enables Auto.
    QVERIFY(clickFile("b.mid", Qt::ControlModifier));
    QVERIFY(form.AutoBtn->isEnabled());

    // Opening a subfolder, as a double-click does.
    int sub = -1;
    // Looks up the subfolder's row by its full path. sub stays -1 if the row is missing, and the
    // check below then fails.
    for (int i = 0; i < form.DirBox->count(); ++i)
        if (form.DirBox->ItemPath(i) == path("browse/sub"))
            sub = i;
    QVERIFY(sub >= 0);
    // Changes folder the way a double-click would. The selection is gone with the old folder, and
    // Auto turns off with it.
    form.DirBox->OpenItem(sub);
    QVERIFY(!form.AutoBtn->isEnabled());
    QCOMPARE(form.FileBox->Directory(), path("browse/sub"));
    // Only d.wav is in the subfolder.
    QCOMPARE(form.FileBox->count(), 1);
    QCOMPARE(form.FileBox->Item(0), QString("d.wav"));

    // Another drive: the folder list follows first, then the file list, and Auto is off.
    const std::vector<controls::Drive> drives{{path("browse"), "one"}, {path("drive2"), "two"}};
    form.DirBox->setDriveSource([drives] { return drives; });
    form.DriveBox->setDriveSource([drives] { return drives; });
    QVERIFY(clickFile("d.wav"));
    // Enabled by hand, since d.wav alone leaves it off; this lets the drive change below show that
    // it turns Auto off.
    form.AutoBtn->setEnabled(true);
    QSignalSpy dirChanges(form.DirBox, &TDirectoryListBox::Change);
    QSignalSpy driveChanges(form.DriveBox, &TDriveComboBox::Change);
    form.DriveBox->setDrive(path("drive2"));
    // One Change each: the folder list follows the drive once, with no second round through the
    // file list.
    QCOMPARE(dirChanges.count(), 1);
    QCOMPARE(driveChanges.count(), 1);
    QVERIFY(!form.AutoBtn->isEnabled());
    QCOMPARE(form.DirBox->Directory(), path("drive2"));
    QCOMPARE(form.FileBox->Directory(), path("drive2"));
    QVERIFY(clickFile("e.wav"));
    // A click on the new drive's file opens it, so the chain of folder and file list works end to
    // end.
    QCOMPARE(form.Player->device()->fileName(), path("drive2/e.wav"));

    // Back to the first drive: its remembered folder.
    form.DriveBox->setDrive(path("browse"));
    QCOMPARE(form.FileBox->Directory(), path("browse/sub"));
}

void TestMainForm::clickingFilesOpensThemInTheViewPanel() {
    // Opening only: every check here is about the open device and the display, with nothing
    // played.
    TForm1& form = *m_form;
    chooseFolder(path("browse"));
    QVERIFY(clickFile("c.avi"));
    QVERIFY(form.Player->device()->isOpen());
    QCOMPARE(form.Player->fileName(), path("browse/c.avi"));
    QCOMPARE(form.Player->device()->fileName(), path("browse/c.avi"));
    QCOMPARE(form.Player->display(), form.ViewPanel);
    // The panel is 290 by 234 with a 2-pixel margin on each side: 290 - 4 = 286 and 234 - 4 = 230,
    // starting at 2, 2.
    QCOMPARE(form.Player->displayRect(), QRect(2, 2, 286, 230));
    QVERIFY(form.Player->videoDisplay());
    // The video widget is a child of the view panel, placed on the same rectangle the device was
    // given.
    QCOMPARE(form.Player->videoDisplay()->parentWidget(), form.ViewPanel);
    QCOMPARE(form.Player->videoDisplay()->geometry(), QRect(2, 2, 286, 230));
    QCOMPARE(form.Player->device()->displayRect(), QRect(2, 2, 286, 230));
    // Play is enabled as soon as a playable file is open.
    QVERIFY(form.Player->enabledButtons().contains(btPlay));
    // One file selected, so Auto stays off.
    QVERIFY(!form.AutoBtn->isEnabled());

    // A second file selected: it is opened (the video closed) and Auto is on.
    QVERIFY(clickFile("a.wav", Qt::ControlModifier));
    QCOMPARE(form.Player->device()->fileName(), path("browse/a.wav"));
    QCOMPARE(form.Player->device()->type(), media::DeviceType::WaveAudio);
    QVERIFY(!form.Player->videoDisplay());
    QVERIFY(form.AutoBtn->isEnabled());
    // A third: it is opened, and Auto stays on.
    QVERIFY(clickFile("b.mid", Qt::ControlModifier));
    QCOMPARE(form.FileBox->SelCount(), 3);
    QCOMPARE(form.Player->device()->fileName(), path("browse/b.mid"));
    QCOMPARE(form.Player->device()->type(), media::DeviceType::Sequencer);
    QVERIFY(form.AutoBtn->isEnabled());
    // Back to one file: Auto off.
    QVERIFY(clickFile("c.avi"));
    QCOMPARE(form.FileBox->SelCount(), 1);
    QCOMPARE(form.Player->device()->fileName(), path("browse/c.avi"));
    QVERIFY(!form.AutoBtn->isEnabled());

    // Opening changes nothing of the play display.
    QVERIFY(!Main::PlayingVideo && !Main::PlayingMidi && !Main::AutoPlaying);
    QVERIFY(!form.Timer->isActive());
    QVERIFY(form.NamePanel->Caption().isEmpty());
    QVERIFY(idleDisplayShown(form));
}

// Each row gives the file to click, whether Control is held, and the box's exact text. An empty
// text means only the form of the text is checked.
void TestMainForm::aFileThatCannotBeOpenedShowsOneBox_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("control");
    QTest::addColumn<QString>("message");
    // The file passes the mask but its contents are not media, so the message names it and the
    // three kinds.
    QTest::newRow("not a media file")
        << "bad.wav" << false
        << "bad.wav: The file is not a video (AVI), wave audio (WAV) or MIDI file.";
    // The text comes from the system's error for the missing file, so only its form is checked.
    QTest::newRow("deleted after listing") << "gone.wav" << false << "";
    // A Control-click on b.mid while it is selected deselects it. The file list then gives no file
    // name, and the open fails with this text.
    QTest::newRow("focused item deselected") << "b.mid" << true << "No file name was given.";
}

void TestMainForm::aFileThatCannotBeOpenedShowsOneBox() {
    QFETCH(QString, file);
    QFETCH(bool, control);
    QFETCH(QString, message);
    TForm1& form = *m_form;
    // Made before the folder is chosen, so the list shows it. It is removed after listing, below.
    QVERIFY(testmedia::makeWav(path("browse/gone.wav"), 300) != QString());
    chooseFolder(path("browse"));
    // Two files selected and b.mid open, so the checks after the failure can show that Auto and
    // the open device change.
    QVERIFY(clickFile("a.wav"));
    QVERIFY(clickFile("b.mid", Qt::ControlModifier));
    QVERIFY(form.AutoBtn->isEnabled());
    QVERIFY(form.Player->device()->isOpen());
    QVERIFY(QFile::remove(path("browse/gone.wav")));

    QVERIFY(clickFile(file, control ? Qt::ControlModifier : Qt::NoModifier));
    // Waits, since the box may come only after queued events run, then requires exactly one.
    QTRY_COMPARE_WITH_TIMEOUT(m_answerer->boxes.size(), 1, kPatienceMs);
    const testdriver::Box box = m_answerer->boxes.first();
    QCOMPARE(box.title, QString("Dunmere Telvo Player"));
    QCOMPARE(box.icon, QMessageBox::Critical);
    if (!message.isEmpty())
        QCOMPARE(box.text, message);
    else
        QVERIFY2(box.text.endsWith('.') && box.text.size() > 1, qPrintable(box.text));
    // The file open before is closed, nothing is open, and Auto keeps its state.
    QVERIFY(!form.Player->device()->isOpen());
    QVERIFY(form.Player->enabledButtons().isEmpty());
    // Auto keeps the state it had, since a failed open does not touch the selection count.
    QVERIFY(form.AutoBtn->isEnabled());

    // The window goes on: the next file opens without a box.
    QVERIFY(clickFile("c.avi"));
    QCOMPARE(form.Player->device()->fileName(), path("browse/c.avi"));
    QVERIFY(!form.AutoBtn->isEnabled());
    QCOMPARE(m_answerer->boxes.size(), 1);
    // The expected box is cleared so cleanup() does not count it as unexpected.
    m_answerer->boxes.clear();
}

// ---- Playback and progress
// -----------------------------------------------------------------------

void TestMainForm::videoShowsInTheViewPanelUntilItEnds() {
    TForm1& form = *m_form;
    chooseFolder(path("kinds"));
    QVERIFY(clickFile("clip.avi"));
    // The panel as it looks idle, with marquee and mascot, kept for the pixel comparisons below.
    const QImage idle = form.ViewPanel->grab().toImage();

    QSignalSpy notices(form.Player, &TMediaPlayer::OnNotify);
    // The spy was made before Play, so the end-of-play notice is counted.
    press(btPlay);
    QVERIFY(Main::PlayingVideo);
    QVERIFY(idleDisplayHidden(form));
    QVERIFY(form.Timer->isActive());
    // The gauge's maximum is the file's length, so its progress is in the same units as the
    // position.
    QCOMPARE(form.Gauge->MaxValue(), form.Player->Length());
    QVERIFY(form.Gauge->ShowText());
    QCOMPARE(form.NamePanel->Caption(), upper(path("kinds/clip.avi")));
    // While a video plays, the bar enables pause, stop, next, previous, step and back, and not
    // Play.
    QCOMPARE(form.Player->enabledButtons(),
             MediaButtonSet({btPause, btStop, btNext, btPrev, btStep, btBack}));

    // The colour bars fill the panel inside its 2-pixel margin: white at the left of the top
    // row, blue at its right; the margin keeps the panel's own pixels.
    QTRY_VERIFY_WITH_TIMEOUT(form.Player->videoDisplay()->isVisible() &&
                                 !form.Player->videoDisplay()->frame().isNull(),
                             kPatienceMs);
    // The picture is checked only once the position has passed 200, so real frames are showing.
    QVERIFY(waitPlaying(200));
    // The marquee gets no ticks behind the video.
    const auto motion = form.Marque->Motion();
    QVERIFY(QSignalSpy(form.Timer, &QTimer::timeout).wait(kPatienceMs));
    QCOMPARE(form.Marque->Motion().TextPos, motion.TextPos);
    QCOMPARE(form.Marque->Motion().Balls[0].X, motion.Balls[0].X);
    // The 4:3 picture spans the width, between black bars of 8 rows above and below.
    const QImage shot = form.ViewPanel->grab().toImage();
    QVERIFY2(nearColour(shot.pixelColor(5, 15), QColor(235, 235, 235)),
             qPrintable(shot.pixelColor(5, 15).name()));
    QVERIFY2(nearColour(shot.pixelColor(284, 15), QColor(0, 0, 235)),
             qPrintable(shot.pixelColor(284, 15).name()));
    // (5, 5) is in the top bar. (145, 228) is in the bottom bar, which runs from row 224 to 231.
    for (const QPoint p : {QPoint(5, 5), QPoint(284, 5), QPoint(145, 228)})
        QVERIFY2(shot.pixelColor(p) == Qt::black, qPrintable(shot.pixelColor(p).name()));
    // The middle, where the mascot sits when idle, shows the picture too.
    QVERIFY(shot.pixelColor(145, 100) != idle.pixelColor(145, 100) ||
            shot.pixelColor(145, 150) != idle.pixelColor(145, 150));
    // Points on the 2-pixel margin and the panel's corners lie outside the display rectangle, so
    // they must match the idle image.
    for (const QPoint p : {QPoint(1, 1), QPoint(1, 120), QPoint(288, 120), QPoint(145, 232),
                           QPoint(288, 232), QPoint(0, 0), QPoint(289, 233)})
        QVERIFY2(shot.pixelColor(p) == idle.pixelColor(p),
                 qPrintable(QString("at %1,%2").arg(p.x()).arg(p.y())));

    // The end: within the timer's ticks the display resets and the idle display is back.
    QTRY_COMPARE_WITH_TIMEOUT(notices.count(), 1, kPatienceMs);
    QCOMPARE(form.Player->notifyValue(), NotifyResult::Successful);
    QTRY_VERIFY_WITH_TIMEOUT(!form.Timer->isActive(), kPatienceMs);
    QVERIFY(idleDisplayShown(form));
    QCOMPARE(form.TimeLabel->text(), QString("0:00 to go"));
    QCOMPARE(form.Gauge->Progress(), 0);
    QVERIFY(!form.Gauge->ShowText());
    QVERIFY(form.NamePanel->Caption().isEmpty()); // nothing plays
    // PlayingVideo still holds after the end; only the display and the timer have been reset.
    QVERIFY(Main::PlayingVideo);
    const QImage after = form.ViewPanel->grab().toImage();
    // The mascot is back at the centre point that the picture covered.
    QCOMPARE(after.pixelColor(145, 150), idle.pixelColor(145, 150)); // the mascot again
}

void TestMainForm::pauseResumeStopAndReplay() {
    TForm1& form = *m_form;
    // The player's button bar; all presses and readings below go through it.
    TMediaPlayer* bar = form.Player;
    chooseFolder(path("kinds"));
    QVERIFY(clickFile("clip.avi"));
    QSignalSpy notices(bar, &TMediaPlayer::OnNotify);
    press(btPlay);
    // Past 400 first, so the pause happens well inside the clip.
    QVERIFY(waitPlaying(400));

    // Paused: the ticks change nothing.
    press(btPause);
    QCOMPARE(bar->Mode(), Mode::Pause);
    const qint64 pausedAt = bar->Position();
    // Planted values: a tick that wrote anything would replace them.
    form.TimeLabel->setText("frozen");
    form.Gauge->setProgress(7);
    // The tick handler is run directly rather than waiting for the timer, so exactly one tick is
    // checked.
    form.TimerTimer(form.Timer);
    QCOMPARE(form.TimeLabel->text(), QString("frozen"));
    QCOMPARE(form.Gauge->Progress(), 7);
    // A pause keeps the timer running; only a stop or an end turns it off.
    QVERIFY(form.Timer->isActive());
    QVERIFY(idleDisplayHidden(form));

    // Play resumes from the pause position, and the ticks follow it again.
    press(btPlay);
    QCOMPARE(bar->Mode(), Mode::Play);
    // Resumes within 50 of the paused position, not from the start.
    QVERIFY2(bar->Position() >= pausedAt - 50, qPrintable(QString::number(bar->Position())));
    QVERIFY(waitPlaying(pausedAt + 200));
    QTRY_VERIFY_WITH_TIMEOUT(form.TimeLabel->text() != "frozen", kPatienceMs);
    // The gauge follows the position again, so its progress now exceeds where the pause was.
    QVERIFY(form.Gauge->Progress() > pausedAt);
    QVERIFY(form.TimeLabel->text().endsWith(" to go"));

    // Stop resets at once and rewinds, so the display tells the truth; the next tick turns
    // the timer and the percentage off.
    press(btStop);
    QCOMPARE(bar->Mode(), Mode::Stop);
    QCOMPARE(bar->Position(), qint64(0));
    QVERIFY(form.NamePanel->Caption().isEmpty());
    QCOMPARE(form.Gauge->Progress(), 0);
    QCOMPARE(form.TimeLabel->text(), QString("0:00 to go"));
    QVERIFY(idleDisplayShown(form));
    QVERIFY(form.Gauge->ShowText());
    QVERIFY(!Main::AutoPlaying);
    // That next tick, run by hand, turns the timer and the percentage off.
    form.TimerTimer(form.Timer);
    QVERIFY(!form.Timer->isActive());
    QVERIFY(!form.Gauge->ShowText());
    QVERIFY(form.NamePanel->Caption().isEmpty());

    // Played to its end, Play starts it again from the start.
    QTRY_COMPARE_WITH_TIMEOUT(bar->notifyValue(), NotifyResult::Aborted,
                              kPatienceMs); // the stopped play
    notices.clear();
    press(btPlay);
    QTRY_COMPARE_WITH_TIMEOUT(notices.count(), 1, kPatienceMs);
    QCOMPARE(bar->notifyValue(), NotifyResult::Successful);
    // At the end the position stands at the length.
    QCOMPARE(bar->Position(), bar->Length());
    // A further Play from the end starts over: the position is checked to be under half the
    // length.
    press(btPlay);
    QCOMPARE(bar->Mode(), Mode::Play);
    QVERIFY2(bar->Position() < bar->Length() / 2, qPrintable(QString::number(bar->Position())));
    QVERIFY(idleDisplayHidden(form));
    QVERIFY(form.Timer->isActive());
    // Left stopped, so the window's destruction in cleanup() meets no running play.
    press(btStop);
}

// An output that stalls (its sink blocked in render, as a frozen sound server leaves it) holds
// up neither the buttons, nor a click on another file, nor the window's timer and marquee;
// once it is back the play goes on to its end.
void TestMainForm::aStalledOutputNeverFreezesTheWindow() {
    // Everything below runs while the output sink may be blocked.
    TForm1& form = *m_form;
    TMediaPlayer* bar = form.Player;
    // Registers the stalling sink and makes it the output. The scope guard releases the stall and
    // restores the default sink on any exit, including a failed check that returns early.
    stallsink::registerElement();
    media::setOutputSinkFactory("teststallsink");
    const auto restore = qScopeGuard([] {
        stallsink::release();
        media::setOutputSinkFactory(QByteArray());
    });
    // The stall lasts as long as the commands below take, which a loaded machine stretches.
    bar->device()->setOutputPatience(10 * kPatienceMs);
    chooseFolder(path("kinds"));
    QVERIFY(clickFile("tone.wav"));
    // The stall is set before Play, so the sink blocks on its first render.
    stallsink::stall();
    QSignalSpy notices(bar, &TMediaPlayer::OnNotify);
    press(btPlay);
    // Nothing is checked until the sink is really blocked.
    QTRY_VERIFY_WITH_TIMEOUT(stallsink::blocking(), kPatienceMs);

    // Each command returns with the mode changed at once, although the output is still stuck.
    press(btPause);
    QCOMPARE(bar->Mode(), Mode::Pause);
    press(btPlay);
    QCOMPARE(bar->Mode(), Mode::Play);
    press(btStop);
    QCOMPARE(bar->Mode(), Mode::Stop);
    QCOMPARE(form.TimeLabel->text(), QString("0:00 to go"));
    // Another file opens while the output is still stalled, and a video takes its rectangle.
    QVERIFY(clickFile("clip.avi"));
    QCOMPARE(bar->Mode(), Mode::Stop);
    press(btPlay);
    QCOMPARE(bar->Mode(), Mode::Play);
    // Step from Play leaves the player stopped.
    press(btStep);
    QCOMPARE(bar->Mode(), Mode::Stop);
    press(btPlay);
    // The video's play blocks on the stalled sink as well.
    QTRY_VERIFY_WITH_TIMEOUT(stallsink::blocking(), kPatienceMs);

    // The window's own timers go on: the progress timer ticks while the play waits on the
    // output, and once stopped the marquee moves.
    QVERIFY(QSignalSpy(form.Timer, &QTimer::timeout).wait(kPatienceMs));
    press(btStop);
    // After Stop, the idle display is back and its marquee must move on its own timer.
    QVERIFY(idleDisplayShown(form));
    const auto motion = form.Marque->Motion();
    QTRY_VERIFY_WITH_TIMEOUT(form.Marque->Motion().TextPos != motion.TextPos, kPatienceMs);
    // Still stalled, so the moving marquee was not waiting on the output.
    QVERIFY(stallsink::blocking());

    // Back: the video plays to its end.
    notices.clear();
    // Play is pressed while stalled and the stall is then released: the play runs to its end with
    // a Successful notice.
    press(btPlay);
    stallsink::release();
    QTRY_COMPARE_WITH_TIMEOUT(notices.count(), 1, kPatienceMs);
    QCOMPARE(bar->notifyValue(), NotifyResult::Successful);
    QCOMPARE(bar->Position(), bar->Length());
}

// A play that fails (its file cut short while it plays) shows why in the one error box, and
// the window goes on.
void TestMainForm::aPlayThatFailsShowsItsError() {
    TForm1& form = *m_form;
    TMediaPlayer* bar = form.Player;
    QDir(m_dir.path()).mkpath("cut");
    // A long file, so the play is still running when it is cut.
    const QString file = testmedia::makeWav(path("cut/long.wav"), 4000);
    QVERIFY(!file.isEmpty());
    chooseFolder(path("cut"));
    QVERIFY(clickFile("long.wav"));
    press(btPlay);
    // Playing and past 100 before the cut.
    QVERIFY(waitPlaying(100));
    // POSIX truncate returns 0 on success. Cutting to 1000 bytes leaves the rest of the file
    // unreadable while it plays.
    QCOMPARE(::truncate(paths::toNative(file).constData(), 1000), 0);
    QTRY_COMPARE_WITH_TIMEOUT(m_answerer->boxes.size(), 1, kPatienceMs);
    // The box is removed as it is checked, so cleanup() finds none left.
    const testdriver::Box box = m_answerer->boxes.takeFirst();
    QCOMPARE(box.title, QString("Dunmere Telvo Player"));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.text, QString("long.wav: The file cannot be read to its end."));
    // The failed play ends with Failure, and the next tick ends the display as after any end.
    QCOMPARE(bar->notifyValue(), NotifyResult::Failure);
    QTRY_VERIFY_WITH_TIMEOUT(!form.Timer->isActive(), kPatienceMs);
    QCOMPARE(form.TimeLabel->text(), QString("0:00 to go"));
}

// The window learns from the device whether a file has a picture: an AVI of sound alone
// plays with the idle display kept.
void TestMainForm::anAviOfSoundAloneKeepsTheIdleDisplay() {
    TForm1& form = *m_form;
    QDir(m_dir.path()).mkpath("sound");
    // ffmpeg's generated sine source, 0.8 seconds at 22050 Hz, stored as 16-bit PCM in an AVI with
    // no video stream.
    QVERIFY(!testmedia::ffmpeg(path("sound/tone.avi"),
                               {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=22050", "-t",
                                "0.8", "-c:a", "pcm_s16le"})
                 .isEmpty());
    chooseFolder(path("sound"));
    QVERIFY(clickFile("tone.avi"));
    QSignalSpy notices(form.Player, &TMediaPlayer::OnNotify);
    press(btPlay);
    // The name ends in .avi, yet the window does not treat it as a video: the kind is taken from
    // the open device.
    QVERIFY(!Main::PlayingVideo);
    QVERIFY(idleDisplayShown(form));
    QVERIFY(waitPlaying(100));
    // Checked again once the play has advanced, so the idle display is not hidden later either.
    QVERIFY(idleDisplayShown(form));
    QTRY_COMPARE_WITH_TIMEOUT(notices.count(), 1, kPatienceMs);
    QCOMPARE(form.Player->notifyValue(), NotifyResult::Successful);
}

void TestMainForm::playSetsKindsAndNameFromTheFile_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("video");
    QTest::addColumn<bool>("midi");
    // Names keep their case on this system, so the kinds are told without regard to it.
    QTest::newRow("clip.avi") << "clip.avi" << true << false;
    QTest::newRow("CLIP.AVI") << "CLIP.AVI" << true << false;
    QTest::newRow("tone.wav") << "tone.wav" << false << false;
    QTest::newRow("song.mid") << "song.mid" << false << true;
    QTest::newRow("SONG.MID") << "SONG.MID" << false << true;
}

void TestMainForm::playSetsKindsAndNameFromTheFile() {
    QFETCH(QString, file);
    QFETCH(bool, video);
    QFETCH(bool, midi);
    TForm1& form = *m_form;
    // Both flags start at the opposite of the expected values, so the checks below show that Play
    // writes them.
    Main::PlayingVideo = !video;
    Main::PlayingMidi = !midi;
    chooseFolder(path("kinds"));
    QVERIFY(clickFile(file));
    press(btPlay);
    // Each row's file plays, whatever the case of its name.
    QCOMPARE(form.Player->Mode(), Mode::Play);
    QCOMPARE(Main::PlayingVideo, video);
    QCOMPARE(Main::PlayingMidi, midi);
    QVERIFY(video ? idleDisplayHidden(form) : idleDisplayShown(form));
    // The caption keeps the path of the very file clicked, upper-cased only by the caption's rule.
    QCOMPARE(form.NamePanel->Caption(), upper(path("kinds/" + file)));
    press(btStop);
    // Stop brings the idle display back whether or not the file was a video.
    QVERIFY(idleDisplayShown(form));
}

void TestMainForm::playPressedWithNoDeviceShowsTheError() {
    TForm1& form = *m_form;
    // The space key presses the focused button even when it is shown disabled.
    form.activateWindow();
    form.Player->setFocus();
    QTRY_VERIFY(form.Player->hasFocus());
    QTest::keyClick(form.Player, Qt::Key_Space);
    // With no file open, the press raises one box with this text.
    QTRY_COMPARE_WITH_TIMEOUT(m_answerer->boxes.size(), 1, kPatienceMs);
    QCOMPARE(m_answerer->boxes[0].text, QString("No MCI device open."));
    // The failed press starts nothing: no timer, no name, the idle display kept.
    QVERIFY(!form.Timer->isActive());
    QVERIFY(form.NamePanel->Caption().isEmpty());
    QVERIFY(idleDisplayShown(form));
    // The expected box is cleared so cleanup() does not count it.
    m_answerer->boxes.clear();
}

void TestMainForm::closeWhilePlayingEndsTheWindow() {
    chooseFolder(path("kinds"));
    QVERIFY(clickFile("clip.avi"));
    press(btPlay);
    // The close happens while a video really plays.
    QVERIFY(waitPlaying(100));
    // As the program runs it: closing the window destroys it, the playing device with it.
    QPointer<TForm1> form = m_form.release();
    // With this attribute, the close started by the button deletes the window itself.
    form->setAttribute(Qt::WA_DeleteOnClose);
    QTest::mouseClick(form->CloseBtn, Qt::LeftButton);
    // The window, and the playing device with it, must be gone within the patience.
    QTRY_VERIFY_WITH_TIMEOUT(form.isNull(), kPatienceMs);
}

namespace {
// The four states of the device when the tick runs.
enum class DeviceState { Paused, Playing, Stopped, Closed };
}
// Registers the enum with the meta-type system, which a QTest data column needs.
Q_DECLARE_METATYPE(DeviceState)

void TestMainForm::timerTickAgainstEachDeviceState_data() {
    // One row per state.
    QTest::addColumn<DeviceState>("state");
    QTest::newRow("paused") << DeviceState::Paused;
    QTest::newRow("playing") << DeviceState::Playing;
    QTest::newRow("stopped") << DeviceState::Stopped;
    QTest::newRow("closed") << DeviceState::Closed;
}

// One tick, run by hand against a device brought into the given state.
void TestMainForm::timerTickAgainstEachDeviceState() {
    QFETCH(DeviceState, state);
    TForm1& form = *m_form;
    TMediaPlayer* bar = form.Player;
    chooseFolder(path("kinds"));
    QVERIFY(clickFile("clip.avi"));
    press(btPlay);
    QVERIFY(waitPlaying(300));
    // Stopped so that no real tick runs between the planting below and the hand-made one.
    form.Timer->stop(); // the ticks are made by hand here
    switch (state) {
    case DeviceState::Paused:
        press(btPause);
        break;
    case DeviceState::Playing:
        break;
    case DeviceState::Stopped:
        bar->Stop();
        break;
    case DeviceState::Closed:
        // Close leaves no open device, so the position and length reads below are skipped for it.
        bar->Close();
        break;
    }
    // Restarted so that isActive afterwards shows what the tick itself decided.
    form.Timer->start();
    // Planted values: a tick that writes the display replaces them, and one that leaves it does
    // not.
    form.Gauge->setProgress(1);
    form.TimeLabel->setText("before");

    // 0 when no device is open, since a closed device has no length or position to read.
    const qint64 length = bar->device()->isOpen() ? bar->Length() : 0;
    // Read just before the tick. The position read after it lets a moving play be bounded on both
    // sides.
    const qint64 before = bar->device()->isOpen() ? bar->Position() : 0;
    form.TimerTimer(form.Timer);
    const qint64 after = bar->device()->isOpen() ? bar->Position() : 0;

    switch (state) {
    case DeviceState::Paused:
        QVERIFY(form.Timer->isActive());
        QCOMPARE(form.Gauge->Progress(), 1);
        QCOMPARE(form.TimeLabel->text(), QString("before"));
        QVERIFY(form.Gauge->ShowText());
        QVERIFY(idleDisplayHidden(form));
        break;
    case DeviceState::Playing: {
        QVERIFY(form.Timer->isActive());
        // The play moves during the tick, so the gauge may show any position between the two
        // readings.
        QVERIFY(form.Gauge->Progress() >= before && form.Gauge->Progress() <= after);
        // Remaining time as minutes and seconds. Either reading may have been the one the tick
        // used, so both texts are allowed.
        const QStringList texts{Main::formatMinSec(qint32(length - before)) + " to go",
                                Main::formatMinSec(qint32(length - after)) + " to go"};
        QVERIFY2(texts.contains(form.TimeLabel->text()), qPrintable(form.TimeLabel->text()));
        QVERIFY(form.Gauge->ShowText());
        QVERIFY(idleDisplayHidden(form));
        break;
    }
    // A stopped or closed device gets the same treatment: the timer stops, the display resets and
    // the idle display returns.
    case DeviceState::Stopped:
    case DeviceState::Closed:
        QVERIFY(!form.Timer->isActive());
        QCOMPARE(form.Gauge->Progress(), 0);
        QCOMPARE(form.TimeLabel->text(), QString("0:00 to go"));
        QVERIFY(!form.Gauge->ShowText());
        QVERIFY(idleDisplayShown(form));
        break;
    }
    // Only an open device can be stopped; this leaves it quiet for cleanup().
    if (bar->device()->isOpen())
        bar->Stop();
}

// ---- Playing a selection in turn -------------------------------------------------------------

void TestMainForm::autoPlaysTheSelectionInListOrder() {
    TForm1& form = *m_form;
    TMediaPlayer* bar = form.Player;
    // Three files of three kinds, each short.
    chooseFolder(path("seq"));
    // Selected in another order than the list's.
    QVERIFY(clickFile("3.avi"));
    QVERIFY(clickFile("1.wav", Qt::ControlModifier));
    QVERIFY(clickFile("2.mid", Qt::ControlModifier));
    QVERIFY(form.AutoBtn->isEnabled());

    QList<Notice> seen;
    // Records the window's state at each notice. Since the state is taken after the window's
    // handling, each entry already shows the next file started.
    connect(bar, &TMediaPlayer::OnNotify, this, [&] {
        seen.append({bar->fileName(), bar->notifyValue(), Main::AutoPlaying, form.PlayIndex,
                     Main::PlayingVideo, Main::PlayingMidi, bar->device()->isOpen(),
                     idleDisplayHidden(form), form.NamePanel->Caption()});
    });
    QTest::mouseClick(form.AutoBtn, Qt::LeftButton);
    // The play list is in the file list's order, whatever order the files were selected in.
    QCOMPARE(form.PlayList, QStringList({path("seq/1.wav"), path("seq/2.mid"), path("seq/3.avi")}));
    QCOMPARE(bar->device()->fileName(), path("seq/1.wav"));
    QCOMPARE(bar->Mode(), Mode::Play);
    QVERIFY(Main::AutoPlaying);
    // PlayIndex counts the entries started: 1 once the first has begun.
    QCOMPARE(form.PlayIndex, 1);
    QVERIFY(form.Timer->isActive());
    QCOMPARE(form.NamePanel->Caption(), upper(path("seq/1.wav")));
    QCOMPARE(form.Gauge->MaxValue(), bar->Length());
    // The entry can be paused and stopped with the mouse, as after a press of Play.
    QCOMPARE(bar->enabledButtons(), MediaButtonSet({btPause, btStop, btNext, btPrev}));

    // Three notices: the end of 1.wav starts 2.mid, the end of 2.mid starts 3.avi, and the end of
    // 3.avi closes the run.
    QTRY_COMPARE_WITH_TIMEOUT(seen.size(), 3, kPatienceMs);
    QCOMPARE(seen[0].result, NotifyResult::Successful);
    QCOMPARE(seen[0].file, path("seq/2.mid"));
    QVERIFY(seen[0].autoPlaying);
    QCOMPARE(seen[0].playIndex, 2);
    QVERIFY(seen[0].midi && !seen[0].video);

    // The last entry starts with the display reset and the sequence over.
    QCOMPARE(seen[1].result, NotifyResult::Successful);
    QCOMPARE(seen[1].file, path("seq/3.avi"));
    // The sequence is over as soon as the last entry starts, so AutoPlaying is already false at
    // that notice.
    QVERIFY(!seen[1].autoPlaying);
    QCOMPARE(seen[1].playIndex, 3);
    QVERIFY(seen[1].video && !seen[1].midi);
    // The last entry, a video, is seen while it plays, under its name.
    QVERIFY(seen[1].idleHidden);
    QCOMPARE(seen[1].name, upper(path("seq/3.avi")));

    // The third notice is the last entry's own end; no file follows it.
    QCOMPARE(seen[2].result, NotifyResult::Successful);
    QCOMPARE(seen[2].file, path("seq/3.avi"));
    // After it, the next tick ends the display as after a single play.
    QTRY_VERIFY_WITH_TIMEOUT(!form.Timer->isActive(), kPatienceMs);
    QVERIFY(idleDisplayShown(form));
    QCOMPARE(form.TimeLabel->text(), QString("0:00 to go"));
    QVERIFY(!form.Gauge->ShowText());
    QVERIFY(form.NamePanel->Caption().isEmpty());
}

void TestMainForm::stopEndsTheSequence() {
    TForm1& form = *m_form;
    TMediaPlayer* bar = form.Player;
    chooseFolder(path("seq"));
    QVERIFY(clickFile("1.wav"));
    // A Shift-click selects the range from 1.wav to 3.avi, so all three are selected.
    QVERIFY(clickFile("3.avi", Qt::ShiftModifier));
    QCOMPARE(form.FileBox->SelCount(), 3);
    QSignalSpy notices(bar, &TMediaPlayer::OnNotify);
    QTest::mouseClick(form.AutoBtn, Qt::LeftButton);
    QCOMPARE(bar->Mode(), Mode::Play);
    QVERIFY(Main::AutoPlaying);

    // Stop is enabled while an entry plays, and a click on it ends the sequence.
    QVERIFY(bar->enabledButtons().contains(btStop));
    // Stop is pressed while the first entry plays.
    press(btStop);
    QCOMPARE(bar->Mode(), Mode::Stop);
    // Stop ends the sequence at once: AutoPlaying is false before any notice arrives.
    QVERIFY(!Main::AutoPlaying);
    QCOMPARE(form.TimeLabel->text(), QString("0:00 to go"));
    QCOMPARE(form.Gauge->Progress(), 0);

    QTRY_COMPARE_WITH_TIMEOUT(notices.count(), 1, kPatienceMs);
    // The stopped entry's notice is Aborted. It starts no further entry: the file stays 1.wav and
    // PlayIndex stays 1.
    QCOMPARE(bar->notifyValue(), NotifyResult::Aborted);
    QCOMPARE(bar->device()->fileName(), path("seq/1.wav"));
    QCOMPARE(form.PlayIndex, 1);
    // Nothing else starts after the display ends.
    QTRY_VERIFY_WITH_TIMEOUT(!form.Timer->isActive(), kPatienceMs);
    QCOMPARE(bar->device()->fileName(), path("seq/1.wav"));
    QCOMPARE(bar->Mode(), Mode::Stop);
}

void TestMainForm::idleDisplayReturnsWhenSoundFollowsVideo_data() {
    // The sound file follows the video either by the user's Play or as the next entry of an Auto
    // run.
    QTest::addColumn<bool>("bySequence");
    QTest::newRow("Play pressed") << false;
    QTest::newRow("next entry of a sequence") << true;
}

// A sound file started while a video's picture is shown brings the idle display back at
// once: nothing else would, since the display is reset only for a video.
void TestMainForm::idleDisplayReturnsWhenSoundFollowsVideo() {
    QFETCH(bool, bySequence);
    TForm1& form = *m_form;
    TMediaPlayer* bar = form.Player;
    chooseFolder(path("after"));
    // The video is opened first in both rows.
    QVERIFY(clickFile("1.avi"));
    if (bySequence) {
        QVERIFY(clickFile("2.wav", Qt::ControlModifier));
        QVERIFY(clickFile("3.mid", Qt::ControlModifier));
        bool idleAtSecondEntry = false;
        // The idle state is taken at the notice where 2.wav has just started, after the window
        // handled it.
        connect(bar, &TMediaPlayer::OnNotify, this, [&] {
            if (bar->fileName() == path("after/2.wav"))
                idleAtSecondEntry = idleDisplayShown(form);
        });
        QTest::mouseClick(form.AutoBtn, Qt::LeftButton);
        // The video is playing, so the idle display is hidden.
        QVERIFY(!idleDisplayShown(form));
        QTRY_COMPARE_WITH_TIMEOUT(bar->fileName(), path("after/2.wav"), kPatienceMs);
        QVERIFY(idleAtSecondEntry);
    } else {
        press(btPlay);
        // Playing is enough here; the video's picture is then up.
        QVERIFY(waitPlaying(0));
        QVERIFY(!idleDisplayShown(form));
        // Another file is opened while the video still plays.
        QVERIFY(clickFile("2.wav"));
        press(btPlay);
        QCOMPARE(bar->Mode(), Mode::Play);
        // The sound file clears the video flag and brings the idle display back at once.
        QVERIFY(!Main::PlayingVideo);
        QVERIFY(idleDisplayShown(form));
    }
    // In both rows the marquee is running again.
    QVERIFY(form.Marque->Active());
    // Closes the device, so no play outlives the test.
    bar->Close();
}

void TestMainForm::anEntryThatFailsIsRetriedAtTheNextSuccessfulNotice() {
    TForm1& form = *m_form;
    TMediaPlayer* bar = form.Player;
    // A folder of its own, removed when this test ends.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Paths far longer than 79 or 255 characters are used whole.
    const QString folder =
        dir.filePath(QString(100, 'a') + "/" + QString(100, 'b') + "/" + QString(100, 'c'));
    QVERIFY(QDir().mkpath(folder));
    const QString first = testmedia::makeWav(folder + "/1.wav", 300);
    // A file whose name is in the mask but whose contents are not media, so opening it fails.
    const QString broken = testmedia::writeFile(folder + "/2.mid", "damaged");
    const QString third = testmedia::makeWav(folder + "/3.wav", 300);
    QVERIFY(!first.isEmpty() && !broken.isEmpty() && !third.isEmpty());
    // The full path is longer than 300 characters, beyond both lengths named above.
    QVERIFY(broken.size() > 300);
    chooseFolder(folder);
    QVERIFY(clickFile("1.wav"));
    // The range takes in the broken file between the two good ones.
    QVERIFY(clickFile("3.wav", Qt::ShiftModifier));
    QCOMPARE(form.FileBox->SelCount(), 3);

    QSignalSpy notices(bar, &TMediaPlayer::OnNotify);
    QTest::mouseClick(form.AutoBtn, Qt::LeftButton);
    // The first entry starts from the full long path.
    QCOMPARE(bar->device()->fileName(), first);

    // The first entry ends; the second cannot be opened: one box, naming the entry, and the
    // sequence waits.
    QTRY_COMPARE_WITH_TIMEOUT(m_answerer->boxes.size(), 1, kPatienceMs);
    QCOMPARE(m_answerer->boxes[0].text,
             QString("2.mid: The file is not a video (AVI), wave audio (WAV) or MIDI file."));
    QVERIFY(Main::AutoPlaying);
    // The failed entry is not counted: PlayIndex stays at 1, so the same entry is tried next time.
    QCOMPARE(form.PlayIndex, 1);
    // The failed open left no device open.
    QVERIFY(!bar->device()->isOpen());
    // The tick that meets no open device ends the display, without a box of its own.
    QTRY_VERIFY_WITH_TIMEOUT(!form.Timer->isActive(), kPatienceMs);
    QCOMPARE(form.TimeLabel->text(), QString("0:00 to go"));
    QCOMPARE(m_answerer->boxes.size(), 1);

    // Mended, it is tried again at the next successful notice: a file played by hand.
    QVERIFY(!testmedia::makeMid(broken, testmedia::midiFile(480)).isEmpty());
    // A file played by hand while AutoPlaying is still on: its successful end is the next notice.
    QVERIFY(clickFile("1.wav"));
    notices.clear();
    press(btPlay);
    // The first notice is the hand-played file's end, which starts the retried entry.
    QTRY_VERIFY_WITH_TIMEOUT(!notices.isEmpty(), kPatienceMs);
    QCOMPARE(bar->device()->fileName(), broken);
    QCOMPARE(bar->Mode(), Mode::Play);
    QCOMPARE(form.NamePanel->Caption(), upper(broken));
    // The retried entry is now counted.
    QCOMPARE(form.PlayIndex, 2);
    QVERIFY(Main::PlayingMidi);
    QVERIFY(Main::AutoPlaying);
    // The sequence goes on to the third file. Starting the last entry turns AutoPlaying off.
    QTRY_COMPARE_WITH_TIMEOUT(bar->device()->fileName(), third, kPatienceMs);
    QVERIFY(!Main::AutoPlaying);
    // No second box came from the retry.
    QCOMPARE(m_answerer->boxes.size(), 1);
    m_answerer->boxes.clear();
    // Stops the last entry before cleanup().
    bar->Stop();
}

void TestMainForm::autoWithFewerThanTwoSelected_data() {
    // Rows with no file selected and with one.
    QTest::addColumn<bool>("oneSelected");
    QTest::newRow("none") << false;
    QTest::newRow("one") << true;
}

void TestMainForm::autoWithFewerThanTwoSelected() {
    QFETCH(bool, oneSelected);
    TForm1& form = *m_form;
    chooseFolder(path("seq"));
    // One row selects nothing, the other a single file.
    if (oneSelected)
        QVERIFY(clickFile("1.wav"));
    QCOMPARE(form.FileBox->SelCount(), oneSelected ? 1 : 0);
    // Planted values, to show that the refused click leaves the play list and index alone.
    form.PlayList = QStringList{"earlier"};
    form.PlayIndex = 1;

    // The button is disabled; its handler is run as a click would.
    form.AutoBtnClick(form.AutoBtn);
    QCOMPARE(m_answerer->boxes.size(), 1);
    QCOMPARE(m_answerer->boxes[0].title, QString("Information"));
    // Both rows expect this same text, whatever the count.
    QCOMPARE(m_answerer->boxes[0].text, QString("Only 1 file selected"));
    QCOMPARE(m_answerer->boxes[0].icon, QMessageBox::Information);
    QCOMPARE(form.PlayList, QStringList{"earlier"});
    QCOMPARE(form.PlayIndex, 1);
    QVERIFY(!Main::AutoPlaying);
    QVERIFY(!form.Timer->isActive());
    // With nothing clicked no device was opened (NotReady). With one file clicked it is open and
    // stopped.
    QCOMPARE(form.Player->Mode(), oneSelected ? Mode::Stop : Mode::NotReady);
    // The expected box is cleared so cleanup() does not count it.
    m_answerer->boxes.clear();
}

// Auto is the user's request to play now: the first entry starts whatever the last notice was
// (here, the Aborted notice of a stopped play).
void TestMainForm::autoAfterStopStartsAtOnce() {
    TForm1& form = *m_form;
    TMediaPlayer* bar = form.Player;
    chooseFolder(path("seq"));
    QVERIFY(clickFile("2.mid"));
    // A single play, stopped, so that the last notice is Aborted.
    press(btPlay);
    QVERIFY(waitPlaying(0));
    press(btStop);
    // The Aborted notice must have arrived before Auto is pressed.
    QTRY_COMPARE_WITH_TIMEOUT(bar->notifyValue(), NotifyResult::Aborted, kPatienceMs);

    QVERIFY(clickFile("1.wav"));
    QVERIFY(clickFile("2.mid", Qt::ControlModifier));
    // The first entry starts at the click, without waiting for a Successful notice.
    QTest::mouseClick(form.AutoBtn, Qt::LeftButton);
    QCOMPARE(bar->device()->fileName(), path("seq/1.wav"));
    QCOMPARE(bar->Mode(), Mode::Play);
    QCOMPARE(form.PlayIndex, 1);
    QCOMPARE(form.NamePanel->Caption(), upper(path("seq/1.wav")));
    // Later entries still wait for a successful notice: the first one's end.
    QTRY_COMPARE_WITH_TIMEOUT(bar->device()->fileName(), path("seq/2.mid"), kPatienceMs);
    QCOMPARE(bar->notifyValue(), NotifyResult::Successful);
    bar->Stop();
}

void TestMainForm::autoInFoldersEndingInColonOrBackslash_data() {
    // Rows for the two folders whose names end in an unusual character.
    QTest::addColumn<QString>("folder");
    QTest::newRow("colon") << "tunes:";
    QTest::newRow("backslash") << "tunes\\";
}

// Ordinary folder names here: each entry is the folder, one "/" and the name, as the file
// list's own file name is, and every entry plays.
void TestMainForm::autoInFoldersEndingInColonOrBackslash() {
    QFETCH(QString, folder);
    TForm1& form = *m_form;
    TMediaPlayer* bar = form.Player;
    chooseFolder(path(folder));
    QVERIFY(clickFile("b.wav"));
    // The file list's own file name is the folder, one "/" and the name.
    QCOMPARE(form.FileBox->FileName(), path(folder + "/b.wav"));
    // Selected second, yet it comes first in the play list.
    QVERIFY(clickFile("a.wav", Qt::ControlModifier));
    QSignalSpy notices(bar, &TMediaPlayer::OnNotify);
    QTest::mouseClick(form.AutoBtn, Qt::LeftButton);
    QCOMPARE(form.PlayList, QStringList({path(folder + "/a.wav"), path(folder + "/b.wav")}));
    QCOMPARE(bar->Mode(), Mode::Play);
    // Two notices: the end of a.wav starts b.wav, then b.wav ends.
    QTRY_COMPARE_WITH_TIMEOUT(notices.count(), 2, kPatienceMs);
    QCOMPARE(bar->device()->fileName(), path(folder + "/b.wav"));
    QCOMPARE(bar->notifyValue(), NotifyResult::Successful);
    // No box came up: both entries opened under those folder names.
    QVERIFY(m_answerer->boxes.isEmpty());
}

// The index of the next entry does not wrap past 32,767 entries.
void TestMainForm::aSelectionOfAnySizePlaysInTurn() {
    TForm1& form = *m_form;
    TMediaPlayer* bar = form.Player;
    // 32769 entries, all the same short sound except the last, which is the MIDI file.
    form.PlayList = QStringList(32769, path("seq/1.wav"));
    form.PlayList.last() = path("seq/2.mid");
    // As if 32767 entries had already started, the largest value of a signed 16-bit number.
    form.PlayIndex = 32767;
    // The sequence is set up by hand, with no clicks.
    Main::AutoPlaying = true;
    QCOMPARE(bar->notifyValue(), NotifyResult::Successful);
    // The notice handler is run directly. The bar's value is Successful, checked just above, so
    // the next entry starts.
    form.PlayerNotify(bar);
    QCOMPARE(bar->device()->fileName(), path("seq/1.wav"));
    // 32767 + 1 = 32768: the index goes past 16 bits without wrapping to a negative number.
    QCOMPARE(form.PlayIndex, 32768);
    QVERIFY(Main::AutoPlaying);
    // The next end starts entry 32769, the last, and the sequence is over.
    QTRY_COMPARE_WITH_TIMEOUT(bar->device()->fileName(), path("seq/2.mid"), kPatienceMs);
    QCOMPARE(form.PlayIndex, 32769);
    QVERIFY(!Main::AutoPlaying);
    // Stops the last entry before cleanup().
    bar->Stop();
}

void TestMainForm::stepAndBackShowTheirFrame_data() {
    // Each row presses one frame button.
    QTest::addColumn<int>("button");
    QTest::newRow("Step") << int(btStep);
    QTest::newRow("Back") << int(btBack);
}

// A frame that the device shows is seen: the idle display gives way to it, and comes back on
// Stop or when another file is opened.
void TestMainForm::stepAndBackShowTheirFrame() {
    QFETCH(int, button);
    TForm1& form = *m_form;
    TMediaPlayer* bar = form.Player;
    chooseFolder(path("kinds"));
    QVERIFY(clickFile("clip.avi"));
    // Moved to 400 first, so both Step and Back have room to move.
    bar->device()->seek(400);
    press(TMPBtnType(button));
    // One press moves the position by 40: 400 + 40 = 440 for Step, 400 - 40 = 360 for Back.
    QCOMPARE(bar->Position(), button == btStep ? 440 : 360);
    // The shown frame hides the idle display although nothing plays.
    QVERIFY(idleDisplayHidden(form));
    QTRY_VERIFY_WITH_TIMEOUT(
        bar->videoDisplay()->isVisible() && !bar->videoDisplay()->frame().isNull(), kPatienceMs);
    // A frame step does not start the progress timer.
    QVERIFY(!form.Timer->isActive());
    // Opening a sound file brings the idle display back over the frame.
    QVERIFY(clickFile("tone.wav"));
    QVERIFY(idleDisplayShown(form));

    // Played on from the frame and stopped: back as after any play.
    QVERIFY(clickFile("clip.avi"));
    // The frame is shown again, then played on.
    press(TMPBtnType(button));
    QVERIFY(idleDisplayHidden(form));
    press(btPlay);
    QVERIFY(waitPlaying(0));
    QVERIFY(idleDisplayHidden(form));
    // Stop after playing on brings the idle display back, as after any play.
    press(btStop);
    QVERIFY(idleDisplayShown(form));
}

// A sound file played after a video has ended leaves the marquee as it runs: its caption goes
// on from where it is, instead of jumping back to the right edge.
void TestMainForm::soundAfterAnEndedVideoLeavesTheMarqueeRunning() {
    TForm1& form = *m_form;
    TMediaPlayer* bar = form.Player;
    chooseFolder(path("after"));
    QVERIFY(clickFile("1.avi"));
    press(btPlay);
    // The video is played to its end, when the timer has stopped and the idle display is back.
    QTRY_VERIFY_WITH_TIMEOUT(!form.Timer->isActive(), kPatienceMs);
    QVERIFY(idleDisplayShown(form));
    // The marquee's width, where the caption enters from the right.
    const int edge = form.Marque->width();
    // The caption must have moved more than 30 pixels in from the right edge, so a jump back would
    // show.
    QTRY_VERIFY_WITH_TIMEOUT(form.Marque->Motion().TextPos < edge - 30, kPatienceMs);
    // The marquee's timer, kept to show it is not restarted.
    const int timer = form.Marque->TimerID();

    QVERIFY(clickFile("2.wav"));
    press(btPlay);
    QCOMPARE(bar->Mode(), Mode::Play);
    QVERIFY(idleDisplayShown(form));
    // The same timer: the marquee was left as it runs, not started again.
    QCOMPARE(form.Marque->TimerID(), timer);
    // Still at least 20 pixels in from the edge. A reset to the right edge would fail this check.
    QVERIFY(form.Marque->Motion().TextPos < edge - 20);
    bar->Stop();
}

void TestMainForm::namesShowAsTheListShowsThem_data() {
    // The name is given as the folder stores it, and shown is what the list displays for it.
    QTest::addColumn<QString>("name"); // as the folder holds it
    QTest::addColumn<QString>("shown");
    // The name is built from native bytes, so it matches the file made in initTestCase.
    QTest::newRow("not UTF-8") << paths::fromNative("caf\xe9.wav")
                               << QString::fromUtf8("caf\xef\xbf\xbd.wav");
    // For this name, the stored and shown forms are the same.
    QTest::newRow("beyond the BMP") << QString::fromUtf8("\xf0\x9f\x8e\xb5 song.wav")
                                    << QString::fromUtf8("\xf0\x9f\x8e\xb5 song.wav");
}

// The file list and the name panel show a name alike: readable, each character whole.
void TestMainForm::namesShowAsTheListShowsThem() {
    QFETCH(QString, name);
    QFETCH(QString, shown);
    TForm1& form = *m_form;
    chooseFolder(path("names"));
    // Exactly one list item shows the expected text.
    QList<QListWidgetItem*> items = form.FileBox->findItems(shown, Qt::MatchExactly);
    QCOMPARE(items.size(), 1);
    // The click is made by the name as the folder holds it.
    QVERIFY(clickFile(name));
    press(btPlay);
    QCOMPARE(form.Player->Mode(), Mode::Play);
    // The name panel shows the same form as the list, upper-cased with the rest of the path.
    QCOMPARE(form.NamePanel->Caption(), upper(path("names/") + shown));
    form.Player->Stop();
}

// ---- Volume ------------------------------------------------------------------------------------

void TestMainForm::volKnobSetsLabelAndDeviceLevel_data() {
    // Each row gives a knob position, whether MIDI plays, and the device the knob must set.
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("midi");
    QTest::addColumn<unsigned>("device");
    QTest::newRow("1, wave") << 1 << false << aux::kWaveDevice;
    QTest::newRow("10, wave") << 10 << false << aux::kWaveDevice;
    QTest::newRow("3, midi") << 3 << true << aux::kMidiDevice;
    QTest::newRow("10, midi") << 10 << true << aux::kMidiDevice;
}

void TestMainForm::volKnobSetsLabelAndDeviceLevel() {
    QFETCH(int, position);
    QFETCH(bool, midi);
    QFETCH(unsigned, device);
    TForm1& form = *m_form;
    // The two devices are 0 and 1, so 1 - device is the other one.
    const unsigned other = 1 - device;
    // A marker level on the other device; it must survive the knob change unchanged.
    aux::auxSetVolume(other, 0x12345678);
    // The flag decides which device the knob sets.
    Main::PlayingMidi = midi;
    // The position is set in code, as turning the knob would.
    form.VolKnob->SetPosition(qint16(position));
    QCOMPARE(form.VolSetting->text(), QString("Vol = %1").arg(position));
    // 6553 per step, written to both 16-bit halves. Position 10 gives 65530 in each half, and
    // position 1 gives 6553.
    const quint32 level = quint32(position) * 6553;
    QCOMPARE(aux::auxGetVolume(device), level | level << 16);
    // The other device keeps its marker: the knob sets only one device.
    QCOMPARE(aux::auxGetVolume(other), 0x12345678u);
}

void TestMainForm::volKnobChangesTheHeardLevel_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<unsigned>("device");
    // Wave audio uses device 0 and MIDI device 1.
    QTest::newRow("wave audio, device 0") << "tone.wav" << aux::kWaveDevice;
    QTest::newRow("MIDI, device 1") << "song.mid" << aux::kMidiDevice;
}

void TestMainForm::volKnobChangesTheHeardLevel() {
    QFETCH(QString, file);
    QFETCH(unsigned, device);
    TForm1& form = *m_form;
    TMediaPlayer* bar = form.Player;
    chooseFolder(path("kinds"));
    QVERIFY(clickFile(file));
    // Each signal carries a level as its second argument, which the checks below treat as
    // decibels.
    QSignalSpy levels(bar->device(), &media::MediaDevice::outputLevel);
    press(btPlay);
    // The file's kind chose the device, matching the row.
    QCOMPARE(Main::PlayingMidi, device == aux::kMidiDevice);

    // The loudest of a few 50 ms stretches, skipping the first ones heard after a change.
    const auto loudest = [&](int skip, int count) {
        levels.clear();
        if (!QTest::qWaitFor([&] { return levels.count() >= skip + count; }, kPatienceMs))
            return -1000.0;
        double top = -1000;
        for (int i = skip; i < levels.count(); ++i)
            top = qMax(top, levels.at(i).at(1).toDouble());
        return top;
    };
    // Two readings are skipped, so the start of the play is left out.
    const double start = loudest(2, 6); // at the knob's starting level
    QVERIFY2(start > -50, qPrintable(QString::number(start)));

    form.VolKnob->SetPosition(2); // a gain (2 / 7) cubed of the start's, about -33 dB
    QCOMPARE(form.VolSetting->text(), QString("Vol = 2"));
    // 2 * 6553 = 13106 in both halves.
    QCOMPARE(aux::auxGetVolume(device), 13106u | 13106u << 16);
    // The other device stays at the knob's starting level.
    QCOMPARE(aux::auxGetVolume(1 - device), Main::knobVolume(7));
    // Three readings are skipped after the change.
    const double low = loudest(3, 6);
    // Must be at least 25 dB below the start.
    QVERIFY2(low < start - 25, qPrintable(QString("%1 dB, then %2 dB").arg(start).arg(low)));
    // Quieter, but still above -100, so the sound is lowered and not cut off.
    QVERIFY2(low > -100, qPrintable(QString::number(low))); // quieter, not silenced
    bar->Stop();
}

// ---- Help and About ----------------------------------------------------------------------------

void TestMainForm::helpReachesTheViewer_data() {
    // One row per control, plus one for the Help button.
    QTest::addColumn<QString>("focus"); // the control F1 is pressed on; empty: the Help button
    QTest::newRow("F1 on FileBox") << "FileBox";
    QTest::newRow("F1 on DirBox") << "DirBox";
    QTest::newRow("F1 on DriveBox") << "DriveBox";
    QTest::newRow("F1 on Player") << "Player";
    QTest::newRow("F1 on CloseBtn") << "CloseBtn";
    QTest::newRow("Help button") << "";
}

void TestMainForm::helpReachesTheViewer() {
    QFETCH(QString, focus);
    TForm1& form = *m_form;
    // Closed by cleanup() after any earlier help test, so the viewer must not already be showing.
    QVERIFY(!help::HelpViewer::instance() || !help::HelpViewer::instance()->isVisible());
    form.activateWindow();
    // Keys reach a control only in the active window.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    if (focus.isEmpty()) {
        QTest::mouseClick(form.HelpBtn, Qt::LeftButton);
    } else {
        auto* control = form.findChild<QWidget*>(focus);
        QVERIFY(control);
        control->setFocus();
        QTRY_VERIFY(control->hasFocus());
        // Watches the control itself, to show that F1 reaches it as well as opening help.
        KeyRecorder recorder;
        control->installEventFilter(&recorder);
        QTest::keyClick(control, Qt::Key_F1);
        // Removed before the recorder goes out of scope at the end of this branch.
        control->removeEventFilter(&recorder);
        QCOMPARE(recorder.keys, QList<int>{Qt::Key_F1}); // passed on to the control
    }
    QVERIFY(help::HelpViewer::instance());
    QTRY_VERIFY(help::HelpViewer::instance()->isVisible());
    // Every row opens the same page.
    QVERIFY2(help::HelpViewer::instance()->page().endsWith("/index.html"),
             qPrintable(help::HelpViewer::instance()->page()));
    // Nothing else happens: no file opened, the window still there.
    QVERIFY(form.isVisible());
}

void TestMainForm::aboutIsModalWhileTheWindowTicks() {
    // The timer and marquee must keep running behind the About window.
    TForm1& form = *m_form;
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    // Counts the ticks that arrive while the About window is open.
    QSignalSpy ticks(form.Timer, &QTimer::timeout);
    form.Timer->start(); // with no device open, its first tick ends the play display
    // A planted text that the first tick replaces.
    form.TimeLabel->setText("before");
    // The caption's position when the test starts, so any later movement counts.
    const int textAtStart = form.Marque->Motion().TextPos;

    QString caption, product, version;
    bool wasModal = false;
    int marqueMoves = 0;
    // Called for each modal window other than a message box. Returning false leaves it open to be
    // offered again. The counts and texts are taken on every call.
    m_answerer->onOther = [&](QWidget* modal) {
        auto* box = qobject_cast<TAboutBox*>(modal);
        // Any other modal window is left alone.
        if (!box)
            return false;
        wasModal = box->isModal();
        caption = box->windowTitle();
        product = box->ProductName->text();
        version = box->Version->text();
        // Adds 1 once the marquee's caption has moved from where it was.
        marqueMoves += form.Marque->Motion().TextPos != textAtStart;
        // Closed with Enter once the window's timer has ticked behind it.
        if (ticks.isEmpty() || marqueMoves == 0)
            return false;
        // Enter closes the About window once a tick has come and the marquee has moved.
        QTest::keyClick(box, Qt::Key_Return);
        return true;
    };
    // The click returns only after the modal About window has closed.
    QTest::mouseClick(form.AboutBtn, Qt::LeftButton);
    // Back here only when the About window has closed.
    QVERIFY(wasModal);
    QCOMPARE(caption, QString("About Dunmere Telvo Player"));
    QCOMPARE(product, QString("Dunmere Telvo Player"));
    QCOMPARE(version, QString("Version 1.1"));
    // The timer ticked while the About window was open, and its first tick with no device open
    // turned it off.
    QVERIFY(!ticks.isEmpty());
    QVERIFY(!form.Timer->isActive());
    QCOMPARE(form.TimeLabel->text(), QString("0:00 to go"));
    QVERIFY(marqueMoves > 0);
    // No modal window is left, and the main window gets the focus back.
    QVERIFY(!QApplication::activeModalWidget());
    QTRY_COMPARE(QApplication::activeWindow(), &form);
    // Cleared, so the lambda's references to locals do not outlive this test.
    m_answerer->onOther = nullptr;
}

int main(int argc, char** argv) {
    // The program's own application object, so the window runs under it as it does in the program.
    TApplication app(argc, argv);
    TestMainForm test;
    // Runs every slot of the test class with the command-line options Qt Test accepts.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainform.moc"
