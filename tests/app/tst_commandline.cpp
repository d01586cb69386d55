/*
 * Checks parseCommandLine against a table of raw byte arguments, with relative paths resolved
 * against the fixed folder "/work", and checks the usage and version texts. Each row gives the
 * arguments, the expected action and the expected absolute paths.
 */
#include "commandline.h"
#include "nativepath.h"

#include <QTest>

class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    void parse_data() {
        QTest::addColumn<QList<QByteArray>>("arguments");
        QTest::addColumn<int>("action");
        QTest::addColumn<QStringList>("paths");
        using C = CommandLine;
        QTest::newRow("nothing") << QList<QByteArray>{} << int(C::Run) << QStringList();
        // Help wins even when a file name comes first.
        QTest::newRow("help") << QList<QByteArray>{"a.wav", "--help"} << int(C::Help)
                              << QStringList();
        QTest::newRow("-h") << QList<QByteArray>{"-h"} << int(C::Help) << QStringList();
        QTest::newRow("version") << QList<QByteArray>{"--version"} << int(C::Version)
                                 << QStringList();
        // An unknown option makes the action Invalid, yet the file name is still resolved.
        QTest::newRow("unknown option") << QList<QByteArray>{"--loud", "a.wav"} << int(C::Invalid)
                                        << QStringList{"/work/a.wav"};
        // "..", doubled slashes, "." and a trailing slash are all resolved away, so "sub/" becomes
        // "/work/sub".
        QTest::newRow("relative and absolute")
            << QList<QByteArray>{"a.wav", "../m/b.mid", "/x//y/./c.avi", "sub/"} << int(C::Run)
            << QStringList{"/work/a.wav", "/m/b.mid", "/x/y/c.avi", "/work/sub"};
        // After "--" every argument is a path, even "--help" and a lone "-".
        QTest::newRow("after --, names that look like options")
            << QList<QByteArray>{"--", "--help", "-"} << int(C::Run)
            << QStringList{"/work/--help", "/work/-"};
        QTest::newRow("file URL") << QList<QByteArray>{"file:///m/b%20c.mid"} << int(C::Run)
                                  << QStringList{"/m/b c.mid"};
        // A file URL naming a host is refused, while a local one is percent-decoded.
        QTest::newRow("other URL")
            << QList<QByteArray>{"file://host/m/a.wav"} << int(C::Invalid) << QStringList();
        // Bytes that are not UTF-8 must give the same string as paths::fromNative, so the file can
        // still be found.
        QTest::newRow("bytes that are not UTF-8")
            << QList<QByteArray>{"caf\xe9.wav"} << int(C::Run)
            << QStringList{paths::fromNative("/work/caf\xe9.wav")};
        QTest::newRow("shell characters are data")
            << QList<QByteArray>{"$(rm -rf x); `y`.wav"} << int(C::Run)
            << QStringList{"/work/$(rm -rf x); `y`.wav"};
    }
    void parse() {
        QFETCH(QList<QByteArray>, arguments);
        QFETCH(int, action);
        QFETCH(QStringList, paths);
        const CommandLine command = parseCommandLine(arguments, "/work");
        QCOMPARE(int(command.action), action);
        // Invalid rows with no expected paths skip the path comparison.
        if (action != CommandLine::Invalid || !paths.isEmpty())
            QCOMPARE(command.paths, paths);
        // The error text must be non-empty exactly when the action is Invalid.
        QCOMPARE(command.error.isEmpty(), action != CommandLine::Invalid);
    }

    void texts() {
        QVERIFY(usageText().startsWith("Usage: telvo"));
        QVERIFY(versionText().contains("1.1"));
    }
};

// No widgets are needed, so the test runs without a GUI.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
