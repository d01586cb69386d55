// A folder of odd and broken files, used through the player window as a user does: the folder
// is chosen in the folder list, the file clicked in the file list and Play pressed on the
// button bar. Every file either plays or shows one error box soon after; what cannot be
// played is not listed at all; and after each the window still plays a good file to its end.
// One window serves the whole table, as in a session: each file is opened right after a video
// has played to its end on the same device.
#include "application.h"
#include "mainform.h"
#include "nativepath.h"
#include "testmedia.h"
#include "testsupport.h"
#include "windowdriver.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using media::Mode;
using media::NotifyResult;

namespace {

using testdriver::clickFile;
using testdriver::pressButton;
using testsupport::kPatienceMs;

// An error shows within this of the user's action. The device's own waits give up after 10 s;
// an error that comes from one of them would be missed, while the slowest honest failure
// (a file opened and rejected under the sanitizer run, on two busy cores) takes well under it.
constexpr int kBoxWaitMs = 5000;

// What a row's file does in the window.
enum class Outcome {
    Plays,        // plays to its end with a Successful notice
    Fails,        // one error box, at the click or at Play
    PlaysOrFails, // a damaged file that the decoder may still play part of
    NotListed,    // not a regular file: the file list leaves it out
};

// What happens between choosing the folder and clicking the file.
enum class Meanwhile { Nothing, FileRemoved, FolderRemoved };

// Makes the row's entry in folder and answers its name as the file list shows it.
using Maker = std::function<QString(const QString& folder)>;

QByteArray native(const QString& path) {
    return paths::toNative(path);
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Stores a little-endian 32-bit value at offset.
void putLE32(QByteArray& bytes, int offset, quint32 value) {
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = char((value >> (8 * i)) & 0xFF);
}

} // namespace

Q_DECLARE_METATYPE(Outcome)
Q_DECLARE_METATYPE(Meanwhile)
Q_DECLARE_METATYPE(Maker)

class TestBadInput : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void eachFilePlaysOrShowsOneError_data();
    void eachFilePlaysOrShowsOneError();

private:
    // Plays the good file from another folder to its end, as the user's next choice.
    void playGoodFile();

    QTemporaryDir m_dir;
    QString m_good;
    int m_rows = 0;
    std::unique_ptr<testdriver::ModalAnswerer> m_answerer;
    std::unique_ptr<TForm1> m_form;
};

void TestBadInput::initTestCase() {
    QVERIFY(m_dir.isValid());
    media::setSilentOutput(true);
    QVERIFY(QDir(m_dir.path()).mkpath("good"));
    m_good = m_dir.filePath("good");
    QVERIFY(!testmedia::makeAvi(m_good + "/good.avi", 300, 64, 48).isEmpty());
    m_answerer = std::make_unique<testdriver::ModalAnswerer>();
    m_form = std::make_unique<TForm1>();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    playGoodFile();
}

void TestBadInput::cleanupTestCase() {
    m_form.reset();
    m_answerer.reset();
    // QTemporaryDir cannot remove names that are not UTF-8.
    std::filesystem::remove_all(native(m_dir.path()).constData());
}

void TestBadInput::init() {
    m_answerer->boxes.clear();
}

void TestBadInput::playGoodFile() {
    TForm1& form = *m_form;
    form.DirBox->setDirectory(m_good);
    QCOMPARE(form.DirBox->Directory(), m_good);
    QCOMPARE(form.FileBox->Directory(), m_good);
    QVERIFY(clickFile(form.FileBox, "good.avi"));
    QVERIFY2(m_answerer->boxes.isEmpty(), qPrintable(m_answerer->boxes.value(0).text));
    QCOMPARE(form.Player->device()->fileName(), m_good + "/good.avi");
    QSignalSpy notices(form.Player, &TMediaPlayer::OnNotify);
    pressButton(form.Player, btPlay);
    QTRY_VERIFY_WITH_TIMEOUT(!notices.isEmpty(), kPatienceMs);
    QCOMPARE(form.Player->notifyValue(), NotifyResult::Successful);
    QVERIFY2(m_answerer->boxes.isEmpty(), qPrintable(m_answerer->boxes.value(0).text));
}

