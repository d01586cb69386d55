/*
 * Tests the application object: its title and help file, the window icon it sets up on request,
 * and the error path in which an exception thrown by a handler wrapped with guarded, passed to
 * reportError, or leaving an event handler ends in one critical message box. Each error test first
 * arms closeNextBox, whose zero-delay timer fires inside the box's own modal loop, records what
 * the box showed and clicks Ok. main builds the application before running the tests, because they
 * reach it through Application().
 */
#include "application.h"
#include "controlerror.h"
#include "errorguard.h"
#include "helpviewer.h"

#include <QDir>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <functional>
#include <stdexcept>

namespace {

// What one closed message box showed; buttons holds only the count, so a value of 1 means the box
// offered a single button.
struct Box {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
};

// Closes the next modal message box once it is up, noting what it showed.
void closeNextBox(QList<Box>* seen) {
    // The timer re-arms itself until a modal box is active, so it works whether the box opens
    // before or after the first shot fires.
    QTimer::singleShot(0, [seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            closeNextBox(seen);
            return;
        }
        seen->append({box->windowTitle(), box->text(), box->icon(), int(box->buttons().size())});
        // Clicking Ok ends the box's modal loop, so the code that showed the box returns.
        box->button(QMessageBox::Ok)->click();
    });
}

} // namespace

class Sender : public QObject {
    Q_OBJECT
signals:
    void fired(int value, const QString& text);
};

class TestApplication : public QObject {
    Q_OBJECT
private slots:
    void settings() {
        TApplication* app = Application();
        QVERIFY(app);
        QCOMPARE(app->Title(), QString("Dunmere Telvo Player"));
        QCOMPARE(app->HelpFile(), QString("D:\\FOREHELP\\DUNTELVO.HLP"));
        // The icon comes when the program asks for it, once its window is up.
        QVERIFY(QApplication::windowIcon().isNull());
        app->setUpWindowIcon();
        // A 32x32 actual size shows a file of that size or larger exists, and 256x256 among the
        // available sizes shows the hicolor PNGs were added.
        QCOMPARE(QApplication::windowIcon().actualSize(QSize(32, 32)), QSize(32, 32));
        QVERIFY(QApplication::windowIcon().availableSizes().contains(QSize(256, 256)));
    }

