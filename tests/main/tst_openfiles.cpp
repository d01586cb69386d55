// Ways into the player window from outside its lists: files and folders handed to it (the
// command line, a later copy, a drop), a double-click or Enter on a file, the place kept in
// the settings, and the MIDI files listed under each of their names; over real media files on
// the offscreen platform.
#include "application.h"
#include "auxaudio.h"
#include "errorguard.h"
#include "mainform.h"
#include "playerlogic.h"
#include "testmedia.h"
#include "testsupport.h"
#include "windowdriver.h"

#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>
#include <utility>

using media::Mode;
using testsupport::kPatienceMs;

// Each test gets a new window from init and loses it in cleanup, so no test sees another's
// selection, folder or player state. The media folder, with its open/ and other/ subfolders, is
// built once and shared by every test.
class TestOpenFiles : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void midiUnderEachName();
    void openPaths_data();
    void openPaths();
    void dropDoesWhatTheCommandLineDoes();
    void doubleClickAndEnterPlay();
    void placeComesBack_data();
    void placeComesBack();
    void unwritablePlaceDoesNotStopThePlayer();

private:
    // Resolves a name relative to the shared temporary folder, so "open/a.wav" becomes that file
    // inside it; the data tables list only such relative names.
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QStringList paths(const QStringList& names) const {
        QStringList full;
        for (const QString& name : names)
            full << path(name);
        return full;
    }
    // Walks the rows top to bottom, so the result follows the list's own order and not the order
    // in which rows were selected.
    QStringList selectedNames() const {
        QStringList names;
        for (int i = 0; i < m_form->FileBox->count(); ++i) {
            if (m_form->FileBox->Selected(i))
                names << m_form->FileBox->Item(i);
        }
        return names;
    }
    // Polls until this file is open and in Play mode, giving up after kPatienceMs with false; a
    // check that expects false therefore always waits out the full patience.
    bool playing(const QString& file) const {
        TMediaPlayer* bar = m_form->Player;
        return QTest::qWaitFor([&] { return bar->fileName() == file && bar->Mode() == Mode::Play; },
                               kPatienceMs);
    }
    // std::exchange empties the answerer's record as it reads it, so each box is reported once: a
    // box checked by a test is not reported again in cleanup.
    QStringList takeBoxes() {
        QStringList texts;
        for (const testdriver::Box& box : std::exchange(m_answerer->boxes, {}))
            texts << box.text;
        return texts;
    }

    QTemporaryDir m_dir;
    // The folder a freshly built window shows, which is what the tests expect whenever nothing
    // they do is meant to change the folder.
    QString m_start;
    // Created before the window in init and destroyed after it in cleanup, so boxes raised while
    // the window is built or torn down are recorded too.
    std::unique_ptr<testdriver::ModalAnswerer> m_answerer;
    std::unique_ptr<TForm1> m_form;
};

// Each maker returns the path it wrote, or an empty string on failure, which the loop at the end
// checks. bad.wav has a media name but text inside, notes.txt is a kind the player does not play,
// and x.wav sits in a second folder so that one row can give files from two folders.
void TestOpenFiles::initTestCase() {
    QVERIFY(m_dir.isValid());
    media::setSilentOutput(true);
    using namespace testmedia;
    QDir(m_dir.path()).mkpath("open");
    QDir(m_dir.path()).mkpath("other");
    const QStringList made = {
        makeWav(path("open/a.wav"), 3000),
        makeMid(path("open/b.mid"), midiFile(480)),
        makeAvi(path("open/c.avi"), 3000, 160, 120),
        makeMid(path("open/d.midi"), midiFile(480)),
        makeMid(path("open/E.KAR"), midiFile(480)),
        makeMid(path("open/f.Rmi"), midiFile(480)),
        writeFile(path("open/bad.wav"), "not a media file at all"),
        writeFile(path("open/notes.txt"), "text"),
        makeWav(path("other/x.wav"), 300),
    };
    for (const QString& file : made)
        QVERIFY(!file.isEmpty());
}

// These flags belong to Main and not to the window, so they outlive each window; a test that set
// them would otherwise leak into the next one.
void TestOpenFiles::init() {
    Main::PlayingVideo = false;
    Main::PlayingMidi = false;
    Main::AutoPlaying = false;
    m_answerer = std::make_unique<testdriver::ModalAnswerer>();
    m_form = std::make_unique<TForm1>();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    m_start = m_form->DirBox->Directory();
}

