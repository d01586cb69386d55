#include "aboutbox.h"
#include "aboutdlg.h"

#include <QApplication>
#include <QFontInfo>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>
#include <map>
#include <vector>

namespace {

// System facts fed by the test. The defaults are a registered Windows 3.10 on DOS 6.22.
struct FakeFacts : sys::SystemFacts {
    std::uint32_t version = 0x0616'0A03;
    std::uint32_t flags = 0x040C;
    std::uint64_t memory = 16'777'216;
    std::uint16_t resources = 73;
    std::int64_t disk = 1'999'999;
    std::uint16_t module = 0x1234;
    std::map<unsigned, std::string> strings{{sys::kRegisteredUser, "Ann Smith"},
                                            {sys::kRegisteredCompany, "Dunmere Software"}};
    int versionCalls = 0;
    std::vector<unsigned> loaded;
    std::vector<std::uint16_t> freed;

    std::uint32_t GetVersion() override {
        ++versionCalls;
        return version;
    }
    std::uint32_t GetWinFlags() override { return flags; }
    std::uint64_t GetFreeSpace(std::uint16_t) override { return memory; }
    std::uint16_t GetFreeSystemResources(std::uint16_t) override { return resources; }
    std::int64_t DiskFree(int drive) override { return drive == sys::kDriveC ? disk : -1; }
    std::uint16_t LoadLibrary(const char* name) override {
        return std::string(name) == "USER" ? module : 0;
    }
    int LoadString(std::uint16_t from, unsigned id, char* buffer, int bufferMax) override {
        loaded.push_back(id);
        const auto found = strings.find(id);
        if (from != module || found == strings.end())
            return 0;
        return sys::copyString(found->second, buffer, bufferMax);
    }
    void FreeLibrary(std::uint16_t handle) override { freed.push_back(handle); }
};

using Setup = std::function<void(FakeFacts&)>;

// Runs Execute and applies action to the About window once it is up; the action closes it.
bool executeWith(TAboutBoxDlg& dlg, const std::function<void(TAboutBox*)>& action) {
    QTimer::singleShot(0, [action] {
        if (auto* box = qobject_cast<TAboutBox*>(QApplication::activeModalWidget()))
            action(box);
    });
    return dlg.Execute();
}

QString labelText(TAboutBox* box, const QString& name) {
    const auto* label = box->findChild<QLabel*>(name);
    return label ? label->text() : "<no label " + name + ">";
}

} // namespace

Q_DECLARE_METATYPE(Setup)

class TestAbout : public QObject {
    Q_OBJECT
    FakeFacts fake;
    TAboutBoxDlg dlg;

private slots:
    void initTestCase() {
        QPixmap icon(32, 32);
        icon.fill(Qt::red);
        QApplication::setWindowIcon(icon);
        dlg.ProductName = "Dunmere Telvo Player";
        dlg.Version = "Version 1.1";
        dlg.Copyright = "Copyright \u00a9 1995 Dunmere Software";
        dlg.Comments = "Produced by Dunmere Software";
    }
    void init() {
        fake = FakeFacts();
        dlg.setSystemFacts(&fake);
    }

