// The player window as assistive technology and the keyboard reach it, on X with Qt's AT-SPI
// bridge on (the test takes the events before the bridge does): the role, name, value and states of
// every control through Qt's accessibility interfaces (what its bridge hands on to AT-SPI), kept
// current as the window plays; the focus mark of every control that Tab reaches; the keyboard in
// the file list; no accessibility traffic from the idle window's animation; the About window read
// in order.
#include "aboutbox.h"
#include "application.h"
#include "mainform.h"
#include "testmedia.h"
#include "testsupport.h"
#include "windowdriver.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleValueInterface>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTestAccessibility>

#include <cstdio>
#include <memory>

using testsupport::kPatienceMs;

namespace {

// Names of the states that a row of the table speaks of.
QStringList stateNames(QAccessible::State s) {
    QStringList names;
    if (s.disabled)
        names << "disabled";
    if (s.focusable)
        names << "focusable";
    if (s.focused)
        names << "focused";
    if (s.invisible)
        names << "invisible";
    return names;
}

// Empties the list of events taken; clearEvents() alone leaves the events it held allocated.
void forgetEvents() {
    qDeleteAll(QTestAccessibility::events());
    QTestAccessibility::clearEvents();
}

} // namespace

class TestAccess : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { forgetEvents(); }
    void init();
    void cleanup();

    void controls_data();
    void controls();
    void keptCurrentWhilePlaying();
    void focusMarks_data();
    void focusMarks();
    void firstDownSelectsTheFirstFile();
    void idleWindowSendsNoEvents();
    void aboutReadsInOrder();

private:
    // The interface of a control of the window, "Player/2" for a child of one.
    QAccessibleInterface* find(const QString& path) const;
    QString path(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    std::unique_ptr<testdriver::ModalAnswerer> m_answerer;
    std::unique_ptr<TForm1> m_form;
};

void TestAccess::initTestCase() {
    QVERIFY(m_dir.isValid());
    media::setSilentOutput(true);
    QVERIFY(!testmedia::makeWav(path("a.wav"), 3000).isEmpty());
    QVERIFY(!testmedia::makeWav(path("b.wav"), 300).isEmpty());
    // The accessibility bus starts when the first client asks for it, as a screen reader does;
    // Qt's bridge sees it come and switches itself on (main() told it to).
    QProcess ask;
    ask.start("dbus-send", {"--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                            "org.a11y.Bus.GetAddress"});
    QVERIFY(ask.waitForFinished(kPatienceMs));
    QVERIFY2(ask.exitCode() == 0, ask.readAllStandardError().constData());
    QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), kPatienceMs);
    // Events are collected here instead of going on to the bridge.
    QTestAccessibility::initialize();
}

void TestAccess::init() {
    m_answerer = std::make_unique<testdriver::ModalAnswerer>();
    m_form = std::make_unique<TForm1>();
    m_form->show();
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    forgetEvents();
}

void TestAccess::cleanup() {
    m_form.reset();
    m_answerer.reset();
}

QAccessibleInterface* TestAccess::find(const QString& path) const {
    const QStringList parts = path.split('/');
    auto* widget = m_form->findChild<QWidget*>(parts.first());
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    if (iface && parts.size() > 1)
        iface = iface->child(parts[1].toInt());
    return iface;
}

