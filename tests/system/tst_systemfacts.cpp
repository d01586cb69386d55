/*
 * Checks the system-facts layer two ways. Its pure helpers are fed fixed text (release strings,
 * proc-file contents, account fields) with known answers. The shared systemFacts() object is then
 * queried on the running machine, where only plausible ranges and fixed error results can be
 * checked. QTEST_APPLESS_MAIN runs it without an application object.
 */
#include "systemfacts.h"

#include <QTest>
#include <cstring>
#include <sys/utsname.h>

class TestSystemFacts : public QObject {
    Q_OBJECT
private slots:
    void versionWords_data() {
        QTest::addColumn<QString>("release");
        QTest::addColumn<int>("systemWord");
        QTest::addColumn<int>("libraryWord");
        // The system word puts the minor part in the high byte and the major part in the low byte;
        // the library word is the reverse. For "6.1.0-18-amd64", 6 and 1 give 0x0106 and 0x0601,
        // and the rest of the string is ignored.
        QTest::newRow("kernel") << "6.1.0-18-amd64" << 0x0106 << 0x0601;
        QTest::newRow("two-digit minor") << "3.10" << 0x0A03 << 0x030A;
        QTest::newRow("C library") << "2.36" << 0x2402 << 0x0224;
        QTest::newRow("no minor") << "5" << 0x0005 << 0x0500;
        // If any part is above 255, both words become 0xFFFF rather than being cut down to a byte.
        QTest::newRow("parts beyond a byte") << "300.1000" << 0xFFFF << 0xFFFF;
        QTest::newRow("not a version") << "unknown" << 0 << 0;
    }
    void versionWords() {
        QFETCH(QString, release);
        QFETCH(int, systemWord);
        QFETCH(int, libraryWord);
        QCOMPARE(sys::systemVersionWord(release.toStdString()), systemWord);
        QCOMPARE(sys::libraryVersionWord(release.toStdString()), libraryWord);
    }