    // The window icon decodes its files on request and keeps nothing; what it gives is what
    // Qt's own icon of the same files gives, at every size and in every mode.
    void windowIconMatchesItsFiles() {
        Application()->setUpWindowIcon();
        // The reference icon is built from the same XPM plus one PNG for each size folder under
        // hicolor.
        QIcon files(":/icons/MAINICON.xpm");
        for (const QString& size : QDir(":/icons/hicolor").entryList())
            files.addFile(QString(":/icons/hicolor/%1/apps/telvo.png").arg(size));
        const QIcon icon = QApplication::windowIcon();
        QCOMPARE(icon.availableSizes(), files.availableSizes());
        // The list includes a non-square size and sizes between and beyond the files (20, 200,
        // 300), so the choice and scaling of the source image is compared as well.
        for (const QSize size :
             {QSize(8, 8), QSize(16, 16), QSize(20, 20), QSize(32, 32), QSize(40, 40),
              QSize(100, 40), QSize(128, 128), QSize(200, 200), QSize(256, 256), QSize(300, 300)}) {
            for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled}) {
                QCOMPARE(icon.actualSize(size, mode), files.actualSize(size, mode));
                QCOMPARE(icon.pixmap(size, mode).toImage(), files.pixmap(size, mode).toImage());
            }
        }
    }

    void guardShowsOneBoxAndTheLoopGoesOn_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        // The first row gains a full stop; the second shows that a text already ending in one gets
        // no second stop.
        QTest::newRow("plain") << "Cannot open the file"
                               << "Cannot open the file.";
        QTest::newRow("full stop kept") << "No MCI device open."
                                        << "No MCI device open.";
    }
    void guardShowsOneBoxAndTheLoopGoesOn() {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        Sender sender;
        QStringList steps;
        // The wrapped lambda takes only the int while the signal also passes a QString. The queued
        // connection makes it run from the event loop rather than inside emit.
        QObject::connect(&sender, &Sender::fired, &sender, guarded([&](int value) {
            steps << QString("before %1").arg(value);
            throw std::runtime_error(message.toStdString());
            steps << "after";
        }),
                         Qt::QueuedConnection);
        QList<Box> seen;
        closeNextBox(&seen);
        // emit only queues the call. The zero timer set after it proves the loop still dispatches
        // events once the handler has thrown.
        emit sender.fired(7, "x");
        bool laterEventRan = false;
        QTimer::singleShot(0, [&] { laterEventRan = true; });
        QTRY_VERIFY(laterEventRan);
        QTRY_COMPARE(seen.size(), 1);
        QCOMPARE(seen[0].title, QString("Dunmere Telvo Player"));
        QCOMPARE(seen[0].text, shown);
        QCOMPARE(seen[0].icon, QMessageBox::Critical);
        QCOMPARE(seen[0].buttons, 1);
        // "after" is missing, so the handler stopped at the throw.
        QCOMPARE(steps, QStringList{"before 7"});
    }

    void memberHandlerGuarded() {
        struct Form {
            int calls = 0;
            void Handler() {
                ++calls;
                throw controls::ControlError("Drive /media/x is not available");
            }
        } form;
        QList<Box> seen;
        closeNextBox(&seen);
        // Calling the returned callable runs at once, so the box has been shown and closed before
        // the next line and no QTRY is needed.
        guarded(&form, &Form::Handler)();
        QCOMPARE(form.calls, 1);
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].text, QString("Drive /media/x is not available."));
    }

    void controlErrorsReachTheBox() {
        QList<Box> seen;
        closeNextBox(&seen);
        controls::reportError(controls::ControlError("Cannot open folder /x: Permission denied"));
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].text, QString("Cannot open folder /x: Permission denied."));
    }

    void escapingExceptionIsCaughtByTheApplication() {
        struct Thrower : QObject {
            bool event(QEvent* e) override {
                if (e->type() == QEvent::User)
                    throw std::runtime_error("Unknown error code");
                return QObject::event(e);
            }
        } thrower;
        QList<Box> seen;
        closeNextBox(&seen);
        // The exception leaves event() while the loop is delivering the posted event, and the box
        // is still expected.
        QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
        QTRY_COMPARE(seen.size(), 1);
        QCOMPARE(seen[0].text, QString("Unknown error code."));
    }

    // The window a box belongs to can go while the box is open, as a full-screen video does
    // when its play ends: the box goes with it and the code that showed the box goes on.
    void boxWhoseWindowGoes() {
        auto* window = new QWidget;
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QPointer<QWidget> box;
        // A std::function lets the lambda reschedule itself until the box is up.
        std::function<void()> closeWindow = [&] {
            box = QApplication::activeModalWidget();
            if (!box) {
                QTimer::singleShot(0, closeWindow);
                return;
            }
            // The box is parented to the active window, so deleting the window deletes the box too
            // and QPointer goes null.
            QCOMPARE(box->parentWidget(), window);
            delete window;
        };
        QTimer::singleShot(0, closeWindow);
        // ShowException must return even though its box was destroyed rather than closed.
        ShowException(std::runtime_error("wide.avi: The file cannot be played"));
        QVERIFY(box.isNull());
    }

    void helpContextOpensTheViewer() {
        QVERIFY(Application()->HelpContext(0));
        QVERIFY(help::HelpViewer::instance());
        // The viewer shows asynchronously, hence QTRY.
        QTRY_VERIFY(help::HelpViewer::instance()->isVisible());
        QVERIFY(help::HelpViewer::instance()->page().endsWith("/index.html"));
        help::HelpViewer::instance()->close();
    }
};

int main(int argc, char** argv) {
    // The application must exist before qExec, since the tests use Application() and widgets.
    TApplication app(argc, argv);
    TestApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_application.moc"