void TestAccess::controls_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value"); // the value's text; empty: none
    QTest::addColumn<QStringList>("states");
    QTest::addColumn<int>("children");

    const QStringList off{"disabled", "focusable"};
    QTest::newRow("media bar") << "Player" << int(QAccessible::ToolBar) << "Media player"
                               << "" << QStringList{"focusable"} << 9;
    const char* const buttons[] = {"Play", "Pause", "Stop",   "Next", "Previous",
                                   "Step", "Back",  "Record", "Eject"};
    for (int b = 0; b < 9; ++b)
        QTest::addRow("media button %s", buttons[b])
            << QString("Player/%1").arg(b) << int(QAccessible::PushButton) << buttons[b] << ""
            << off << 0;
    QTest::newRow("knob") << "VolKnob" << int(QAccessible::Slider) << "Volume"
                          << "7" << QStringList{"focusable"} << 0;
    QTest::newRow("gauge") << "Gauge" << int(QAccessible::ProgressBar) << "Progress"
                           << "0%" << QStringList{} << 0;
    QTest::newRow("marquee") << "Marque" << int(QAccessible::StaticText)
                             << "Dunmere - The number ONE shareware CDROM!"
                             << "" << QStringList{} << 0;
    QTest::newRow("time label") << "TimeLabel" << int(QAccessible::StaticText) << "0:00 to go"
                                << "" << QStringList{} << 0;
    QTest::newRow("level label") << "VolSetting" << int(QAccessible::StaticText) << "Vol = 7"
                                 << "" << QStringList{} << 0;
    QTest::newRow("name panel") << "NamePanel" << int(QAccessible::StaticText) << ""
                                << "" << QStringList{} << 0;
    QTest::newRow("knob panel") << "KnobPanel" << int(QAccessible::Pane) << ""
                                << "" << QStringList{} << 2;
    QTest::newRow("Close") << "CloseBtn" << int(QAccessible::PushButton) << "Close"
                           << "" << QStringList{"focusable"} << 0;
    QTest::newRow("Auto") << "AutoBtn" << int(QAccessible::PushButton) << "Auto"
                          << "" << off << 0;
    QTest::newRow("Help") << "HelpBtn" << int(QAccessible::PushButton) << "Help"
                          << "" << QStringList{"focusable"} << 0;
    QTest::newRow("About") << "AboutBtn" << int(QAccessible::PushButton) << "About"
                           << "" << QStringList{"focusable"} << 0;
    // The first control in the tab order has the focus.
    // Qt gives a list's name as its value too.
    QTest::newRow("file list") << "FileBox" << int(QAccessible::List) << "Files"
                               << "Files" << QStringList{"focusable", "focused"} << -1;
    QTest::newRow("folder list") << "DirBox" << int(QAccessible::List) << "Folders"
                                 << "Folders" << QStringList{"focusable"} << -1;
    // On Linux Qt names a combo box by its current text, and gives that as its value too.
    QTest::newRow("drive list") << "DriveBox" << int(QAccessible::ComboBox) << "*current*"
                                << "*current*" << QStringList{"focusable"} << -1;
    QTest::newRow("mascot") << "MirelImage" << int(QAccessible::Graphic) << "Dunmere mascot"
                            << "" << QStringList{} << 0;
}

// Every control as the window starts: what it is, what it is called, its value and states.
void TestAccess::controls() {
    QFETCH(QString, control);
    QFETCH(int, role);
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(QStringList, states);
    QFETCH(int, children);

    QAccessibleInterface* iface = find(control);
    QVERIFY(iface && iface->isValid());
    if (name == "*current*")
        name = value = m_form->DriveBox->currentText();
    QCOMPARE(int(iface->role()), role);
    QCOMPARE(iface->text(QAccessible::Name), name);
    QCOMPARE(iface->text(QAccessible::Value), value);
    const QStringList has = stateNames(iface->state());
    for (const char* state : {"disabled", "focusable", "focused", "invisible"})
        QVERIFY2(has.contains(state) == states.contains(state),
                 qPrintable(QString(state) + (has.contains(state) ? " is set" : " is not set")));
    if (children >= 0)
        QCOMPARE(iface->childCount(), children);
    // Within the window, where it is drawn.
    QVERIFY(!iface->rect().isEmpty());
    QVERIFY(QRect(m_form->mapToGlobal(QPoint(0, 0)), m_form->size()).contains(iface->rect()));
    if (control.contains('/')) {
        QCOMPARE(iface->parent(), find("Player"));
        QCOMPARE(iface->parent()->indexOfChild(iface), control.section('/', 1).toInt());
        QCOMPARE(iface->parent()->childAt(iface->rect().center().x(), iface->rect().center().y()),
                 iface);
        QVERIFY(iface->actionInterface());
        QCOMPARE(iface->actionInterface()->actionNames(),
                 QStringList{QAccessibleActionInterface::pressAction()});
    }
}