void TestBadInput::eachFilePlaysOrShowsOneError_data() {
    QTest::addColumn<Maker>("make");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<Meanwhile>("meanwhile");

    const auto row = [](const char* name, Outcome outcome, Maker make,
                        Meanwhile meanwhile = Meanwhile::Nothing) {
        QTest::newRow(name) << make << outcome << meanwhile;
    };
    // A file of these bytes under this name.
    const auto bytes = [](const QString& name, const QByteArray& content) -> Maker {
        return [=](const QString& folder) {
            return testmedia::writeFile(folder + '/' + name, content).isEmpty() ? QString() : name;
        };
    };
    // A playable file of kind ext under the native name.
    const auto good = [](const QByteArray& base, const char* ext) -> Maker {
        return [=](const QString& folder) {
            const QString name = paths::fromNative(base + '.' + ext);
            const QString path = folder + '/' + name;
            const QString made = qstrcmp(ext, "avi") == 0 ? testmedia::makeAvi(path, 300, 64, 48)
                                 : qstrcmp(ext, "wav") == 0
                                     ? testmedia::makeWav(path, 300)
                                     : testmedia::makeMid(path, testmedia::midiFile(480));
            return made.isEmpty() ? QString() : name;
        };
    };

    QByteArray random(4096, '\0');
    for (int i = 0; i < random.size(); ++i)
        random[i] = char((i * 7919 + 13) ^ (i >> 3));
    const QByteArray text = "Shopping list: eggs, flour, a new needle for the gramophone.\n";
    for (const char* ext : {"avi", "wav", "mid"}) {
        const QString e = QString::fromLatin1(ext);
        row(qPrintable("zero bytes ." + e), Outcome::Fails, bytes("zero." + e, {}));
        row(qPrintable("random bytes ." + e), Outcome::Fails, bytes("random." + e, random));
        row(qPrintable("text ." + e), Outcome::Fails, bytes("text." + e, text));
    }

    row("avi cut in its frames", Outcome::PlaysOrFails, [](const QString& folder) {
        const QString whole = testmedia::makeAvi(folder + "/whole.tmp", 1000, 64, 48);
        const QByteArray all = readFile(whole);
        QFile::remove(whole);
        return all.isEmpty()
                   ? QString()
                   : QFileInfo(testmedia::writeFile(folder + "/cut.avi", all.left(all.size() / 2)))
                         .fileName();
    });
    // decodebin used to drop the demuxer's error here, and the open waited out its timeout.
    row("avi cut in its header", Outcome::Fails, [](const QString& folder) {
        const QString whole = testmedia::makeAvi(folder + "/whole.tmp", 300, 64, 48);
        const QByteArray all = readFile(whole);
        QFile::remove(whole);
        return QFileInfo(testmedia::writeFile(folder + "/head.avi", all.left(300))).fileName();
    });
    row("wav cut in its header", Outcome::Fails, [](const QString& folder) {
        const QString whole = testmedia::makeWav(folder + "/whole.tmp", 300);
        const QByteArray all = readFile(whole);
        QFile::remove(whole);
        return QFileInfo(testmedia::writeFile(folder + "/head.wav", all.left(30))).fileName();
    });
    row("wav data chunk longer than the file", Outcome::PlaysOrFails, [](const QString& folder) {
        const QString whole = testmedia::makeWav(folder + "/whole.tmp", 300);
        QByteArray all = readFile(whole);
        QFile::remove(whole);
        const int data = all.indexOf("data");
        if (data < 0)
            return QString();
        putLE32(all, data + 4, 100 * 1000 * 1000);
        return QFileInfo(testmedia::writeFile(folder + "/claims.wav", all)).fileName();
    });
    row("mid track length past the end", Outcome::Fails, [](const QString& folder) {
        QByteArray smf = testmedia::midiFile(480);
        const int track = smf.lastIndexOf("MTrk");
        smf[track + 4] = char(0x10); // some 268 MB
        return QFileInfo(testmedia::makeMid(folder + "/long.mid", smf)).fileName();
    });
    row("mid with no tracks", Outcome::Fails, bytes("none.mid", testmedia::midiHeader(1, 0, 480)));

    row("folder named x.avi", Outcome::NotListed, [](const QString& folder) {
        return QDir(folder).mkdir("x.avi") ? QStringLiteral("x.avi") : QString();
    });
    row("dangling symlink x.wav", Outcome::NotListed, [](const QString& folder) {
        return ::symlink("nowhere.wav", native(folder + "/x.wav").constData()) == 0
                   ? QStringLiteral("x.wav")
                   : QString();
    });
    row("fifo named x.wav", Outcome::NotListed, [](const QString& folder) {
        return ::mkfifo(native(folder + "/x.wav").constData(), 0600) == 0 ? QStringLiteral("x.wav")
                                                                          : QString();
    });
    row("file removed after listing", Outcome::Fails, good("gone", "wav"), Meanwhile::FileRemoved);
    row("folder removed while shown", Outcome::Fails, good("orphan", "mid"),
        Meanwhile::FolderRemoved);

    const char* kinds[] = {"avi", "wav", "mid"};
    const QList<testmedia::AwkwardName> names = testmedia::awkwardNames();
    for (int i = 0; i < names.size(); ++i)
        row(names[i].tag, Outcome::Plays, good(names[i].name, kinds[i % 3]));
    row("path over 255 characters", Outcome::Plays, [good](const QString& folder) {
        QString deep = folder;
        for (int i = 0; deep.size() <= 260; ++i)
            deep += QStringLiteral("/a-folder-with-a-rather-long-name-%1").arg(i);
        if (!QDir().mkpath(deep))
            return QString();
        return deep.mid(folder.size() + 1) + '/' + good("clip", "mid")(deep);
    });
}

