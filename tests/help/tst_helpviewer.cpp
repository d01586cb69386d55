/*
 * Tests the help viewer: how a help file name is matched to a bundled document, that showing help
 * opens one shared window on the contents page, how that window closes and reads to assistive
 * technology, and the message boxes for a missing file or topic. The viewer is reached through the
 * static showHelp and instance, and deletes itself when closed.
 */
#include "helpviewer.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextBrowser>

namespace {
// A Windows-style path; the document is found from its base name, regardless of drive and folder.
const QString playerHelp = QStringLiteral("D:\\FOREHELP\\DUNTELVO.HLP");

// Waits for the message box the viewer put up, takes its text and closes it.
void takeMessage(QString* text) {
    QMessageBox* box = nullptr;
    // The assignment inside QTRY_VERIFY is retried until a modal message box is active. showHelp
    // has already returned by then, so the box has been left open rather than run to completion.
    QTRY_VERIFY((box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())));
    *text = box->text();
    box->close();
    // Waiting for the box to go keeps it from carrying over into the next test.
    QTRY_VERIFY(!QApplication::activeModalWidget());
}
} // namespace

class TestHelpViewer : public QObject {
    Q_OBJECT
private slots:
    // The name matches whatever its case, folder or extension; an unknown name or an empty one
    // gives an empty string.
    void findsDocumentByBaseName_data() {
        QTest::addColumn<QString>("helpFile");
        QTest::addColumn<QString>("document");
        QTest::newRow("player's") << playerHelp << ":/help/duntelvo";
        QTest::newRow("lower case") << "duntelvo.hlp"
                                    << ":/help/duntelvo";
        QTest::newRow("unix path") << "/usr/share/DunTelvo"
                                   << ":/help/duntelvo";
        QTest::newRow("other") << "D:\\FOREHELP\\OTHER.HLP"
                               << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void findsDocumentByBaseName() {
        QFETCH(QString, helpFile);
        QTEST(help::findHelpDocument(helpFile), "document");
    }

    void showsContents() {
        QVERIFY(help::HelpViewer::showHelp(playerHelp, 0));
        help::HelpViewer* viewer = help::HelpViewer::instance();
        QVERIFY(viewer);
        QVERIFY(viewer->isVisible());
        // The page is a qrc URL into the bundled resources, and showing help raised no message
        // box.
        QCOMPARE(viewer->page(), QString("qrc:/help/duntelvo/index.html"));
        QCOMPARE(viewer->windowTitle(), QString("Dunmere's Telvo Player Help"));
        QVERIFY(viewer->browser()->toPlainText().contains("Playing several files in turn"));
        QVERIFY(!QApplication::activeModalWidget());

        // Every page the contents lead to is there and has a title.
        QFile index(":/help/duntelvo/index.html");
        QVERIFY(index.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(index.readAll());
        // Each href in the index is loaded relative to the help folder, in the order it appears.
        auto links = QRegularExpression("href=\"([^\"]+)\"").globalMatch(html);
        int pages = 0;
        while (links.hasNext()) {
            const QString page = links.next().captured(1);
            viewer->browser()->setSource(QUrl("qrc:/help/duntelvo/" + page));
            QVERIFY2(!viewer->browser()->documentTitle().isEmpty(), qPrintable(page));
            ++pages;
        }
        QVERIFY(pages >= 7);

        // A second request reuses the window.
        QVERIFY(help::HelpViewer::showHelp(playerHelp, 0));
        QCOMPARE(help::HelpViewer::instance(), viewer);
        // The loop above left another page showing, so a new request goes back to the contents.
        QCOMPARE(viewer->page(), QString("qrc:/help/duntelvo/index.html"));
        viewer->close();
    }

    // Escape or the Close button closes the viewer; a reader meets the buttons in the order
    // they are seen and then the page, which has the focus and is named by its title.
    void closesAndReadsInOrder_data() {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Escape") << true;
        QTest::newRow("Close button") << false;
    }
    void closesAndReadsInOrder() {
        QFETCH(bool, escape);
        QVERIFY(help::HelpViewer::showHelp(playerHelp, 0));
        QPointer<help::HelpViewer> viewer = help::HelpViewer::instance();
        QVERIFY(QTest::qWaitForWindowActive(viewer));
        QTRY_VERIFY(viewer->browser()->hasFocus());

        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(viewer.data());
        QStringList order;
        for (int i = 0; i < window->childCount(); ++i)
            order << window->child(i)->text(QAccessible::Name);
        QCOMPARE(order, QStringList({"Contents", "Back", "Forward", "Close",
                                     "Dunmere's Telvo Player Help"}));
        QCOMPARE(window->child(4)->role(), QAccessible::StaticText); // a read-only document

        if (escape) {
            QTest::keyClick(viewer->browser(), Qt::Key_Escape);
        } else {
            // The Close button is taken as the fourth push button in the order findChildren
            // returns them.
            auto* close = viewer->findChildren<QPushButton*>().value(3);
            QVERIFY(close);
            QCOMPARE(close->text(), QString("C&lose"));
            QTest::mouseClick(close, Qt::LeftButton);
        }
        // Closed and gone (the viewer deletes itself on close).
        QTRY_VERIFY(!viewer);
    }

    void missingFileOrTopicGetsTheViewersMessage_data() {
        QTest::addColumn<QString>("helpFile");
        QTest::addColumn<int>("context");
        QTest::addColumn<QString>("message");
        // showHelp returns false and leaves a box naming the missing file, or the topic number and
        // the file.
        QTest::newRow("file") << "D:\\FOREHELP\\NOSUCH.HLP" << 0
                              << "Cannot find the help file D:\\FOREHELP\\NOSUCH.HLP.";
        QTest::newRow("topic") << playerHelp << 99
                               << "Cannot find topic 99 in the help file " + playerHelp + ".";
    }
    void missingFileOrTopicGetsTheViewersMessage() {
        QFETCH(QString, helpFile);
        QFETCH(int, context);
        QVERIFY(!help::HelpViewer::showHelp(helpFile, context));
        QString text;
        takeMessage(&text);
        QTEST(text, "message");
    }
};

QTEST_MAIN(TestHelpViewer)
#include "tst_helpviewer.moc"
