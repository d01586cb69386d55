/*
 * Drives the About window through TAboutBoxDlg::Execute with system facts supplied by FakeFacts,
 * and checks what the window shows and which calls it makes. Every test slot starts from a freshly
 * reset FakeFacts that the shared dlg points to. executeWith queues an action that runs once the
 * modal window is active, reads its widgets and closes it; the test compares the results
 * afterwards. The data-driven slots pair a Setup that alters the facts with a label name and the
 * text expected there. The layout test builds a TAboutBox directly, without Execute.
 */
#include "aboutbox.h"
#include "aboutdlg.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>
#include <map>
#include <vector>

namespace {

// System facts fed by the test. The defaults are a registered Windows 3.10 on DOS 6.22.
struct FakeFacts : sys::SystemFacts {
    // Low word 0x0A03 has major 3 in the low byte and minor 0x0A = 10 in the high byte. High word
    // 0x0616 has major 6 in the high byte and minor 0x16 = 22 in the low byte.
    std::uint32_t version = 0x0616'0A03;
    // 0x0400 is WF_80x87, and 0x000C is WF_CPU486 | WF_CPU386.
    std::uint32_t flags = 0x040C;
    std::uint64_t memory = 16'777'216;
    std::uint16_t resources = 73;
    std::int64_t disk = 1'999'999;
    // Any handle of 32 or more counts as loaded; 31 is used below to make LoadLibrary fail.
    std::uint16_t module = 0x1234;
    std::map<unsigned, std::string> strings{{sys::kRegisteredUser, "Ann Smith"},
                                            {sys::kRegisteredCompany, "Dunmere Software"}};
    // Records of the calls made, which userModule and twoWindows check.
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
        // Matches the name exactly, unlike the Linux layer, which ignores case; any other name
        // gives the error code 0.
        return std::string(name) == "USER" ? module : 0;
    }
    int LoadString(std::uint16_t from, unsigned id, char* buffer, int bufferMax) override {
        // Every request is recorded, even one with a wrong handle or a missing id.
        loaded.push_back(id);
        const auto found = strings.find(id);
        if (from != module || found == strings.end())
            return 0;
        // Copies through the real copyString, so truncation behaves as it does in the program.
        return sys::copyString(found->second, buffer, bufferMax);
    }
    void FreeLibrary(std::uint16_t handle) override { freed.push_back(handle); }
};

using Setup = std::function<void(FakeFacts&)>;

// Runs Execute and applies action to the About window once it is up; the action closes it.
bool executeWith(TAboutBoxDlg& dlg, const std::function<void(TAboutBox*)>& action) {
    // A zero-time timer queued before Execute fires only once Execute's modal loop is running, and
    // by then the About window is the active modal widget.
    QTimer::singleShot(0, [action] {
        if (auto* box = qobject_cast<TAboutBox*>(QApplication::activeModalWidget()))
            action(box);
    });
    return dlg.Execute();
}

QString labelText(TAboutBox* box, const QString& name) {
    const auto* label = box->findChild<QLabel*>(name);
    // A missing label yields a marker text that names it, so the failed comparison shows which
    // name was looked for.
    return label ? label->text() : "<no label " + name + ">";
}

} // namespace

// QFETCH and addColumn need these function types registered as metatypes.
Q_DECLARE_METATYPE(Setup)
Q_DECLARE_METATYPE(std::function<void(TAboutBox*)>)

class TestAbout : public QObject {
    Q_OBJECT
    FakeFacts fake;
    // One dialog object serves most tests; each Execute of it opens its own window, as twoWindows
    // checks.
    TAboutBoxDlg dlg;

private slots:
    void initTestCase() {
        QPixmap icon(32, 32);
        icon.fill(Qt::red);
        // A red 32 x 32 window icon, which window() later finds at the centre of the ProgramIcon
        // label.
        QApplication::setWindowIcon(icon);
        dlg.ProductName = "Dunmere Telvo Player";
        dlg.Version = "Version 1.1";
        dlg.Copyright = "Copyright \u00a9 1995 Dunmere Software";
        dlg.Comments = "Produced by Dunmere Software";
    }
    void init() {
        // Resets every field and call record, so no setup or count carries over from a previous
        // test. Assignment keeps fake at the same address, so dlg keeps pointing at it.
        fake = FakeFacts();
        dlg.setSystemFacts(&fake);
    }