// The window goes first so that boxes raised while it closes are still collected; any box the test
// did not take with takeBoxes fails the test just run.
void TestOpenFiles::cleanup() {
    m_form.reset();
    const QStringList unexpected = takeBoxes();
    m_answerer.reset();
    QVERIFY2(unexpected.isEmpty(), qPrintable("unexpected box: " + unexpected.value(0)));
}

// The listing takes every MIDI name in any letter case and the damaged bad.wav, but leaves out
// notes.txt. The expected order puts "E.KAR" after "d.midi", so the list ignores case when it
// sorts.
void TestOpenFiles::midiUnderEachName() {
    m_form->DirBox->setDirectory(path("open"));
    QStringList listed;
    for (int i = 0; i < m_form->FileBox->count(); ++i)
        listed << m_form->FileBox->Item(i);
    QCOMPARE(listed,
             QStringList({"a.wav", "b.mid", "bad.wav", "c.avi", "d.midi", "E.KAR", "f.Rmi"}));
}

// One row per way of handing paths to the window; inTurn covers both Main::AutoPlaying and whether
// the AutoBtn is enabled.
void TestOpenFiles::openPaths_data() {
    QTest::addColumn<QStringList>("given");
    QTest::addColumn<QString>("folder"); // empty: the start folder
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QString>("plays"); // empty: nothing
    QTest::addColumn<bool>("inTurn");
    QTest::addColumn<QString>("box"); // empty: none

    // A single good file shows its folder, selects it and plays it, with no play in turn.
    QTest::newRow("one file") << QStringList{"open/c.avi"} << "open" << QStringList{"c.avi"}
                              << "open/c.avi" << false << "";
    // In the list's order, the files of the first one's folder only.
    QTest::newRow("several") << QStringList{"open/c.avi", "other/x.wav", "open/a.wav"} << "open"
                             << QStringList{"a.wav", "c.avi"} << "open/a.wav" << true << "";
    // A folder alone is only shown: nothing is selected and nothing plays.
    QTest::newRow("a folder") << QStringList{"other"} << "other" << QStringList() << "" << false
                              << "";
    // A missing file leaves the start folder in place and raises one box naming it.
    QTest::newRow("not there") << QStringList{"open/gone.wav"} << "" << QStringList() << "" << false
                               << "gone.wav cannot be found";
    QTest::newRow("not a kind the player plays")
        << QStringList{"open/notes.txt"} << "" << QStringList() << "" << false
        << "notes.txt cannot be played";
    // The damaged file is handled as a click would handle it: its folder is shown and it is
    // selected, but nothing plays and one box reports it.
    QTest::newRow("damaged, as a click on it")
        << QStringList{"open/bad.wav"} << "open" << QStringList{"bad.wav"} << "" << false
        << "not a video";
    // The missing path costs only its box; the good file still opens, and with one file left
    // nothing plays in turn.
    QTest::newRow("one not there, one good")
        << QStringList{"open/gone.wav", "open/a.wav"} << "open" << QStringList{"a.wav"}
        << "open/a.wav" << false << "gone.wav cannot be found";
}

void TestOpenFiles::openPaths() {
    QFETCH(QStringList, given);
    QFETCH(QString, folder);
    QFETCH(QStringList, selected);
    QFETCH(QString, plays);
    QFETCH(bool, inTurn);
    QFETCH(QString, box);

    guarded([&] { m_form->openPaths(paths(given)); })();
    // An empty folder column means the start folder; the file list must then show the same folder
    // as the directory box.
    QCOMPARE(m_form->DirBox->Directory(), folder.isEmpty() ? m_start : path(folder));
    QCOMPARE(m_form->FileBox->Directory(), m_form->DirBox->Directory());
    QCOMPARE(selectedNames(), selected);
    if (!plays.isEmpty()) {
        QVERIFY2(playing(path(plays)), qPrintable(m_form->Player->fileName()));
        QCOMPARE(m_form->NamePanel->Caption(), Main::playingText(path(plays)));
        // The timer runs only while something plays.
        QCOMPARE(m_form->Timer->isActive(), true);
        // Played as the Play button plays: Pause and Stop answer.
        QVERIFY(m_form->Player->enabledButtons().contains(btStop));
    } else {
        QVERIFY(m_form->Player->Mode() != Mode::Play);
    }
    QCOMPARE(Main::AutoPlaying, inTurn);
    QCOMPARE(m_form->AutoBtn->isEnabled(), inTurn);
    // Boxes are taken here so that the expected box is not reported again by cleanup; the check
    // matches only part of the text, so a box must merely contain the row's words.
    const QStringList boxes = takeBoxes();
    if (box.isEmpty()) {
        QCOMPARE(boxes, QStringList());
    } else {
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.first().contains(box), qPrintable(boxes.first()));
    }
}