// A file clicked, Play pressed through its action: the states, values and names follow, and
// each change is announced. The knob is set through its value, by its own rules.
void TestAccess::keptCurrentWhilePlaying() {
    TForm1& form = *m_form;
    form.DirBox->setDirectory(m_dir.path());
    QVERIFY(testdriver::clickFile(form.FileBox, "a.wav"));
    QAccessibleInterface* play = find("Player/0");
    QAccessibleInterface* pause = find("Player/1");
    QVERIFY(!play->state().disabled);
    QVERIFY(pause->state().disabled);
    QAccessibleStateChangeEvent playEnabled(form.Player, [] {
        QAccessible::State s;
        s.disabled = true;
        return s;
    }());
    playEnabled.setChild(0);
    QVERIFY(QTestAccessibility::containsEvent(&playEnabled));

    // A press on a disabled button does nothing, as for the mouse.
    QList<TMPBtnType> clicks;
    connect(
        form.Player, &TMediaPlayer::OnClick, this,
        [&](QObject*, TMPBtnType button, bool&) { clicks << button; }, Qt::DirectConnection);
    pause->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCoreApplication::processEvents();
    QVERIFY(clicks.isEmpty());

    forgetEvents();
    play->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTRY_COMPARE_WITH_TIMEOUT(clicks, QList<TMPBtnType>{btPlay}, kPatienceMs);
    QTRY_VERIFY_WITH_TIMEOUT(form.Player->Mode() == media::Mode::Play, kPatienceMs);
    QVERIFY(play->state().disabled);
    QVERIFY(!pause->state().disabled);
    QVERIFY(!find("Player/2")->state().disabled);
    QCOMPARE(find("NamePanel")->text(QAccessible::Name), "Playing " + path("a.wav").toUpper());

    QAccessibleInterface* gauge = find("Gauge");
    QTRY_VERIFY_WITH_TIMEOUT(gauge->valueInterface()->currentValue().toInt() > 0, kPatienceMs);
    QCOMPARE(gauge->text(QAccessible::Value), form.Gauge->PercentText());
    QAccessibleValueChangeEvent moved(form.Gauge, gauge->valueInterface()->currentValue());
    QVERIFY(QTestAccessibility::containsEvent(&moved));
    QVERIFY(find("TimeLabel")->text(QAccessible::Name).endsWith(" to go"));

    // The knob: its value, bounds and step, set as a reader sets it.
    QAccessibleInterface* knob = find("VolKnob");
    QAccessibleValueInterface* level = knob->valueInterface();
    QCOMPARE(level->minimumValue().toInt(), 1);
    QCOMPARE(level->maximumValue().toInt(), 10);
    QCOMPARE(level->minimumStepSize().toInt(), 1);
    QSignalSpy changes(form.VolKnob, &TRangeControl::OnChange);
    level->setCurrentValue(3);
    QCOMPARE(form.VolKnob->Position(), 3);
    QCOMPARE(form.VolSetting->text(), "Vol = 3");
    QCOMPARE(knob->text(QAccessible::Value), "3");
    QAccessibleValueChangeEvent turned(form.VolKnob, 3);
    QVERIFY(QTestAccessibility::containsEvent(&turned));
    // Beyond the bounds it stops at Max; the same value again is no change.
    level->setCurrentValue(42);
    QCOMPARE(level->currentValue().toInt(), 10);
    level->setCurrentValue(10);
    QCOMPARE(changes.count(), 2);
}

void TestAccess::focusMarks_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("ownMark"); // drawn by our code, whether the focus came by key or not
    QTest::newRow("FileBox") << "FileBox" << true;
    QTest::newRow("Player") << "Player" << true;
    QTest::newRow("DirBox") << "DirBox" << true;
    QTest::newRow("DriveBox") << "DriveBox" << false;
    QTest::newRow("CloseBtn") << "CloseBtn" << false;
    QTest::newRow("VolKnob") << "VolKnob" << true;
    QTest::newRow("AutoBtn") << "AutoBtn" << false;
    QTest::newRow("HelpBtn") << "HelpBtn" << false;
    QTest::newRow("AboutBtn") << "AboutBtn" << false;
}

// Tab reaches the control from the first one, and the control looks different with the focus.
// The controls that draw their own mark show it also when the focus came with the mouse, when
// the style shows none.
void TestAccess::focusMarks() {
    QFETCH(QString, control);
    QFETCH(bool, ownMark);
    TForm1& form = *m_form;
    form.DirBox->setDirectory(m_dir.path()); // files in the list, Auto on with two selected
    QVERIFY(testdriver::clickFile(form.FileBox, "a.wav"));
    QVERIFY(testdriver::clickFile(form.FileBox, "b.wav", Qt::ControlModifier));
    QVERIFY(form.AutoBtn->isEnabled());
    auto* target = form.findChild<QWidget*>(control);
    QVERIFY(target);
    QWidget* elsewhere = target == form.AboutBtn ? form.HelpBtn : form.AboutBtn;
    const auto unfocused = [&](Qt::FocusReason reason) {
        elsewhere->setFocus(reason);
        return QTest::qWaitFor([&] { return elsewhere->hasFocus(); }) ? target->grab().toImage()
                                                                      : QImage();
    };

    const QImage without = unfocused(Qt::TabFocusReason);
    form.FileBox->setFocus(Qt::TabFocusReason);
    for (int tabs = 0; !target->hasFocus() && tabs < 20; ++tabs)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY2(target->hasFocus(), "Tab does not reach it");
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(target);
    QVERIFY(iface->state().focused ||
            (iface->focusChild() && iface->focusChild()->state().focused));
    QVERIFY2(target->grab().toImage() != without, "no focus mark");

    if (ownMark) {
        const QImage before = unfocused(Qt::MouseFocusReason);
        form.setAttribute(Qt::WA_KeyboardFocusChange, false);
        target->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(target->hasFocus());
        QVERIFY2(target->grab().toImage() != before, "no focus mark after the mouse");
    }
}

