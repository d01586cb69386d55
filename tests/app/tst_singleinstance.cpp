#include "singleinstance.h"
#include "testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

using testsupport::kPatienceMs;
// Guards against a later copy that hangs: the old retries took 3 s at the least, a copy
// that does not wait ends in a small fraction of this.
constexpr int HangGuard = 2000;

QString helperPath() {
    return QCoreApplication::applicationDirPath() + "/telvo_instance_helper";
}

// Reads the process's output until line has come.
bool waitForLine(QProcess& process, const QByteArray& line) {
    QByteArray seen;
    QDeadlineTimer deadline(kPatienceMs);
    while (!deadline.hasExpired()) {
        while (process.canReadLine()) {
            if (process.readLine() == line + '\n')
                return true;
        }
        if (!process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
            break;
    }
    while (process.canReadLine()) {
        if (process.readLine() == line + '\n')
            return true;
    }
    return false;
}

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    const QString m_key = "telvo-test";

    std::unique_ptr<QProcess> start(const QString& folder) {
        auto process = std::make_unique<QProcess>();
        process->start(helperPath(), {folder, m_key});
        return process;
    }
    std::unique_ptr<QProcess> start() { return start(m_dir.path()); }

    // A later copy ends at once with exit code 0 and says it was the second.
    void endsAsSecond(const QString& folder) {
        auto second = start(folder);
        QVERIFY2(second->waitForFinished(HangGuard), "the later copy hangs");
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 0);
        QCOMPARE(second->readAllStandardOutput(), QByteArray("secondary\n"));
    }

    // A second copy ends at once, and the first is asked to come forward.
    void secondCopyActivatesFirst(QProcess& first) {
        endsAsSecond(m_dir.path());
        if (QTest::currentTestFailed())
            return;
        QVERIFY(waitForLine(first, "activated"));
        QCOMPARE(first.state(), QProcess::Running);
    }

    static void stop(QProcess& process) {
        process.terminate();
        QVERIFY(process.waitForFinished(kPatienceMs));
    }

private slots:
    void keyNamesUserAndDisplay() {
        qputenv("DISPLAY", ":7.0");
        const QString key = SingleInstance::defaultKey();
        QVERIFY(key.startsWith("telvo-"));
        QVERIFY(key.endsWith("-_7"));
        qputenv("DISPLAY", ":8");
        QVERIFY(SingleInstance::defaultKey().endsWith("-_8"));
    }

    void secondCopyEndsAndActivatesTheFirst() {
        auto first = start();
        QVERIFY(waitForLine(*first, "primary"));
        secondCopyActivatesFirst(*first);
        // The socket is the user's own.
        const QFileInfo socket(m_dir.path() + "/" + m_key + ".socket");
        QVERIFY(socket.exists());
        QCOMPARE(socket.permissions() &
                     (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup),
                 QFile::Permissions());
        stop(*first);
    }

    void staleLockAfterCrashIsCleanedUp() {
        auto crashed = start();
        QVERIFY(waitForLine(*crashed, "primary"));
        crashed->kill();
        QVERIFY(crashed->waitForFinished(kPatienceMs));
        QVERIFY(QFileInfo::exists(m_dir.path() + "/" + m_key + ".lock"));
        QVERIFY(QFileInfo::exists(m_dir.path() + "/" + m_key + ".socket"));

        auto next = start();
        QVERIFY(waitForLine(*next, "primary"));
        secondCopyActivatesFirst(*next);
        stop(*next);
    }

    void unreachableFirstCopy_data() {
        QTest::addColumn<bool>("socketIsFolder");
        QTest::newRow("socket removed while it runs") << false;
        QTest::newRow("socket path taken by a folder") << true;
    }
    // A first copy that holds the lock but has no socket runs on, and a later copy ends at
    // once without reaching it.
    void unreachableFirstCopy() {
        QFETCH(bool, socketIsFolder);
        QTemporaryDir dir;
        const QString socket = dir.path() + "/" + m_key + ".socket";
        if (socketIsFolder)
            QVERIFY(QDir().mkdir(socket));
        auto first = start(dir.path());
        QVERIFY(waitForLine(*first, "primary"));
        if (!socketIsFolder)
            QVERIFY(QFile::remove(socket));

        endsAsSecond(dir.path());
        QCOMPARE(first->state(), QProcess::Running);
        QCOMPARE(first->readAllStandardOutput(), QByteArray());
        stop(*first);
    }

    // Where no lock can be made, every copy runs rather than none.
    void noLockRuns() {
        const QString file = m_dir.path() + "/not-a-folder";
        QFile blocker(file);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        for (int copy = 0; copy < 2; ++copy) {
            auto process = start(file + "/runtime");
            QVERIFY(waitForLine(*process, "primary"));
            QCOMPARE(process->state(), QProcess::Running);
            stop(*process);
        }
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
