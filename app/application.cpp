#include "application.h"

#include "controlerror.h"
#include "errorguard.h"
#include "helpviewer.h"
#include "telvoresources.h"

#include <QMessageBox>
#include <QPointer>

#include <stdexcept>

namespace {

// The message as the box shows it: with a full stop, unless it already ends in one.
QString boxText(const std::exception& error) {
    QString text = QString::fromUtf8(error.what());
    if (!text.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
    return text;
}

void showBox(const QString& title, const std::exception& error) {
    // The window the box belongs to can go while the box is open (a full-screen video that
    // a play's end takes away), and the box with it: the box lives on the heap, not here.
    QPointer<QMessageBox> box = new QMessageBox(QMessageBox::Critical, title, boxText(error),
                                                QMessageBox::Ok, QApplication::activeWindow());
    box->setWindowModality(Qt::ApplicationModal);
    box->exec();
    delete box;
}

} // namespace

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    m_title = QString::fromLatin1(kApplicationTitle);
    m_helpFile = QString::fromLatin1(kApplicationHelpFile);
    setDesktopFileName(QStringLiteral("com.dunmere.TelvoPlayer"));
    controls::setErrorHandler([](const std::exception& e) { ::ShowException(e); });
}

TApplication::~TApplication() {
    controls::setErrorHandler(nullptr);
}

void TApplication::setUpWindowIcon() {
    setWindowIcon(resources::LoadIcon(QStringLiteral("MAINICON")));
}

bool TApplication::HelpContext(int context) {
    return help::HelpViewer::showHelp(m_helpFile, context);
}

void TApplication::ShowException(const std::exception& error) {
    showBox(m_title, error);
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ShowException(e);
    } catch (...) {
        ShowUnknownException();
    }
    return false;
}

TApplication* Application() {
    return qobject_cast<TApplication*>(QCoreApplication::instance());
}

void ShowException(const std::exception& error) {
    if (TApplication* app = Application())
        app->ShowException(error);
    else
        showBox(QString::fromLatin1(kApplicationTitle), error);
}

void ShowUnknownException() {
    ShowException(std::runtime_error("Unknown error"));
}
