/*
 * Runs the built telvo-probe program on generated media and checks each line it prints, field by
 * field, along with its exit status. The slots reach the program only through run(), which starts
 * it with the given arguments, waits for it and returns its standard output as lines. goodAndBad
 * covers a readable and an unreadable file in one run, then the extra fields --play adds. formats
 * runs once per row of formats_data, each over one file that must give exactly one line.
 */
#include "testmedia.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// telvo-probe as a user runs it: one tab-separated line per file, exit status 1 when a file
// did not open.
class TestProbe : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    // Returns no lines and leaves *status untouched when the program has not finished within 60
    // seconds, so a caller's sentinel such as -2 shows the timeout; a crash gives -1, otherwise
    // the exit code. Empty lines are dropped, so a trailing newline adds no entry.
    QStringList run(const QStringList& args, int* status) {
        QProcess probe;
        probe.start(QStringLiteral(TELVO_PROBE), args);
        if (!probe.waitForFinished(60000))
            return {};
        *status = probe.exitStatus() == QProcess::NormalExit ? probe.exitCode() : -1;
        return QString::fromUtf8(probe.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    }

private slots:
    void goodAndBad() {
        const QString good = testmedia::makeWav(dir.filePath("tone.wav"), 300);
        const QString bad = testmedia::writeFile(dir.filePath("notes.mid"), "not music\n");
        QVERIFY(!good.isEmpty() && !bad.isEmpty());
        int status = -2;
        QStringList lines = run({good, bad}, &status);
        QCOMPARE(status, 1);
        QCOMPARE(lines.size(), 2);
        // Fields: path, device type, the length (here the 300 given to makeWav), description, then
        // an error text that is empty for a file that opened.
        QCOMPARE(lines[0], good + "\twaveaudio\t300\tRIFF wave, 22050 Hz, 2 channels\t");
        QCOMPARE(lines[1], bad + "\terror\t0\t\tnotes.mid: The file is not a video (AVI), wave "
                                 "audio (WAV) or MIDI file");

        // With --play the line gains two fields after the same five: a notice, here successful,
        // and a number that must be at least 250 for the 300 ms tone.
        lines = run({"--play", good}, &status);
        QCOMPARE(status, 0);
        QCOMPARE(lines.size(), 1);
        const QStringList fields = lines[0].split('\t');
        QCOMPARE(fields.size(), 7);
        QCOMPARE(fields.mid(0, 6),
                 QStringList({good, "waveaudio", "300", "RIFF wave, 22050 Hz, 2 channels", "",
                              "successful"}));
        QVERIFY(fields[6].toInt() >= 250);
    }

    // Each kind of file beyond the plain ones: its type, true length and what is played.
    void formats_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("expected"); // the line after the path
        const auto at = [this](const char* name) { return dir.filePath(name); };
        using testmedia::WavFormat;
        // Lengths follow from frames over rate: 24000 frames at 48000 Hz and 22050 frames at 44100
        // Hz both give 500.
        QTest::newRow("5.1 extensible")
            << testmedia::writeWav(at("51.wav"), 24000, {6, 48000, 24, 24, true, 0x3F})
            << "waveaudio\t500\tRIFF wave, 48000 Hz, 6 channels, speakers 0x3F\t";
        QTest::newRow("3 channels 24-bit")
            << testmedia::writeWav(at("3ch.wav"), 22050, {3, 44100, 24, 24, false, 0})
            << "waveaudio\t500\tRIFF wave, 44100 Hz, 3 channels\t";
        QTest::newRow("24 bits in 32")
            << testmedia::writeWav(at("24in32.wav"), 22050, {2, 44100, 24, 32, false, 0})
            << "waveaudio\t500\tRIFF wave, 44100 Hz, 2 channels\t";
        QTest::newRow("rf64") << testmedia::makeWav(at("rf64.wav"), 400,
                                                    testmedia::WavKind::Rf64Pcm16Stereo, 8000)
                              << "waveaudio\t400\tRF64 wave, 8000 Hz, 2 channels, speakers 0x3\t";
        QTest::newRow("wave64") << testmedia::makeWav(at("w64.wav"), 400,
                                                      testmedia::WavKind::Wave64Pcm24Stereo, 8000)
                                << "waveaudio\t400\tWave64 wave, 8000 Hz, 2 channels\t";
        // Three frames at 44100 Hz last well under a millisecond, so the length prints as 0.
        QTest::newRow("a few samples") << testmedia::writeWav(at("blip.wav"), 3, {1, 44100})
                                       << "waveaudio\t0\tRIFF wave, 44100 Hz, 1 channel\t";
        QTest::newRow("rmid") << testmedia::makeMid(at("tune.mid"),
                                                    testmedia::riffMidi(testmedia::midiFile(960)))
                              << "sequencer\t1000\tRMID, 2 tracks, 480 ticks a beat\t";
    }
    void formats() {
        QFETCH(QString, file);
        QFETCH(QString, expected);
        QVERIFY(!file.isEmpty());
        int status = -2;
        const QStringList lines = run({file}, &status);
        QCOMPARE(status, 0);
        QCOMPARE(lines, QStringList(file + "\t" + expected));
    }
};

QTEST_GUILESS_MAIN(TestProbe)
#include "tst_probe.moc"
