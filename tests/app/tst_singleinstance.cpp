#include "nativepath.h"
#include "singleinstance.h"
#include "testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <QSignalSpy>

#include <memory>

#include <grp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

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

// What a forked client reports by its exit code.
enum ClientEnd { AllSent = 0, NotConnected = 3, CutOff = 4 };

// Sends bytes to the socket at path from a forked child, as user nobody when asked. The child
// uses plain system calls only (it is a fork of a threaded process).
pid_t sendFromChild(const QString& path, const QByteArray& bytes, bool asNobody = false) {
    const QByteArray name = QFile::encodeName(path);
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    if (asNobody && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
        _exit(2);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        _exit(NotConnected);
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n =
            send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n <= 0)
            _exit(CutOff);
        sent += n;
    }
    close(fd);
    _exit(AllSent);
}

// The child's exit code once it has ended; the event loop runs meanwhile, so that the
// server can read what the child sends.
int childEnd(pid_t pid) {
    int status = 0;
    if (!QTest::qWaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }, kPatienceMs)) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

QByteArray nul(const char* text) {
    return QByteArray(text) + '\0';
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
    void handOverMessages_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("paths");
        using R = HandOverReader;
        QTest::newRow("activate") << QByteArray("activate\n") << int(R::Activate) << QStringList();
        QTest::newRow("open") << "open 20\n" + nul("/m/a.wav") + nul("/m/b c.mid") << int(R::Open)
                              << QStringList{"/m/a.wav", "/m/b c.mid"};
        QTest::newRow("not UTF-8 kept") << "open 10\n" + nul("/caf\xe9.mid") << int(R::Open)
                                        << QStringList{paths::fromNative("/caf\xe9.mid")};
        QTest::newRow("newline in a name")
            << "open 5\n" + nul("/a\nb") << int(R::Open) << QStringList{"/a\nb"};
        QTest::newRow("unfinished")
            << QByteArray("open 9\n/m/a") << int(R::NeedMore) << QStringList();
        QTest::newRow("garbage") << QByteArray("\x01\x02hello\n") << int(R::Bad) << QStringList();
        QTest::newRow("long header") << QByteArray(100, 'x') << int(R::Bad) << QStringList();
        QTest::newRow("too big") << QByteArray("open 10000000\n/") << int(R::Bad) << QStringList();
        QTest::newRow("negative") << QByteArray("open -5\n") << int(R::Bad) << QStringList();
        QTest::newRow("count with sign")
            << "open +9\n" + nul("/m/a.wav") << int(R::Bad) << QStringList();
        QTest::newRow("relative path") << "open 6\n" + nul("a.wav") << int(R::Bad) << QStringList();
        QTest::newRow("no end mark")
            << QByteArray("open 8\n/m/a.wav") << int(R::Bad) << QStringList();
        QTest::newRow("bytes past the end")
            << "open 3\n" + nul("/a") + "x" << int(R::Bad) << QStringList();
        QTest::newRow("activate and more")
            << QByteArray("activate\nactivate\n") << int(R::Bad) << QStringList();
        QTest::newRow("path too long")
            << "open 5002\n/" + QByteArray(5000, 'a') + '\0' << int(R::Bad) << QStringList();
    }
    // Whole and a byte at a time, as a socket may deliver it.
    void handOverMessages() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, result);
        QFETCH(QStringList, paths);
        HandOverReader whole;
        QCOMPARE(int(whole.feed(bytes)), result);
        QCOMPARE(whole.paths(), paths);
        // Byte by byte, the reader stops at the first result: a whole message followed by
        // more bytes is taken, and the rest never read.
        HandOverReader bytewise;
        int last = HandOverReader::NeedMore;
        for (qsizetype i = 0; i < bytes.size() && last == HandOverReader::NeedMore; ++i)
            last = bytewise.feed(bytes.mid(i, 1));
        const QByteArray row = QTest::currentDataTag();
        if (row == "bytes past the end")
            QCOMPARE(last, int(HandOverReader::Open));
        else if (row == "activate and more")
            QCOMPARE(last, int(HandOverReader::Activate));
        else
            QCOMPARE(last, result);
    }

    void openMessageRoundTrip() {
        const QStringList paths = {"/m/a.wav", paths::fromNative("/caf\xe9.mid"), "relative"};
        HandOverReader reader;
        QCOMPARE(reader.feed(HandOverReader::openMessage(paths)), HandOverReader::Open);
        QCOMPARE(reader.paths(), paths.mid(0, 2));
        QCOMPARE(HandOverReader::openMessage({}), QByteArray("activate\n"));
        // Paths beyond the bound are left out, not the message.
        const QStringList many(1000, "/" + QString(2000, 'a'));
        const QByteArray big = HandOverReader::openMessage(many);
        QVERIFY(big.size() <= HandOverReader::kMaxHeaderBytes + HandOverReader::kMaxPayloadBytes);
        HandOverReader bigReader;
        QCOMPARE(bigReader.feed(big), HandOverReader::Open);
        QCOMPARE(bigReader.paths().size(), HandOverReader::kMaxPayloadBytes / 2002);
    }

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

    void secondCopyHandsOverPaths() {
        auto first = start();
        QVERIFY(waitForLine(*first, "primary"));
        auto second = std::make_unique<QProcess>();
        second->start(helperPath(), {m_dir.path(), m_key, "/m/a.wav", "/m/b c.mid"});
        QVERIFY(second->waitForFinished(HangGuard));
        QCOMPARE(second->exitCode(), 0);
        QCOMPARE(second->readAllStandardOutput(), QByteArray("secondary\n"));
        QVERIFY(waitForLine(*first, "opened /m/a.wav|/m/b c.mid"));
        stop(*first);
    }

    // Another user's copy is refused even when it can reach the socket: the kernel says who
    // is at the other end. Then a message of the same user still works.
    void anotherUserIsRefused() {
        if (geteuid() != 0)
            QSKIP("only root can drop to nobody");
        QTemporaryDir dir;
        SingleInstance instance("telvo-peer", dir.path());
        QVERIFY(instance.tryBecomePrimary());
        QSignalSpy activations(&instance, &SingleInstance::activationRequested);
        QSignalSpy opens(&instance, &SingleInstance::openRequested);
        // Open the way past the file permissions.
        QCOMPARE(chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
        QCOMPARE(chmod(QFile::encodeName(instance.socketPath()).constData(), 0777), 0);

        const QByteArray open = HandOverReader::openMessage({"/etc/shadow"});
        QCOMPARE(childEnd(sendFromChild(instance.socketPath(), open, true)), int(AllSent));
        QCOMPARE(childEnd(sendFromChild(instance.socketPath(), "activate\n")), int(AllSent));
        QTRY_COMPARE_WITH_TIMEOUT(activations.size(), 1, kPatienceMs);
        QCOMPARE(opens.size(), 0);
    }

    // A huge message and garbage are dropped without being taken in whole, and the channel
    // goes on working.
    void hugeAndGarbageAreDropped() {
        QTemporaryDir dir;
        SingleInstance instance("telvo-junk", dir.path());
        QVERIFY(instance.tryBecomePrimary());
        QSignalSpy activations(&instance, &SingleInstance::activationRequested);
        QSignalSpy opens(&instance, &SingleInstance::openRequested);
        const QString socket = instance.socketPath();

        QByteArray huge = "open 50000000\n";
        huge += QByteArray(50000000, '/');
        QCOMPARE(childEnd(sendFromChild(socket, huge)), int(CutOff));
        QCOMPARE(childEnd(sendFromChild(socket, QByteArray(8 << 20, '\x7f'))), int(CutOff));
        // The most a message may be, plus one byte.
        QByteArray over = "open " + QByteArray::number(HandOverReader::kMaxPayloadBytes + 1) + "\n";
        over += QByteArray(HandOverReader::kMaxPayloadBytes, '/') + '\0';
        QCOMPARE(childEnd(sendFromChild(socket, over)), int(CutOff));
        for (const QByteArray& junk : {QByteArray("open 4\nrel\0"), QByteArray("hello\n"),
                                       QByteArray("\0\0\0\n"), QByteArray("open 3")})
            QVERIFY(childEnd(sendFromChild(socket, junk)) >= 0);

        QCOMPARE(childEnd(sendFromChild(socket, HandOverReader::openMessage({"/m/a.wav"}))),
                 int(AllSent));
        QTRY_COMPARE_WITH_TIMEOUT(opens.size(), 1, kPatienceMs);
        QCOMPARE(opens.first().first().toStringList(), QStringList{"/m/a.wav"});
        QCOMPARE(activations.size(), 0);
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