// A real drop event on the window: files as the command line gives them; a folder; what is
// not a local file is refused.
void TestOpenFiles::dropDoesWhatTheCommandLineDoes() {
    // The enter event goes first and a refused enter means no drop is sent, as with a real drag;
    // the result is whether the drop itself was accepted. Both events are sent synchronously, so
    // the local mime data outlives them.
    const auto drop = [this](const QList<QUrl>& urls) {
        QMimeData data;
        data.setUrls(urls);
        const QPoint at = m_form->FileBox->geometry().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_form.get(), &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_form.get(), &dropped);
        return dropped.isAccepted();
    };
    // A remote URL is refused at the enter event, and the folder stays as it was.
    QVERIFY(!drop({QUrl("https://example.org/a.wav")}));
    QCOMPARE(m_form->DirBox->Directory(), m_start);

    QVERIFY(drop({QUrl::fromLocalFile(path("other"))}));
    QCOMPARE(m_form->DirBox->Directory(), path("other"));

    // Two files from one folder: both are selected, the first plays, and because there are two the
    // play goes on in turn; the MIDI flag follows the kind that plays.
    QVERIFY(
        drop({QUrl::fromLocalFile(path("open/b.mid")), QUrl::fromLocalFile(path("open/d.midi"))}));
    QCOMPARE(m_form->DirBox->Directory(), path("open"));
    QCOMPARE(selectedNames(), QStringList({"b.mid", "d.midi"}));
    QVERIFY(playing(path("open/b.mid")));
    QVERIFY(Main::AutoPlaying);
    QVERIFY(Main::PlayingMidi);

    // Into the folder shown already: the file dropped replaces the selection.
    QVERIFY(drop({QUrl::fromLocalFile(path("open/a.wav"))}));
    QCOMPARE(selectedNames(), QStringList{"a.wav"});
    QVERIFY(playing(path("open/a.wav")));
}

// Opens the open/ folder, then checks a real double-click, Enter on a selected file, and Enter
// with the focused file not selected.
void TestOpenFiles::doubleClickAndEnterPlay() {
    TFileListBox* files = m_form->FileBox;
    m_form->DirBox->setDirectory(path("open"));
    const auto itemCentre = [files](const QString& name) {
        const QList<QListWidgetItem*> found = files->findItems(name, Qt::MatchExactly);
        return found.isEmpty() ? QPoint() : files->visualItemRect(found.first()).center();
    };
    // The events of a real double-click: press, release, press, double-click, release.
    QTest::mouseClick(files->viewport(), Qt::LeftButton, Qt::NoModifier, itemCentre("a.wav"));
    QTest::mouseDClick(files->viewport(), Qt::LeftButton, Qt::NoModifier, itemCentre("a.wav"));
    QTest::mouseRelease(files->viewport(), Qt::LeftButton, Qt::NoModifier, itemCentre("a.wav"));
    QVERIFY(playing(path("open/a.wav")));
    QCOMPARE(m_form->NamePanel->Caption(), Main::playingText(path("open/a.wav")));

    // Enter on the clicked file plays it; a file that plays already is not opened again.
    QVERIFY(testdriver::clickFile(files, "c.avi"));
    // Clicking c.avi replaces a.wav as the open file, so a.wav no longer plays; this check waits
    // the whole patience before it passes.
    QVERIFY(!playing(path("open/a.wav")));
    files->setFocus();
    QTest::keyClick(files, Qt::Key_Return);
    QVERIFY(playing(path("open/c.avi")));
    QVERIFY(Main::PlayingVideo);
    // Enter on the file that already plays must not start it over: its position may only stay or
    // grow.
    const qint64 before = m_form->Player->Position();
    QTest::keyClick(files, Qt::Key_Enter, Qt::KeypadModifier);
    QVERIFY(m_form->Player->Position() >= before);

    // With the focused file not selected, Enter does nothing.
    files->setSelected(files->ItemIndex(), false);
    testdriver::pressButton(m_form->Player, btStop);
    QTest::keyClick(files, Qt::Key_Return);
    QVERIFY(m_form->Player->Mode() != Mode::Play);
}