// The focus makes the first file current without selecting it; the first Down selects it,
// the next one the second file.
void TestAccess::firstDownSelectsTheFirstFile() {
    TForm1& form = *m_form;
    form.DirBox->setDirectory(m_dir.path());
    QCOMPARE(form.FileBox->SelCount(), 0);
    QSignalSpy clicks(form.FileBox, &TFileListBox::Click);
    // Tabbed into from the control before it.
    form.AboutBtn->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(form.AboutBtn->hasFocus());
    QTest::keyClick(form.AboutBtn, Qt::Key_Tab);
    QTRY_VERIFY(form.FileBox->hasFocus());
    QTest::keyClick(form.FileBox, Qt::Key_Down);
    QVERIFY(form.FileBox->Selected(0));
    QCOMPARE(form.FileBox->SelCount(), 1);
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(form.Player->fileName(), path("a.wav"));
    QTest::keyClick(form.FileBox, Qt::Key_Down);
    QVERIFY(form.FileBox->Selected(1));
    QCOMPARE(form.FileBox->SelCount(), 1);
    QCOMPARE(form.Player->fileName(), path("b.wav"));
}

// The marquee animates without a word to assistive technology; a new caption is announced.
void TestAccess::idleWindowSendsNoEvents() {
    TForm1& form = *m_form;
    QVERIFY(form.Marque->Active());
    forgetEvents();
    int moves = 0;
    int last = form.Marque->Motion().TextPos;
    QVERIFY(QTest::qWaitFor(
        [&] {
            if (form.Marque->Motion().TextPos != last) {
                last = form.Marque->Motion().TextPos;
                ++moves;
            }
            return moves >= 5;
        },
        kPatienceMs));
    QVERIFY2(QTestAccessibility::events().isEmpty(),
             qPrintable(QString("%1 events, the first of type %2")
                            .arg(QTestAccessibility::events().size())
                            .arg(QTestAccessibility::events().value(0)
                                     ? int(QTestAccessibility::events().value(0)->type())
                                     : 0)));
    form.Marque->SetCaption("Another slogan");
    QAccessibleEvent renamed(form.Marque, QAccessible::NameChanged);
    QVERIFY(QTestAccessibility::containsEvent(&renamed));
    QCOMPARE(find("Marque")->text(QAccessible::Name), "Another slogan");
}

// A reader goes through the About window top to bottom, each caption before its value.
void TestAccess::aboutReadsInOrder() {
    QStringList names;
    QList<QRect> rects;
    m_answerer->onOther = [&](QWidget* modal) {
        auto* box = qobject_cast<TAboutBox*>(modal);
        if (!box)
            return false;
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(box);
        for (int i = 0; i < window->childCount(); ++i) {
            QAccessibleInterface* child = window->child(i);
            names << child->text(QAccessible::Name);
            rects << child->rect();
            for (int j = 0; j < child->childCount(); ++j)
                names << child->child(j)->text(QAccessible::Name);
        }
        QTest::keyClick(box, Qt::Key_Return);
        return true;
    };
    QTest::mouseClick(m_form->AboutBtn, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!names.isEmpty(), kPatienceMs);
    m_answerer->onOther = nullptr;

    const QStringList captions = {"Dunmere Telvo Player",
                                  "Version 1.1",
                                  "User:",
                                  "Company:",
                                  "Windows Version:",
                                  "DOS Version:",
                                  "Coprocessor:",
                                  "CPU:",
                                  "Free Memory:",
                                  "Free Resources:",
                                  "Free Disk Space:",
                                  "OK"};
    int at = -1;
    for (const QString& caption : captions) {
        const int next = int(names.indexOf(caption));
        QVERIFY2(next > at, qPrintable(caption + " out of order in: " + names.join(" | ")));
        at = next;
    }
    // Each fact's caption is followed by its value.
    QVERIFY(names.at(names.indexOf("CPU:") + 1).size() == 3);
    QVERIFY(names.at(names.indexOf("Free Memory:") + 1).endsWith(" KB"));
    for (int i = 1; i < rects.size(); ++i)
        QVERIFY2(rects[i].top() >= rects[i - 1].top() - 2,
                 qPrintable(QString("child %1 above the one before").arg(i)));
}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fputs("tst_access: SKIPPED: no X display (DISPLAY is not set); scripts/test.sh runs "
                   "it under a private Xvfb server\n",
                   stderr);
        return 77;
    }
    // The bridge on, as a running screen reader would switch it on (CTest gives the suite a
    // session bus of its own, which starts the accessibility bus).
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    TApplication app(argc, argv);
    TestAccess test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_access.moc"
