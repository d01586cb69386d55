#include "singleinstance.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

constexpr int Patience = 20000;

QString helperPath() {
    return QCoreApplication::applicationDirPath() + "/telvo_instance_helper";
}

// Reads the process's output until line has come.
bool waitForLine(QProcess& process, const QByteArray& line) {
    QByteArray seen;
    QDeadlineTimer deadline(Patience);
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

    std::unique_ptr<QProcess> start() {
        auto process = std::make_unique<QProcess>();
        process->start(helperPath(), {m_dir.path(), m_key});
        return process;
    }

    // A second copy ends at once with exit code 0, and the first is asked to come forward.
    void secondCopyActivatesFirst(QProcess& first) {
        auto second = start();
        QVERIFY(second->waitForFinished(Patience));
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 0);
        QCOMPARE(second->readAllStandardOutput(), QByteArray("secondary\n"));
        QVERIFY(waitForLine(first, "activated"));
        QCOMPARE(first.state(), QProcess::Running);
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
        first->terminate();
        QVERIFY(first->waitForFinished(Patience));
    }

    void staleLockAfterCrashIsCleanedUp() {
        auto crashed = start();
        QVERIFY(waitForLine(*crashed, "primary"));
        crashed->kill();
        QVERIFY(crashed->waitForFinished(Patience));
        QVERIFY(QFileInfo::exists(m_dir.path() + "/" + m_key + ".lock"));
        QVERIFY(QFileInfo::exists(m_dir.path() + "/" + m_key + ".socket"));

        auto next = start();
        QVERIFY(waitForLine(*next, "primary"));
        secondCopyActivatesFirst(*next);
        next->terminate();
        QVERIFY(next->waitForFinished(Patience));
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