    void copyString_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("copied");
        QTest::newRow("fits") << QByteArray("Ann Smith") << QByteArray("Ann Smith");
        QTest::newRow("40 characters") << QByteArray(40, 'x') << QByteArray(29, 'x');
        QTest::newRow("exactly 29") << QByteArray(29, 'y') << QByteArray(29, 'y');
        // "é" is two bytes; the 29th byte would be only the first half of the last one.
        QTest::newRow("UTF-8 not split") << QByteArray(28, 'a') + "\xc3\xa9" << QByteArray(28, 'a');
        QTest::newRow("empty") << QByteArray() << QByteArray();
    }
    void copyString() {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, copied);
        // A 30-byte buffer holds at most 29 bytes of text plus the terminator.
        char buffer[30];
        // The '#' fill makes a missing terminator show up as extra characters in the QByteArray
        // comparison.
        std::memset(buffer, '#', sizeof buffer);
        QCOMPARE(sys::copyString(text.toStdString(), buffer, 30), copied.size());
        QCOMPARE(QByteArray(buffer), copied);
    }

    void procFiles() {
        // The fields are in use, a zero, and the maximum: 1000 of 4000 in use leaves 75 percent
        // free.
        QCOMPARE(sys::freeHandlePercent("1000\t0\t4000\n"), 75);
        // A tiny share in use still gives 99, not 100.
        QCOMPARE(sys::freeHandlePercent("614\t0\t9223372036854775807\n"), 99);
        // More in use than the maximum, and empty input, both give 0.
        QCOMPARE(sys::freeHandlePercent("5000\t0\t4000\n"), 0);
        QCOMPARE(sys::freeHandlePercent(""), 0);

        const std::string meminfo = "MemTotal:       32768000 kB\n"
                                    "MemFree:         1000000 kB\n"
                                    "MemAvailable:   25165824 kB\n"
                                    "HugePages_Total:       0\n";
        // Only MemAvailable counts: 25165824 kB times 1024 is exactly 24 GiB.
        QCOMPARE(sys::availableMemory(meminfo), 24ull << 30);
        // Without a MemAvailable line the result is 0.
        QCOMPARE(sys::availableMemory("MemTotal: 1024 kB\n"), 0ull);
    }

    void registeredUser() {
        // The name is the first comma-separated field. If that field is empty or there is no field
        // at all, the login name is returned.
        QCOMPARE(sys::registeredUser("Ann Smith,Room 4,555-1234,,", "ann"), "Ann Smith");
        QCOMPARE(sys::registeredUser("Ann Smith", "ann"), "Ann Smith");
        QCOMPARE(sys::registeredUser(",Room 4", "ann"), "ann");
        QCOMPARE(sys::registeredUser(nullptr, "ann"), "ann");
    }

    void cpuClass() {
        QCOMPARE(sys::cpuClassFlags(2), sys::WF_CPU286);
        QCOMPARE(sys::cpuClassFlags(3), sys::WF_CPU386);
        QCOMPARE(sys::cpuClassFlags(4), sys::WF_CPU486);
        // Only classes 2, 3 and 4 map to flags; other values give 0.
        QCOMPARE(sys::cpuClassFlags(6), 0u);
        QCOMPARE(sys::cpuClassFlags(0x19), 0u);
    }

    // The machine's own facts are plausible.
    void realFacts() {
        sys::SystemFacts& facts = sys::systemFacts();
        const std::uint32_t version = facts.GetVersion();
        QVERIFY((version & 0xFF) >= 3);
        utsname name{};
        uname(&name);
        // The low word must match the kernel release word, so its low byte is the kernel major.
        QCOMPARE(version & 0xFFFF, sys::systemVersionWord(name.release));
        QCOMPARE(version >> 24, 2u); // C library 2.x
#if defined(__x86_64__)
        QCOMPARE(facts.GetWinFlags(), sys::WF_80x87);
#endif
        QVERIFY(facts.GetFreeSpace(0) > 0);
        QVERIFY(facts.GetFreeSystemResources(sys::GFSR_SYSTEMRESOURCES) <= 100);
        QVERIFY(facts.DiskFree(sys::kDriveC) > 0);
        QVERIFY(facts.DiskFree(sys::kCurrentDrive) > 0);
        // Drive numbers 1 and 26 report -1.
        QCOMPARE(facts.DiskFree(1), -1);
        QCOMPARE(facts.DiskFree(26), -1);
    }

    void userStrings() {
        sys::SystemFacts& facts = sys::systemFacts();
        // A handle below kHinstanceError means the load failed.
        QVERIFY(facts.LoadLibrary("NOSUCH") < sys::kHinstanceError);
        const std::uint16_t user = facts.LoadLibrary("USER");
        QVERIFY(user >= sys::kHinstanceError);

        char buffer[30];
        QVERIFY(facts.LoadString(user, sys::kRegisteredUser, buffer, 30) > 0);
        QVERIFY(std::strlen(buffer) > 0);

        qputenv("ORGANIZATION", "Dunmere Software Ltd");
        // The company string comes from ORGANIZATION, and its 20-byte length is returned. Once the
        // variable is unset, the result is 0.
        QCOMPARE(facts.LoadString(user, sys::kRegisteredCompany, buffer, 30), 20);
        QCOMPARE(QByteArray(buffer), "Dunmere Software Ltd");
        qunsetenv("ORGANIZATION");
        QCOMPARE(facts.LoadString(user, sys::kRegisteredCompany, buffer, 30), 0);
        QCOMPARE(facts.LoadString(user, 999, buffer, 30), 0);
        // An unknown string id or a handle other than the one LoadLibrary returned yields 0.
        QCOMPARE(facts.LoadString(1, sys::kRegisteredUser, buffer, 30), 0);
        facts.FreeLibrary(user);
    }
};

QTEST_APPLESS_MAIN(TestSystemFacts)
#include "tst_systemfacts.moc"