    void facts_data() {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("text");
        // Each helper wraps a value in a Setup that sets just that one field before the window
        // opens.
        const auto version = [](std::uint32_t word) {
            return Setup([word](FakeFacts& f) { f.version = word; });
        };
        QTest::newRow("Windows 3.10") << version(0x0616'0A03) << "WinVersion"
                                      << "3.10";
        // The expected texts: minor 0x0A shows as "3.10", 0x5F = 95 as "3.95", and 0 as "3.0".
        QTest::newRow("Windows 3.95") << version(0x0616'5F03) << "WinVersion"
                                      << "3.95";
        QTest::newRow("Windows 3.0") << version(0x0616'0003) << "WinVersion"
                                     << "3.0";
        QTest::newRow("DOS 6.22") << version(0x0616'0A03) << "DosVersion"
                                  << "6.22";
        // High word 0x0500 has DOS major 5 in the high byte and minor 0, shown as "5.0".
        QTest::newRow("DOS 5.0") << version(0x0500'0A03) << "DosVersion"
                                 << "5.0";

        const auto flags = [](std::uint32_t bits) {
            return Setup([bits](FakeFacts& f) { f.flags = bits; });
        };
        // 0x040C has both the 486 and the 386 bits, and the 486 one is expected to win; 0x0006
        // likewise gives 386 over 286.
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
        // With no CPU bit at all, or with only 0x0040, a bit that no WF_ constant names, the CPU
        // is expected as "586" and the coprocessor as absent.
        QTest::newRow("0 CPU") << flags(0) << "CPU"
                               << "586";
        QTest::newRow("0x0040 coprocessor") << flags(0x0040) << "Coprocessor"
                                            << "Not Present";
        QTest::newRow("0x0040 CPU") << flags(0x0040) << "CPU"
                                    << "586";

        const auto memory = [](std::uint64_t bytes) {
            return Setup([bytes](FakeFacts& f) { f.memory = bytes; });
        };
        // Memory shows as bytes / 1000, truncated: 16,777,216 gives 16777, 999 gives 0, and 24 <<
        // 30 = 25,769,803,776 gives 25769803.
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
        // Disk space shows as bytes / 1,000,000, truncated: 1,999,999 gives 1 and 500,000,000,000
        // gives 500000. The -1 of an invalid drive shows as 0.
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
        // A forty-character name is expected to show only its first 29 characters.
        QTest::newRow("user of 40")
            << user(std::string(30, 'u') + "0123456789") << "UserName" << QString(29, 'u');
        // A company name longer than the user name must still come out whole.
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

        // 31 is below kHinstanceError, so the window must treat USER as not loaded: both names are
        // empty, while facts that need no module still show.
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
        // Alters the facts before Execute, so the window that opens sees them.
        setup(fake);
        QString shown;
        executeWith(dlg, [&](TAboutBox* box) {
            shown = labelText(box, label);
            // Clicking OK ends the modal loop, so Execute returns and the comparison runs after
            // the window is closed.
            box->BitBtn1->click();
        });
        QCOMPARE(shown, text);
    }

    // The USER module is given back exactly when it was loaded.
    void userModule() {
        executeWith(dlg, [](TAboutBox* box) { box->BitBtn1->click(); });
        // Both strings are read, user first, and the handle from LoadLibrary is given back exactly
        // once.
        QCOMPARE(fake.loaded, (std::vector<unsigned>{514, 515}));
        QCOMPARE(fake.freed, std::vector<std::uint16_t>{0x1234});

        // A fresh FakeFacts clears the records of the first run.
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
        // A 255-character name makes the caption "About " plus the first 249 characters, 255 in
        // all, while the label keeps all 255.
        QTest::newRow("255 characters") << QString(200, 'a') + QString(55, 'b')
                                        << "About " + QString(200, 'a') + QString(49, 'b');
    }
    void captions() {
        QFETCH(QString, productName);
        QFETCH(QString, caption);
        // This slot uses its own dialog, so the changed ProductName does not reach the other tests
        // through dlg.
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

    void layout_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("wordWrap");
        const auto row = [](const char* name, const char* parent, QRect geometry, const char* text,
                            bool bold, bool wordWrap) {
            // The object name also serves as the row's tag.
            QTest::newRow(name) << name << parent << geometry << text << bold << wordWrap;
        };
        row("Label1", "AboutBox", {12, 152, 102, 13}, "Windows Version:", true, true);
        row("Label2", "AboutBox", {12, 168, 77, 13}, "DOS Version:", true, true);
        row("WinVersion", "AboutBox", {128, 152, 161, 13}, "", false, true);
        row("DosVersion", "AboutBox", {128, 168, 161, 13}, "", false, true);
        row("Label3", "AboutBox", {12, 184, 75, 13}, "Coprocessor:", true, true);
        row("Coprocessor", "AboutBox", {128, 184, 162, 13}, "", false, true);
        row("Label4", "AboutBox", {12, 200, 30, 13}, "CPU:", true, true);
        row("CPU", "AboutBox", {128, 200, 162, 13}, "", false, true);
        row("Label5", "AboutBox", {12, 224, 77, 13}, "Free Memory:", true, true);
        row("FreeMemory", "AboutBox", {128, 224, 162, 13}, "", false, true);
        row("Label6", "AboutBox", {12, 240, 94, 13}, "Free Resources:", true, true);
        row("FreeResources", "AboutBox", {128, 240, 163, 13}, "", false, true);
        row("Label8", "AboutBox", {12, 112, 31, 13}, "User:", true, true);
        row("UserName", "AboutBox", {128, 114, 163, 13}, "", false, true);
        row("Label10", "AboutBox", {12, 128, 56, 13}, "Company:", true, true);
        row("CompanyName", "AboutBox", {126, 128, 164, 13}, "", false, true);
        row("Label9", "AboutBox", {12, 256, 105, 13}, "Free Disk Space:", true, true);
        row("FreeDisk", "AboutBox", {128, 256, 163, 13}, "", false, true);
        row("Panel1", "AboutBox", {8, 8, 281, 93}, "", false, false);
        // ProgramIcon and the rows after it sit inside Panel1, so their geometry is relative to
        // the panel, not the window.
        row("ProgramIcon", "Panel1", {8, 8, 32, 32}, "", false, false);
        row("ProductName", "Panel1", {56, 8, 189, 13}, "Product Name", true, false);
        row("Version", "Panel1", {56, 28, 217, 13}, "Version", false, false);
        row("Copyright", "Panel1", {8, 52, 265, 13}, "Copyright", false, false);
        row("Comments", "Panel1", {8, 72, 265, 13}, "Comments", false, true);
        row("BitBtn1", "AboutBox", {113, 280, 71, 26}, "OK", true, false);
    }
    // Every control of the window where the layout puts it, with its font and settings.
    void layout() {
        QFETCH(QString, name);
        QFETCH(QString, parent);
        QFETCH(QRect, geometry);
        QFETCH(QString, text);
        QFETCH(bool, bold);
        QFETCH(bool, wordWrap);
        TAboutBox box;
        auto* widget = box.findChild<QWidget*>(name);
        QVERIFY(widget);
        QCOMPARE(widget->parentWidget()->objectName(), parent);
        QCOMPARE(widget->geometry(), geometry);
        const QFontInfo font(widget->font());

        if (auto* button = qobject_cast<TBitBtn*>(widget)) {
            // A bit-button of the OK kind in the window's "System" font; Enter presses it.
            QCOMPARE(button->Kind(), TBitBtn::bkOK);
            QCOMPARE(button->ModalResult(), int(QDialog::Accepted));
            QCOMPARE(button->text(), text);
            QCOMPARE(font.family(), "Liberation Sans");
            QCOMPARE(font.bold(), bold);
            // The button's font is 13 pixels, while the labels' font is 11.
            QCOMPARE(font.pixelSize(), 13);
            QVERIFY(!button->icon().isNull());
            QVERIFY(button->isDefault());
            QCOMPARE(button->focusPolicy(), Qt::StrongFocus);
        } else if (name == "ProgramIcon") {
            // The icon label scales its pixmap to its 32 x 32 box, so a window icon of any size
            // fills it.
            QVERIFY(static_cast<QLabel*>(widget)->hasScaledContents());
        } else if (auto* label = qobject_cast<QLabel*>(widget)) {
            QCOMPARE(label->text(), text);
            QCOMPARE(font.family(), "Liberation Sans");
            QCOMPARE(font.bold(), bold);
            QCOMPARE(font.pixelSize(), 11);
            QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::black));
            QCOMPARE(label->wordWrap(), wordWrap);
            // Top-left, so a wrapped second line falls outside the box and only the first
            // one shows.
            QCOMPARE(label->alignment(), Qt::AlignLeft | Qt::AlignTop);
        } else {
            auto* panel = qobject_cast<TPanel*>(widget);
            QVERIFY(panel);
            QCOMPARE(panel->BevelOuter(), TPanel::bvLowered);
            QCOMPARE(panel->BevelInner(), TPanel::bvRaised);
            QCOMPARE(panel->BevelWidth(), 1);
            QVERIFY(panel->Caption().isEmpty());
        }
        // Only the OK button takes the keyboard focus.
        QCOMPARE(widget->focusPolicy() != Qt::NoFocus, name == "BitBtn1");
    }

    void textsShowWhole_data() {
        QTest::addColumn<QString>("name");
        for (const char* name :
             {"ProductName", "Version",       "Copyright", "Comments",   "Label8", "UserName",
              "Label10",     "CompanyName",   "Label1",    "WinVersion", "Label2", "DosVersion",
              "Label3",      "Coprocessor",   "Label4",    "CPU",        "Label5", "FreeMemory",
              "Label6",      "FreeResources", "Label9",    "FreeDisk"})
            QTest::newRow(name) << name;
    }
    // Every text, with the player's own product lines and today's large counts, shows whole
    // on one line of its label in the label's font.
    void textsShowWhole() {
        QFETCH(QString, name);
        // This slot uses its own dialog, so the longer product lines set here stay out of the
        // other tests.
        TAboutBoxDlg player;
        player.setSystemFacts(&fake);
        player.ProductName = "Dunmere Telvo Player";
        player.Version = "Version 1.1";
        player.Copyright = "Copyright \u00a9 Dunmere Software";
        player.Comments = "Produced by Dunmere for the Dunmere shareware CD-ROM";
        // The widest facts: no CPU bit gives "586", and 24 GiB of memory and 500 GB of disk give
        // the longest counts among the data rows.
        fake.flags = 0;
        fake.memory = 24ull << 30;
        fake.disk = 500'000'000'000;
        QString text;
        qreal textWidth = 0, lineHeight = 0;
        QSize box;
        executeWith(player, [&](TAboutBox* window) {
            const auto* label = window->findChild<QLabel*>(name);
            if (label) {
                const QFontMetricsF metrics(label->font());
                text = label->text();
                // The width is measured in the label's own font and compared with the contents
                // rectangle, so the margins and frame are left out.
                textWidth = metrics.horizontalAdvance(text);
                box = label->contentsRect().size();
                // A label that wraps is as high as its wrapped lines.
                lineHeight =
                    label->wordWrap() ? label->heightForWidth(label->width()) : metrics.height();
            }
            window->BitBtn1->click();
        });
        QVERIFY(!text.isEmpty());
        QVERIFY2(textWidth <= box.width(), qPrintable(QString("\"%1\" is %2 pixels wide in %3")
                                                          .arg(text)
                                                          .arg(textWidth)
                                                          .arg(box.width())));
        // A wrapped text taller than the box would have part of it cut off.
        QVERIFY(lineHeight <= box.height());
    }

    // The window as Execute shows it: captioned, fixed, centred, modal, OK focused, with the
    // application's icon and the product strings.
    void window() {
        QString title, product, version, copyright, comments;
        QSize size, minimum, maximum;
        QPoint offCentre;
        Qt::WindowFlags flags;
        bool modal = false, focused = false;
        QColor iconColour;
        executeWith(dlg, [&](TAboutBox* box) {
            title = box->windowTitle();
            product = box->ProductName->text();
            version = box->Version->text();
            copyright = box->Copyright->text();
            comments = box->Comments->text();
            size = box->size();
            minimum = box->minimumSize();
            maximum = box->maximumSize();
            // Compares the frame's centre with the centre of the screen's available area; an
            // offset of up to 2 pixels in total passes below.
            offCentre = box->frameGeometry().center() - box->screen()->availableGeometry().center();
            flags = box->windowFlags();
            modal = box->windowModality() == Qt::ApplicationModal;
            // Focus may arrive after the window is shown, so this waits for it instead of reading
            // it once.
            focused = QTest::qWaitFor([box] { return box->BitBtn1->hasFocus(); });
            // The centre pixel of the 32 x 32 icon, which is red if the application's window icon
            // was used.
            iconColour = box->ProgramIcon->pixmap().toImage().pixelColor(16, 16);
            box->BitBtn1->click();
        });
        QCOMPARE(title, "About Dunmere Telvo Player");
        QCOMPARE(product, dlg.ProductName);
        QCOMPARE(version, dlg.Version);
        QCOMPARE(copyright, dlg.Copyright);
        QCOMPARE(comments, dlg.Comments);
        QCOMPARE(size, QSize(298, 313));
        QCOMPARE(minimum, size);
        QCOMPARE(maximum, size);
        QVERIFY2(offCentre.manhattanLength() <= 2, qPrintable(QString::number(offCentre.x())));
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QVERIFY(modal);
        QVERIFY(focused);
        QCOMPARE(iconColour, QColor(Qt::red));
    }

    void closing_data() {
        QTest::addColumn<std::function<void(TAboutBox*)>>("close");
        QTest::addColumn<bool>("result");
        // OK and Enter accept, so Execute returns true; the close command and Escape reject, so it
        // returns false.
        QTest::newRow("OK clicked") << std::function<void(TAboutBox*)>([](TAboutBox* box) {
            QTest::mouseClick(box->BitBtn1, Qt::LeftButton);
        }) << true;
        QTest::newRow("Enter") << std::function<void(TAboutBox*)>([](TAboutBox* box) {
            // Sent to the focused widget, which window() shows to be the OK button.
            QTest::keyClick(box->focusWidget(), Qt::Key_Return);
        }) << true;
        QTest::newRow("Close command")
            << std::function<void(TAboutBox*)>([](TAboutBox* box) { box->close(); }) << false;
        QTest::newRow("Escape") << std::function<void(TAboutBox*)>([](TAboutBox* box) {
            QTest::keyClick(box->focusWidget(), Qt::Key_Escape);
        }) << false;
    }
    void closing() {
        QFETCH(std::function<void(TAboutBox*)>, close);
        QFETCH(bool, result);
        bool stillUp = false;
        // Execute's return value is the accept or reject result checked against the data column.
        const bool ok = executeWith(dlg, [&](TAboutBox* box) {
            close(box);
            // Should the way of closing fail, close the window anyway and fail below.
            stillUp = box->isVisible();
            // done(-1) ends the loop, so a close that failed does not leave Execute waiting
            // forever.
            if (stillUp)
                box->done(-1);
        });
        QVERIFY(!stillUp);
        QCOMPARE(ok, result);
    }

    // Every Execute makes a window of its own and reads the facts afresh; the window is gone
    // once the event loop has run.
    void twoWindows() {
        TAboutBox* windows[2] = {};
        QString versions[2];
        for (int i = 0; i < 2; ++i) {
            // 0x0B in the high byte of the low word makes the second window show "3.11".
            fake.version = i == 0 ? 0x0616'0A03 : 0x0616'0B03;
            executeWith(dlg, [&](TAboutBox* box) {
                windows[i] = box;
                versions[i] = box->WinVersion->text();
                box->BitBtn1->click();
            });
        }
        QVERIFY(windows[0] && windows[1]);
        QVERIFY(windows[0] != windows[1]);
        QCOMPARE(versions[0], "3.10");
        QCOMPARE(versions[1], "3.11");
        // Two GetVersion calls are expected per Execute, so four over both runs.
        QCOMPARE(fake.versionCalls, 4);
        // Right after Execute returns, AboutBox still holds the second window; it must become null
        // once QTRY_VERIFY has let the event loop run.
        QCOMPARE(AboutBox.data(), windows[1]);
        QTRY_VERIFY(AboutBox.isNull());
    }

    // The modal loop goes on delivering other objects' timers, so playback carries on
    // behind the About window.
    void timersRunBehind() {
        QObject player;
        QTimer timer(&player);
        int ticksWhileUp = 0;
        // Counts only the ticks that arrive while a modal widget is active.
        connect(&timer, &QTimer::timeout, &player, [&] {
            if (QApplication::activeModalWidget())
                ++ticksWhileUp;
        });
        timer.start(10);
        bool ticked = false;
        executeWith(dlg, [&](TAboutBox* box) {
            // Waits inside the action, and so inside the modal loop, for up to 10 seconds for
            // three ticks of the 10 ms timer.
            ticked = QTest::qWaitFor([&] { return ticksWhileUp >= 3; }, 10000);
            box->BitBtn1->click();
        });
        QVERIFY(ticked);
    }
};

QTEST_MAIN(TestAbout)
#include "tst_about.moc"
