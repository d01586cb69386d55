// Names cut short by a list's width show whole in a tool tip; names that fit show none.
#include "directorylistbox.h"
#include "filelistbox.h"

#include <QDir>
#include <QFile>
#include <QHelpEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

namespace {

// The tool tip shown for the item with text, as a hover there asks for it.
QString toolTipFor(QListWidget& list, const QString& text) {
    // A tip goes after a moment: wait for the last one to be gone.
    QToolTip::hideText();
    if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 20000))
        return "(the last tip stays)";
    const QList<QListWidgetItem*> found = list.findItems(text, Qt::MatchExactly);
    if (found.isEmpty())
        return "(no such item)";
    const QPoint at = list.visualItemRect(found.first()).center();
    QHelpEvent event(QEvent::ToolTip, at, list.viewport()->mapToGlobal(at));
    QApplication::sendEvent(list.viewport(), &event);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

} // namespace

class TestListToolTips : public QObject {
    Q_OBJECT
private slots:
    void cutNamesShowWhole() {
        QTemporaryDir dir;
        const QString longName = "a name much too long for the list's width.wav";
        const QString longFolder = "a folder name much too long for the list";
        for (const QString& name : {longName, QString("a.wav")}) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QVERIFY(QDir(dir.path()).mkdir(longFolder));
        QVERIFY(QDir(dir.path()).mkdir("b"));

        QWidget window;
        TFileListBox files(&window);
        TDirectoryListBox folders(&window);
        files.setGeometry(0, 0, 161, 129);
        folders.setGeometry(0, 130, 161, 99);
        files.setMask("*.wav");
        files.setDirectory(dir.path());
        folders.setDirectory(dir.path());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QCOMPARE(toolTipFor(files, longName), longName);
        QCOMPARE(toolTipFor(files, "a.wav"), QString());
        QCOMPARE(toolTipFor(folders, longFolder), longFolder);
        QCOMPARE(toolTipFor(folders, "b"), QString());
    }
};

QTEST_MAIN(TestListToolTips)
#include "tst_listtooltips.moc"