    void facts_data() {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("text");
        const auto version = [](std::uint32_t word) {
            return Setup([word](FakeFacts& f) { f.version = word; });
        };
        QTest::newRow("Windows 3.10") << version(0x0616'0A03) << "WinVersion"
                                      << "3.10";
        QTest::newRow("Windows 3.95") << version(0x0616'5F03) << "WinVersion"
                                      << "3.95";
        QTest::newRow("Windows 3.0") << version(0x0616'0003) << "WinVersion"
                                     << "3.0";
        QTest::newRow("DOS 6.22") << version(0x0616'0A03) << "DosVersion"
                                  << "6.22";
        QTest::newRow("DOS 5.0") << version(0x0500'0A03) << "DosVersion"
                                 << "5.0";

        const auto flags = [](std::uint32_t bits) {
            return Setup([bits](FakeFacts& f) { f.flags = bits; });
        };
        QTest::newRow("0x040C coprocessor") << flags(0x040C) << "Coprocessor"
                                            << "Present";
        QTest::newRow("0x040C CPU") << flags(0x040C) << "CPU"
                                    << "486";
        QTest::newRow("0x0006 CPU") << flags(0x0006) << "CPU"
                                    << "386";
        QTest::newRow("0x0002 CPU") << flags(0x0002) << "CPU"
                                    << "286";
        QTest::newRow("0 coprocessor") << flags(0) << "Coprocessor"
                                       << "Not Present";
        QTest::newRow("0 CPU") << flags(0) << "CPU"
                               << "586";
        QTest::newRow("0x0040 coprocessor") << flags(0x0040) << "Coprocessor"
                                            << "Not Present";
        QTest::newRow("0x0040 CPU") << flags(0x0040) << "CPU"
                                    << "586";

        const auto memory = [](std::uint64_t bytes) {
            return Setup([bytes](FakeFacts& f) { f.memory = bytes; });
        };
        QTest::newRow("16 MB memory") << memory(16'777'216) << "FreeMemory"
                                      << "16777 KB";
        QTest::newRow("999 bytes memory") << memory(999) << "FreeMemory"
                                          << "0 KB";
        QTest::newRow("24 GB memory") << memory(24ull << 30) << "FreeMemory"
                                      << "25769803 KB";

        QTest::newRow("resources")
            << Setup([](FakeFacts& f) { f.resources = 73; }) << "FreeResources"
            << "73%";

        const auto disk = [](std::int64_t bytes) {
            return Setup([bytes](FakeFacts& f) { f.disk = bytes; });
        };
        QTest::newRow("disk 1999999") << disk(1'999'999) << "FreeDisk"
                                      << "1 MB";
        QTest::newRow("invalid drive") << disk(-1) << "FreeDisk"
                                       << "0 MB";
        QTest::newRow("disk 500 GB") << disk(500'000'000'000) << "FreeDisk"
                                     << "500000 MB";

        const auto user = [](std::string name) {
            return Setup([name](FakeFacts& f) { f.strings[sys::kRegisteredUser] = name; });
        };
        QTest::newRow("user") << user("Ann Smith") << "UserName"
                              << "Ann Smith";
        QTest::newRow("company") << user("Ann Smith") << "CompanyName"
                                 << "Dunmere Software";
        QTest::newRow("user of 40")
            << user(std::string(30, 'u') + "0123456789") << "UserName" << QString(29, 'u');
        QTest::newRow("company longer than user") << Setup([](FakeFacts& f) {
            f.strings[sys::kRegisteredUser] = "Ann";
            f.strings[sys::kRegisteredCompany] = "Dunmere";
        }) << "CompanyName"
                                                  << "Dunmere";

        const auto missing = [](unsigned id) {
            return Setup([id](FakeFacts& f) { f.strings.erase(id); });
        };
        QTest::newRow("user missing") << missing(sys::kRegisteredUser) << "UserName"
                                      << "";
        QTest::newRow("user missing, company") << missing(sys::kRegisteredUser) << "CompanyName"
                                               << "Dunmere Software";
        QTest::newRow("company missing") << missing(sys::kRegisteredCompany) << "CompanyName"
                                         << "";
        QTest::newRow("company missing, user") << missing(sys::kRegisteredCompany) << "UserName"
                                               << "Ann Smith";

        const Setup noModule = [](FakeFacts& f) { f.module = 31; };
        QTest::newRow("no USER module, user") << noModule << "UserName"
                                              << "";
        QTest::newRow("no USER module, company") << noModule << "CompanyName"
                                                 << "";
        QTest::newRow("no USER module, memory") << noModule << "FreeMemory"
                                                << "16777 KB";
    }
    // Each fact as the About window shows it.
    void facts() {
        QFETCH(Setup, setup);
        QFETCH(QString, label);
        QFETCH(QString, text);
        setup(fake);
        QString shown;
        executeWith(dlg, [&](TAboutBox* box) {
            shown = labelText(box, label);
            box->BitBtn1->click();
        });
        QCOMPARE(shown, text);
    }

    // The USER module is given back exactly when it was loaded.
    void userModule() {
        executeWith(dlg, [](TAboutBox* box) { box->BitBtn1->click(); });
        QCOMPARE(fake.loaded, (std::vector<unsigned>{514, 515}));
        QCOMPARE(fake.freed, std::vector<std::uint16_t>{0x1234});

        fake = FakeFacts();
        fake.module = 31;
        executeWith(dlg, [](TAboutBox* box) { box->BitBtn1->click(); });
        QVERIFY(fake.loaded.empty());
        QVERIFY(fake.freed.empty());
    }

    void captions_data() {
        QTest::addColumn<QString>("productName");
        QTest::addColumn<QString>("caption");
        QTest::newRow("empty") << ""
                               << "About ";
        QTest::newRow("255 characters") << QString(200, 'a') + QString(55, 'b')
                                        << "About " + QString(200, 'a') + QString(49, 'b');
    }
    void captions() {
        QFETCH(QString, productName);
        QFETCH(QString, caption);
        TAboutBoxDlg named;
        named.setSystemFacts(&fake);
        named.ProductName = productName;
        QString title, label;
        executeWith(named, [&](TAboutBox* box) {
            title = box->windowTitle();
            label = box->ProductName->text();
            box->BitBtn1->click();
        });
        QCOMPARE(title, caption);
        QCOMPARE(label, productName);
    }
};

QTEST_MAIN(TestAbout)
#include "tst_about.moc"
