/*
 * Finds a help document compiled in under :/help by a help file's base name and looks up a context
 * number's page in the document's contexts table. It shows that page in a single viewer window.
 * showHelp resolves the document and the page first, and a non-blocking message box reports either
 * one missing. Only then does it make the window if none exists, record the contents page for the
 * Contents button and show the page.
 */
#include "helpviewer.h"

#include "telvoresources.h"

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace help {

namespace {

const QString helpRoot = QStringLiteral(":/help");

// Held in a QPointer, which becomes null when the window deletes itself on close, so showHelp then
// makes a new one.
QPointer<HelpViewer>& theViewer() {
    static QPointer<HelpViewer> viewer;
    return viewer;
}

} // namespace

QString findHelpDocument(const QString& helpFile) {
    resources::init();
    // Cuts at whichever of the last backslash or slash comes later, so Windows and Unix paths both
    // work. "D:\FOREHELP\DUNTELVO.HLP" gives "DUNTELVO.HLP", and the extension is then removed.
    QString base = helpFile.mid(qMax(helpFile.lastIndexOf('\\'), helpFile.lastIndexOf('/')) + 1);
    const int dot = base.lastIndexOf('.');
    // Only when dot > 0, so a name such as ".hlp" keeps its dot and is looked up as it is.
    if (dot > 0)
        base.truncate(dot);
    if (base.isEmpty())
        return QString();
    // Folder names are compared without regard to case, so "DUNTELVO" finds a folder named
    // "duntelvo".
    for (const QString& name : QDir(helpRoot).entryList(QDir::Dirs)) {
        if (name.compare(base, Qt::CaseInsensitive) == 0)
            return helpRoot + '/' + name;
    }
    return QString();
}

QString contextPage(const QString& document, int context) {
    QFile table(document + QStringLiteral("/contexts"));
    if (!table.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    while (!table.atEnd()) {
        const QString line = QString::fromUtf8(table.readLine()).trimmed();
        // Lines starting with # are comments. Blank lines split into no fields and fail the size
        // check below.
        if (line.startsWith('#'))
            continue;
        const QStringList fields = line.split(' ', Qt::SkipEmptyParts);
        bool ok = false;
        // A line "12 intro.html" maps context 12 to document/intro.html, and the first match wins.
        // Lines with other than two fields, or a first field that is not a number, are passed
        // over.
        if (fields.size() == 2 && fields[0].toInt(&ok) == context && ok)
            return document + '/' + fields[1];
    }
    return QString();
}

bool HelpViewer::showHelp(const QString& helpFile, int context) {
    const QString document = findHelpDocument(helpFile);
    if (document.isEmpty()) {
        complain(QStringLiteral("Cannot find the help file %1.").arg(helpFile));
        return false;
    }
    const QString page = contextPage(document, context);
    if (page.isEmpty()) {
        complain(
            QStringLiteral("Cannot find topic %1 in the help file %2.").arg(context).arg(helpFile));
        return false;
    }
    // The window is made only after both lookups succeed, so a failed request opens no window.
    if (!theViewer())
        theViewer() = new HelpViewer;
    // Set on every call, so Contents follows the document shown last. It is empty when the table
    // has no context 0.
    theViewer()->m_contents = contextPage(document, 0);
    theViewer()->show(page);
    return true;
}

HelpViewer* HelpViewer::instance() {
    return theViewer();
}

QString HelpViewer::page() const {
    return m_browser->source().toString();
}

HelpViewer::HelpViewer(QWidget* parent) : QWidget(parent) {
    // Deleting on close lets the next showHelp build a fresh window. Without QuitOnClose, closing
    // the viewer never ends the application.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_QuitOnClose, false);
    // Made in the order they are seen, top to bottom and left to right: that is the order in
    // which Tab and a screen reader go through them.
    auto* contents = new QPushButton(tr("&Contents"), this);
    auto* back = new QPushButton(tr("&Back"), this);
    auto* forward = new QPushButton(tr("&Forward"), this);
    auto* closeButton = new QPushButton(tr("C&lose"), this);
    m_browser = new QTextBrowser(this);
    back->setEnabled(false);
    forward->setEnabled(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(contents);
    buttons->addWidget(back);
    buttons->addWidget(forward);
    buttons->addStretch();
    buttons->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_browser);
    m_browser->setOpenExternalLinks(true);
    connect(contents, &QPushButton::clicked, this, [this] { show(m_contents); });
    connect(back, &QPushButton::clicked, m_browser, &QTextBrowser::backward);
    connect(forward, &QPushButton::clicked, m_browser, &QTextBrowser::forward);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    // The Back and Forward buttons follow the browser's history. They start disabled until there
    // is one.
    connect(m_browser, &QTextBrowser::backwardAvailable, back, &QWidget::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, forward, &QWidget::setEnabled);
    connect(m_browser, &QTextBrowser::sourceChanged, this, [this] {
        setWindowTitle(m_browser->documentTitle());
        m_browser->setAccessibleName(m_browser->documentTitle());
    });
    new QShortcut(QKeySequence(Qt::Key_Escape), this, this, &QWidget::close);
    resize(540, 480);
}

void HelpViewer::show(const QString& page) {
    // page is a resource path such as ":/help/doc/page"; the prefix turns it into the qrc URL that
    // QTextBrowser loads resources by.
    m_browser->setSource(QUrl(QStringLiteral("qrc") + page));
    QWidget::show();
    raise();
    activateWindow();
    // The page is what the user came for: the keys scroll it and a reader starts on it.
    m_browser->setFocus();
}

// The viewer's own complaint; shown without blocking the caller, as a separate program's
// message would be.
void HelpViewer::complain(const QString& message) {
    auto* box = new QMessageBox(QMessageBox::Warning, tr("Help"), message, QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Application modal, yet shown with show() rather than exec(), so the caller returns at once.
    box->setWindowModality(Qt::ApplicationModal);
    box->show();
}

} // namespace help
