#pragma once

#include <QApplication>
#include <QString>

#include <exception>

// The application object: title, help file, help requests and the error box.
inline constexpr char kApplicationTitle[] = "Dunmere Telvo Player";
inline constexpr char kApplicationHelpFile[] = "D:\\FOREHELP\\DUNTELVO.HLP";

class TApplication : public QApplication {
    Q_OBJECT
public:
    // Starts with the title and help file above, and routes errors raised inside the
    // platform controls to ShowException.
    TApplication(int& argc, char** argv);
    ~TApplication() override;

    // Gives the application and its windows the icon MAINICON. Not done by the constructor:
    // a window's icon goes to the window system rendered at every size it has, about a tenth
    // of the time to the first paint, so the program gives it once its window is up.
    void setUpWindowIcon();

    // The title: the caption of error boxes.
    QString Title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }
    // The help file, kept as it is given; the help viewer finds the document it names.
    QString HelpFile() const { return m_helpFile; }
    void setHelpFile(const QString& file) { m_helpFile = file; }

    // Shows the help file at context in the help viewer; false when the viewer could not
    // (it has told the user why).
    bool HelpContext(int context);

    // The error box: the message with a full stop, the title as caption, the critical
    // icon and OK; modal, it returns when the user has closed it.
    void ShowException(const std::exception& error);

    // A last guard: an exception that escapes an event handler is shown and the event
    // loop goes on. Handlers are connected through guarded() (errorguard.h) as well.
    bool notify(QObject* receiver, QEvent* event) override;

private:
    QString m_title;
    QString m_helpFile;
};

// The one application object, or nullptr when there is none (or it is a plain
// QApplication, as in some tests).
TApplication* Application();
