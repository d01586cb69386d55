#include "application.h"
#include "commandline.h"
#include "errorguard.h"
#include "mainform.h"
#include "midisource.h"
#include "playerbus.h"
#include "singleinstance.h"
#include "soundfont.h"

#include <QDir>
#include <QSettings>
#include <QTimer>
#include <QWindow>

#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <functional>
#include <thread>

namespace {

// Runs then once, on the turn of the event loop after the window's first exposure, which
// paints it: work that the first picture does not need waits for it.
class AfterFirstPaint : public QObject {
public:
    AfterFirstPaint(QWindow* window, std::function<void()> then)
        : QObject(window), m_then(std::move(then)) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] {
                m_then();
                deleteLater();
            });
        }
        return false;
    }

private:
    std::function<void()> m_then;
};

} // namespace

int main(int argc, char** argv) {
    // --help and --version answer before anything needs a display.
    const CommandLine early =
        parseCommandLine(commandLineArguments(argc, argv), QDir::currentPath());
    if (early.action == CommandLine::Help || early.action == CommandLine::Version) {
        const QString text = early.action == CommandLine::Help ? usageText() : versionText();
        std::fputs(text.toLocal8Bit().constData(), stdout);
        return 0;
    }

    // The font configuration (some seventy files to parse) is read beside the window
    // system's set-up rather than after it, when the window's first text would wait for it.
    std::thread fontConfiguration([] { FcInit(); });
    TApplication app(argc, argv);
    fontConfiguration.join();
    // Qt has taken its own options (-platform, -display, ...) out of argv by now.
    const CommandLine command =
        parseCommandLine(commandLineArguments(argc, argv), QDir::currentPath());
    if (command.action == CommandLine::Invalid) {
        std::fprintf(stderr, "telvo: %s\nTry 'telvo --help'.\n",
                     command.error.toLocal8Bit().constData());
        return 2;
    }

    // One copy per desktop: a second one hands its files to the first, brings it forward
    // and ends.
    SingleInstance instance;
    if (!instance.tryBecomePrimary(command.paths))
        return 0;

    // The place (folder, knob level) kept between runs, under the XDG config folder.
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, "dunmere", "telvo");
    // TELVO_SOUNDFONT, read by the media device itself, comes before the settings' choice.
    const QString soundFont = settings.value("midi/soundfont").toString();
    if (qEnvironmentVariableIsEmpty("TELVO_SOUNDFONT") && !soundFont.isEmpty())
        media::setSoundFontPaths(media::soundFontSearchList(soundFont));

    auto* Form1 = new TForm1;
    Form1->rememberPlaceIn(&settings);
    QObject::connect(&instance, &SingleInstance::activationRequested, Form1,
                     [Form1] { SingleInstance::bringForward(Form1); });
    QObject::connect(&instance, &SingleInstance::openRequested, Form1,
                     [Form1](const QStringList& paths) {
                         SingleInstance::bringForward(Form1);
                         guarded([&] { Form1->openPaths(paths); })();
                     });
    // Closing the player window ends the program, whatever other windows are open; the
    // window's controls, the media device among them, go with it.
    Form1->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(Form1, &QObject::destroyed, &app, &QCoreApplication::quit);
    Form1->show();
    // The window icon, and media keys and sound menus (served when there is a session bus,
    // silently not otherwise): neither is needed for the first picture of the window.
    new AfterFirstPaint(Form1->windowHandle(), [Form1, &app] {
        app.setUpWindowIcon();
        new PlayerBus(Form1, QDBusConnection::sessionBus());
    });
    if (!command.paths.isEmpty()) {
        // Once the window is up, so that an error box has it as its parent.
        QTimer::singleShot(0, Form1, [Form1, paths = command.paths] {
            guarded([&] { Form1->openPaths(paths); })();
        });
    }
    return app.exec();
}