void TestBadInput::eachFilePlaysOrShowsOneError() {
    QFETCH(Maker, make);
    QFETCH(Outcome, outcome);
    QFETCH(Meanwhile, meanwhile);
    TForm1& form = *m_form;
    TMediaPlayer* bar = form.Player;

    // Each row in a folder of its own; the long path row's file sits in its folders.
    QString folder = m_dir.filePath(QStringLiteral("row%1").arg(++m_rows));
    QVERIFY(QDir().mkpath(folder));
    QString name = make(folder);
    QVERIFY(!name.isEmpty());
    if (name.contains('/')) {
        folder += '/' + name.section('/', 0, -2);
        name = name.section('/', -1);
    }
    const QString file = folder + '/' + name;

    form.DirBox->setDirectory(folder);
    QCOMPARE(form.FileBox->Directory(), folder);
    QStringList listed;
    for (int i = 0; i < form.FileBox->count(); ++i)
        listed << form.FileBox->Item(i);
    if (outcome == Outcome::NotListed) {
        QVERIFY2(listed.isEmpty(), qPrintable(listed.join(", ")));
        QVERIFY(m_answerer->boxes.isEmpty());
        playGoodFile();
        return;
    }
    QCOMPARE(listed, QStringList(name));

    if (meanwhile == Meanwhile::FileRemoved)
        QVERIFY(::unlink(native(file).constData()) == 0);
    if (meanwhile == Meanwhile::FolderRemoved)
        QVERIFY(std::filesystem::remove_all(native(folder).constData()) > 0);

    // The click opens the file: an error shows at once and Play stays off.
    QSignalSpy notices(bar, &TMediaPlayer::OnNotify);
    m_answerer->startAction();
    QVERIFY(clickFile(form.FileBox, name));
    const bool openFailed = !m_answerer->boxes.isEmpty();
    if (openFailed) {
        QVERIFY(!bar->device()->isOpen());
        QVERIFY(bar->enabledButtons().isEmpty());
    } else {
        QCOMPARE(bar->device()->fileName(), file);
        QVERIFY(bar->enabledButtons().contains(btPlay));
    }

    // Play: it plays to its end, or stops with one error box. A press on a disabled Play does
    // nothing, so a failed open stays at its one box.
    m_answerer->startAction();
    pressButton(bar, btPlay);
    if (!openFailed) {
        QTRY_VERIFY_WITH_TIMEOUT(!notices.isEmpty() || !m_answerer->boxes.isEmpty() ||
                                     (bar->Mode() == Mode::Play && bar->Position() > 2000),
                                 kPatienceMs);
        if (m_answerer->boxes.isEmpty() && notices.isEmpty())
            pressButton(bar, btStop); // a long play: it plays, and is stopped after a while
        else if (m_answerer->boxes.isEmpty())
            QCOMPARE(bar->notifyValue(), NotifyResult::Successful);
    }

    QVERIFY(m_answerer->others.isEmpty());
    if (m_answerer->boxes.isEmpty()) {
        QVERIFY2(outcome != Outcome::Fails, "it played");
        qInfo("played");
    } else {
        QVERIFY2(outcome != Outcome::Plays, qPrintable(m_answerer->boxes.first().text));
        QCOMPARE(m_answerer->boxes.size(), 1);
        const testdriver::Box box = m_answerer->boxes.first();
        QCOMPARE(box.title, QString("Dunmere Telvo Player"));
        QCOMPARE(box.icon, QMessageBox::Critical);
        QVERIFY2(box.text.size() > 10 && box.text.endsWith('.') && !box.text.endsWith(".."),
                 qPrintable(box.text));
        QVERIFY2(box.shownAfterMs <= kBoxWaitMs, qPrintable(QString::number(box.shownAfterMs)));
        qInfo("box after %lld ms: %s", box.shownAfterMs, qPrintable(box.text));
    }
    // The next choice plays; no second box comes up meanwhile.
    m_answerer->boxes.clear();
    playGoodFile();
}

int main(int argc, char** argv) {
    TApplication app(argc, argv);
    TestBadInput test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_badinput.moc"
