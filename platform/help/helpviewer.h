#pragma once

#include <QString>
#include <QWidget>

class QTextBrowser;

// The program's help viewer: one window that shows a help document compiled into the
// program at a context number. Help files are named as the application names them (for
// instance "D:\FOREHELP\DUNTELVO.HLP"); the document is found by the file's base name.
namespace help {

// The resource folder of the document for helpFile, found by its base name without regard
// to case ("duntelvo" for "D:\FOREHELP\DUNTELVO.HLP"); empty when there is none.
QString findHelpDocument(const QString& helpFile);

// The page of the document for a context number, from the document's "contexts" table
// (0 is the contents); empty when the number is not in it.
QString contextPage(const QString& document, int context);

// Contents, Back and Forward buttons above the page, and a Close button; Escape closes it too.
class HelpViewer : public QWidget {
    Q_OBJECT
public:
    // Shows helpFile at context in the viewer window, made on first use and reused after.
    // A file or topic that cannot be found gets a message box from the viewer (shown
    // without waiting for it to be closed) and false.
    static bool showHelp(const QString& helpFile, int context);
    // The viewer window, or nullptr before the first showHelp.
    static HelpViewer* instance();

    QTextBrowser* browser() const { return m_browser; }
    // The page shown.
    QString page() const;

private:
    explicit HelpViewer(QWidget* parent = nullptr);
    void show(const QString& page);
    static void complain(const QString& message);

    QTextBrowser* m_browser;
    QString m_contents;
};

} // namespace help
