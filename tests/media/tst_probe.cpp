#include "testmedia.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// telvo-probe as a user runs it: one tab-separated line per file, exit status 1 when a file
// did not open.
class TestProbe : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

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
        QCOMPARE(lines[0], good + "\twaveaudio\t300\t");
        QCOMPARE(lines[1], bad + "\terror\t0\tnotes.mid: The file is not a video (AVI), wave "
                                 "audio (WAV) or MIDI file");

        lines = run({"--play", good}, &status);
        QCOMPARE(status, 0);
        QCOMPARE(lines.size(), 1);
        const QStringList fields = lines[0].split('\t');
        QCOMPARE(fields.size(), 6);
        QCOMPARE(fields.mid(0, 5), QStringList({good, "waveaudio", "300", "", "successful"}));
        QVERIFY(fields[5].toInt() >= 250);
    }
};

QTEST_GUILESS_MAIN(TestProbe)
#include "tst_probe.moc"