// Each row is the raw content of the settings file, then the folder, knob position and label the
// window must show after reading it.
void TestOpenFiles::placeComesBack_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("folder"); // empty: the start folder
    QTest::addColumn<int>("knob");
    QTest::addColumn<QString>("label");

    // The folder is written in native bytes so that the same path comes back when the file is
    // read.
    const QByteArray other = QFile::encodeName(path("other"));
    QTest::newRow("kept") << "[place]\nfolder=" + other + "\nknob=3\n"
                          << "other" << 3 << "Vol = 3";
    // The folder and the level are read on their own: a folder that is gone keeps the start folder
    // but the level 10 still comes back.
    QTest::newRow("folder gone") << "[place]\nfolder=" + other + "/gone\nknob=10\n"
                                 << "" << 10 << "Vol = 10";
    // A relative folder is not used, and 11 is out of range; here and in the rows below, every
    // level that cannot be used gives 7.
    QTest::newRow("relative folder, level out of range")
        << QByteArray("[place]\nfolder=other\nknob=11\n") << "" << 7 << "Vol = 7";
    QTest::newRow("not a number") << QByteArray("[place]\nknob=loud\n") << "" << 7 << "Vol = 7";
    // The array holds a null byte, so its length is given explicitly; sizeof minus one drops only
    // the terminating null.
    static const char garbage[] = "\x00\xff[[[\n=\n\x01place/knob\x02=2";
    QTest::newRow("garbage") << QByteArray(garbage, sizeof garbage - 1) << "" << 7 << "Vol = 7";
    // A null array skips the write below, so no settings file exists at all.
    QTest::newRow("no file") << QByteArray() << "" << 7 << "Vol = 7";
}

// Each row uses its own settings folder; the inner block destroys the first QSettings, which
// writes out its changes, before a second window reads the same file.
void TestOpenFiles::placeComesBack() {
    QFETCH(QByteArray, file);
    QFETCH(QString, folder);
    QFETCH(int, knob);
    QFETCH(QString, label);
    QTemporaryDir config;
    const QString store = config.filePath("telvo.conf");
    if (!file.isNull())
        QVERIFY(!testmedia::writeFile(store, file).isEmpty());
    {
        QSettings settings(store, QSettings::IniFormat);
        m_form->rememberPlaceIn(&settings);
        QCOMPARE(m_form->DirBox->Directory(), folder.isEmpty() ? m_start : path(folder));
        QCOMPARE(m_form->VolKnob->Position(), knob);
        QCOMPARE(m_form->VolSetting->text(), label);
        // Both outputs at the level brought back.
        QCOMPARE(aux::auxGetVolume(aux::kMidiDevice), Main::knobVolume(knob));
        QCOMPARE(aux::auxGetVolume(aux::kWaveDevice), Main::knobVolume(knob));

        // What changes is kept for the next start.
        m_form->DirBox->setDirectory(path("open"));
        m_form->VolKnob->SetPosition(2);
    }
    // A new window started over the same file must bring back what the first window changed after
    // reading it: folder open/ and level 2.
    m_form = std::make_unique<TForm1>();
    QSettings settings(store, QSettings::IniFormat);
    m_form->rememberPlaceIn(&settings);
    QCOMPARE(m_form->DirBox->Directory(), path("open"));
    QCOMPARE(m_form->VolKnob->Position(), 2);
}

// A settings folder that cannot be made (a file is in the way, which stops root as well).
void TestOpenFiles::unwritablePlaceDoesNotStopThePlayer() {
    QTemporaryDir config;
    QVERIFY(!testmedia::writeFile(config.filePath("file"), "x").isEmpty());
    QSettings settings(config.filePath("file/telvo.conf"), QSettings::IniFormat);
    // After the place is kept in unwritable settings, the window still changes folder and level,
    // and the label follows the knob; the failure shows only in the settings status.
    m_form->rememberPlaceIn(&settings);
    m_form->DirBox->setDirectory(path("other"));
    m_form->VolKnob->SetPosition(4);
    QCOMPARE(m_form->VolSetting->text(), QString("Vol = 4"));
    QVERIFY(settings.status() != QSettings::NoError);
}

// TApplication is built by hand instead of by QTEST_MAIN, then the test object runs over it.
int main(int argc, char** argv) {
    TApplication app(argc, argv);
    TestOpenFiles test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_openfiles.moc"
