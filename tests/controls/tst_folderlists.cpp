/*
 * Tests the folder and file list controls and their path helpers against a temporary tree that
 * initTestCase builds once for all slots. The pure helpers (joinPath, cleanFolder, folderChain,
 * driveRootOf, FileMask, isPseudoFileSystem) are checked through data rows. The widget tests chain
 * TDriveComboBox, TDirectoryListBox and TFileListBox with setDirList and setFileList, then check
 * how a drive or folder choice flows down the chain and in which order Change and Click are
 * raised. A direct call that fails throws ControlError, which messageOf captures. A failure raised
 * by user input or widget events goes instead to the handler set with setErrorHandler, which
 * appends to m_errors; init empties that log before each slot.
 */
#include "controlerror.h"
#include "directorylistbox.h"
#include "drivecombobox.h"
#include "filelistbox.h"
#include "folders.h"
#include "nativepath.h"

#include <QDir>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using controls::ControlError;

namespace {

// Made from the bytes: QFile would re-encode a name that is not UTF-8.
void touch(const QByteArray& path) {
    // creat takes the path bytes unchanged and leaves an empty file; the descriptor is closed at
    // once.
    const int fd = creat(path.constData(), 0644);
    QVERIFY(fd >= 0);
    close(fd);
}

QStringList itemTexts(const QListWidget& list) {
    QStringList texts;
    for (int i = 0; i < list.count(); ++i)
        texts << list.item(i)->text();
    return texts;
}

// Returns the message of a thrown ControlError, or an empty string when nothing is thrown; other
// exceptions pass through.
QString messageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const ControlError& e) {
        return e.message();
    }
    return QString();
}

} // namespace

// A folder tree with media names in mixed case, files that must not be listed and a name
// that is not UTF-8:
//   media/ a.AVI b.wav c.Mid caf\xe9.wav link.wav->b.wav notes.txt .hidden.avi
//          dangling.mid->missing x.avi/ Sub2/ sub1/
class TestFolderLists : public QObject {
    Q_OBJECT
    QTemporaryDir m_tmp;
    QString m_media;
    QByteArray m_nonUtf8;
    // Collects the what() text of each error routed to the handler, in order; the tests count it
    // to tell reported errors from thrown ones.
    std::vector<std::string> m_errors;

private slots:
    void initTestCase() {
        QVERIFY(m_tmp.isValid());
        m_media = m_tmp.path() + "/media";
        // The native bytes let raw names, including the non-UTF-8 one, be appended without
        // re-encoding.
        const QByteArray media = paths::toNative(m_media);
        // x.avi is a folder whose name matches the masks, so a file list must still leave it out.
        QVERIFY(QDir().mkpath(m_media + "/x.avi"));
        QVERIFY(QDir().mkpath(m_media + "/sub1"));
        QVERIFY(QDir().mkpath(m_media + "/Sub2"));
        for (const char* name : {"/a.AVI", "/b.wav", "/c.Mid", "/notes.txt", "/.hidden.avi"})
            touch(media + name);
        m_nonUtf8 = media + "/caf\xe9.wav";
        touch(m_nonUtf8);
        // link.wav points at b.wav by a relative name; dangling.mid points at nothing.
        QCOMPARE(symlink("b.wav", (media + "/link.wav").constData()), 0);
        QCOMPARE(symlink("missing", (media + "/dangling.mid").constData()), 0);
        // The handler records every routed error for all later slots; it captures this, which
        // outlives them.
        controls::setErrorHandler(
            [this](const std::exception& e) { m_errors.push_back(e.what()); });
    }
    // Runs before each slot, so each count of m_errors starts from zero.
    void init() { m_errors.clear(); }

    void plainPaths_data() {
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("expected");
        QTest::newRow("join in root") << controls::joinPath("/", "clip.avi") << "/clip.avi";
        QTest::newRow("join in folder") << controls::joinPath("/m", "clip.avi") << "/m/clip.avi";
        // cleanFolder folds the double slash, resolves .. and drops the trailing slash, but keeps
        // the root as "/".
        QTest::newRow("clean") << controls::cleanFolder("/a//b/../c/") << "/a/c";
        QTest::newRow("clean root") << controls::cleanFolder("/") << "/";
        // folderChain lists each ancestor from the root down to the folder itself.
        QTest::newRow("chain") << controls::folderChain("/a/b").join('|') << "/|/a|/a/b";
        QTest::newRow("chain of root") << controls::folderChain("/").join('|') << "/";
        QTest::newRow("name") << controls::folderName("/a/bc") << "bc";
        const std::vector<controls::Drive> drives{{"/", ""}, {"/media", ""}, {"/media/usb", ""}};
        QTest::newRow("drive of nested")
            << controls::driveRootOf("/media/usb/x", drives) << "/media/usb";
        // "/media/usbstick" begins with the text "/media/usb" but not with that folder, so the
        // deepest matching drive is /media.
        QTest::newRow("drive is prefix only by name")
            << controls::driveRootOf("/media/usbstick", drives) << "/media";
        QTest::newRow("drive of root") << controls::driveRootOf("/home", drives) << "/";
    }
    void plainPaths() {
        QFETCH(QString, result);
        QFETCH(QString, expected);
        QCOMPARE(result, expected);
    }

    void masks_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("matches");
        QTest::newRow("lower") << QByteArray("clip.avi") << true;
        QTest::newRow("upper") << QByteArray("CLIP.AVI") << true;
        QTest::newRow("mixed mid") << QByteArray("Song.MiD") << true;
        // Matching works on bytes and ignores case, so a name that is not UTF-8 still matches
        // *.wav.
        QTest::newRow("not UTF-8") << QByteArray("caf\xe9.WAV") << true;
        QTest::newRow("other") << QByteArray("clip.avi.txt") << false;
        QTest::newRow("no dot") << QByteArray("avi") << false;
        // * may match nothing, so ".mid" matches *.mid.
        QTest::newRow("just the extension") << QByteArray(".mid") << true;
    }
    void masks() {
        QFETCH(QByteArray, name);
        QFETCH(bool, matches);
        QCOMPARE(controls::FileMask("*.avi;*.wav;*.mid").matches(name), matches);
        // In "CLIP.[aw]*", [aw] takes one of a or w; every name here that starts with "clip." goes
        // on with a or w, so the expected result is that prefix alone.
        QCOMPARE(controls::FileMask("CLIP.[aw]*").matches(name),
                 name.toLower().startsWith("clip."));
    }

    void pseudoFileSystems_data() {
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QString>("root");
        QTest::addColumn<bool>("pseudo");
        QTest::newRow("root") << QByteArray("ext4") << "/" << false;
        // The type alone does not decide: overlay and tmpfs are real here, while tmpfs under
        // /run/user counts as pseudo.
        QTest::newRow("overlay root") << QByteArray("overlay") << "/" << false;
        QTest::newRow("usb stick") << QByteArray("vfat") << "/media/u/STICK" << false;
        QTest::newRow("tmp") << QByteArray("tmpfs") << "/tmp" << false;
        QTest::newRow("run") << QByteArray("tmpfs") << "/run/user/1000" << true;
        QTest::newRow("proc") << QByteArray("proc") << "/proc" << true;
        QTest::newRow("cgroup") << QByteArray("cgroup2") << "/sys/fs/cgroup" << true;
        QTest::newRow("snap") << QByteArray("squashfs") << "/snap/core/1" << true;
    }
    void pseudoFileSystems() {
        QFETCH(QByteArray, type);
        QFETCH(QString, root);
        QFETCH(bool, pseudo);
        QCOMPARE(controls::isPseudoFileSystem(type, root), pseudo);
    }

    void fileListShowsMatchingRegularFiles() {
        TFileListBox files;
        files.setMask("*.avi;*.wav;*.mid");
        files.setDirectory(m_media + "/");
        // The trailing slash given to setDirectory is dropped from Directory.
        QCOMPARE(files.Directory(), m_media);
        QStringList names;
        for (int i = 0; i < files.count(); ++i)
            names << files.Item(i);
        // The list keeps regular files and symlinks to them that match the mask, sorted without
        // case. It drops notes.txt, the hidden file, the x.avi folder and the dangling link.
        QCOMPARE(names, (QStringList{"a.AVI", "b.wav", "c.Mid", paths::fromNative("caf\xe9.wav"),
                                     "link.wav"}));
        // The shown text puts U+FFFD for the byte that is not UTF-8, while Item keeps a form that
        // converts back to the original bytes.
        QCOMPARE(files.item(3)->text(), QString("caf") + QChar::ReplacementCharacter + ".wav");

        files.setItemIndex(3);
        // Focusing an item is not enough: FileName is empty until that item is also selected.
        QCOMPARE(files.FileName(), QString());
        files.setSelected(3, true);
        // The round trip gives back the exact bytes, and stat shows the path reaches the real
        // file.
        QCOMPARE(paths::toNative(files.FileName()), m_nonUtf8);
        struct stat st;
        QCOMPARE(stat(paths::toNative(files.FileName()).constData(), &st), 0);
    }

    // A new list shows the current folder: read with the mask given right after the list is
    // made, or with its own mask "*" once it is shown; an unreadable one is reported.
    void newListShowsTheCurrentFolder() {
        // A list reads the current folder when it is filled, so the current folder is set around
        // the construction and setMask and restored before any check.
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(m_media));
        TFileListBox masked;
        TFileListBox plain;
        masked.setMask("*.wav");
        QVERIFY(QDir::setCurrent(before));
        QCOMPARE(masked.Directory(), m_media);
        QCOMPARE(itemTexts(masked),
                 (QStringList{"b.wav", QString("caf") + QChar::ReplacementCharacter + ".wav",
                              "link.wav"}));
        QCOMPARE(masked.Item(1), paths::fromNative("caf\xe9.wav"));
        // The unmasked list is filled when shown and uses "*", so notes.txt appears, but hidden
        // files and folders still do not.
        plain.show();
        QCOMPARE(itemTexts(plain),
                 (QStringList{"a.AVI", "b.wav", "c.Mid",
                              QString("caf") + QChar::ReplacementCharacter + ".wav", "link.wav",
                              "notes.txt"}));

        if (geteuid() == 0)
            return; // permissions do not apply to root
        const QString locked = m_tmp.path() + "/locked-start";
        QVERIFY(QDir().mkpath(locked));
        QVERIFY(QDir::setCurrent(locked));
        // With execute permission only, the folder can be entered but not listed.
        QFile::setPermissions(locked, QFileDevice::ExeOwner);
        TFileListBox unreadable;
        unreadable.setMask("*.wav");
        QVERIFY(QDir::setCurrent(before));
        // Permissions are restored so the temporary folder can be removed.
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner);
        // The failed read is reported once through the handler, not thrown, and leaves the list
        // empty with no folder.
        QCOMPARE(m_errors.size(), size_t(1));
        QCOMPARE(unreadable.Directory(), QString());
        QCOMPARE(unreadable.count(), 0);
    }

    void fileNameAndSelection() {
        TFileListBox files;
        files.setMask("*.avi;*.wav;*.mid");
        files.setDirectory(m_media);
        files.setSelected(0, true);
        files.setSelected(2, true);
        QCOMPARE(files.SelCount(), 2);
        files.setItemIndex(1);
        // Row 1 is focused but not selected, so there is no file name; row 2 is selected, so it
        // gives one.
        QCOMPARE(files.FileName(), QString());
        files.setItemIndex(2);
        QCOMPARE(files.FileName(), m_media + "/c.Mid");

        files.ApplyFilePath(m_media + "/");
        // The same folder with a trailing slash counts as no change, so the selection survives.
        QCOMPARE(files.SelCount(), 2); // the same folder: nothing happens
        files.ApplyFilePath(m_media + "/sub1");
        // sub1 has no matching file, and changing folder drops the selection.
        QCOMPARE(files.count(), 0);
        QCOMPARE(files.SelCount(), 0);
    }

    void driveRootJoinsWithOneSeparator() {
        TFileListBox files;
        files.setMask("*");
        files.setDirectory("/");
        if (files.count() == 0)
            QSKIP("no regular file in /");
        files.setSelected(0, true);
        files.setItemIndex(0);
        // The root "/" is joined to the name with one separator, not two.
        QCOMPARE(files.FileName(), "/" + files.Item(0));
    }

    void clickFollowsUserSelection() {
        TFileListBox files;
        files.setMask("*.avi;*.wav;*.mid");
        files.setDirectory(m_media);
        files.resize(160, 130);
        files.show();
        QVERIFY(QTest::qWaitForWindowExposed(&files));
        QSignalSpy click(&files, &TFileListBox::Click);
        const auto centre = [&](int i) { return files.visualItemRect(files.item(i)).center(); };

        QTest::mouseClick(files.viewport(), Qt::LeftButton, {}, centre(0));
        QCOMPARE(click.count(), 1);
        QCOMPARE(files.FileName(), m_media + "/a.AVI");
        // A Ctrl-click adds row 2 to the selection and moves the focus there, so FileName follows
        // the focused item.
        QTest::mouseClick(files.viewport(), Qt::LeftButton, Qt::ControlModifier, centre(2));
        QCOMPARE(click.count(), 2);
        QCOMPARE(files.SelCount(), 2);
        QCOMPARE(files.FileName(), m_media + "/c.Mid");
        // Deselecting the focused item leaves no file name.
        QTest::mouseClick(files.viewport(), Qt::LeftButton, Qt::ControlModifier, centre(2));
        QCOMPARE(click.count(), 3);
        QCOMPARE(files.FileName(), QString());
        QTest::keyClick(files.viewport(), Qt::Key_Down);
        QCOMPARE(click.count(), 4);
        // Key_Down moves to row 3 and selects it. FileName carries the byte 0xE9 as U+DCE9, which
        // toNative turns back into the original byte.
        QCOMPARE(files.FileName(), m_media + "/caf" + QChar(0xDCE9) + ".wav");
        // Clicking the one selected file again is a choice too, raised once.
        QTest::mouseClick(files.viewport(), Qt::LeftButton, {}, centre(3));
        QCOMPARE(click.count(), 5);

        // Changes made by code, a new folder and setSelected, raise no Click.
        files.ApplyFilePath(m_media + "/sub1");
        files.setDirectory(m_media);
        files.setSelected(1, true);
        QCOMPARE(click.count(), 5);
    }

    void folderListLinksFileList() {
        TFileListBox files;
        files.setMask("*.avi;*.wav;*.mid");
        TDirectoryListBox dirs;
        // Linking makes each folder set on dirs also go to the file list, before Change is raised.
        dirs.setFileList(&files);
        QStringList seenAtChange;
        connect(&dirs, &TDirectoryListBox::Change, this,
                [&] { seenAtChange << files.Directory(); });
        dirs.setDirectory(m_media);
        // Change fired only after the file list had moved, since the handler already saw m_media
        // there.
        QCOMPARE(seenAtChange, QStringList{m_media});
        QCOMPARE(dirs.Directory(), m_media);
        QCOMPARE(files.count(), 5);

        const QStringList chain = controls::folderChain(m_media);
        QStringList expected;
        for (const QString& f : chain)
            expected << controls::folderName(f);
        // Subfolders follow the ancestors, sorted without case, and x.avi appears here because it
        // is a folder.
        expected << "sub1"
                 << "Sub2"
                 << "x.avi";
        QCOMPARE(itemTexts(dirs), expected);
        // The current row is the folder itself, the last entry of the chain.
        QCOMPARE(dirs.currentRow(), chain.size() - 1);

        // Enter on a subfolder opens it; an ancestor goes back up.
        dirs.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dirs));
        // Row chain.size() is the first subfolder, sub1.
        dirs.setCurrentRow(int(chain.size()));
        QTest::keyClick(dirs.viewport(), Qt::Key_Return);
        QCOMPARE(dirs.Directory(), m_media + "/sub1");
        QCOMPARE(files.Directory(), m_media + "/sub1");
        const QPoint up = dirs.visualItemRect(dirs.item(int(chain.size()) - 1)).center();
        QTest::mouseDClick(dirs.viewport(), Qt::LeftButton, {}, up);
        QCOMPARE(dirs.Directory(), m_media);
        // Three Change signals: the first setDirectory, the Enter and the double click.
        QCOMPARE(seenAtChange.size(), 3);
    }

    // A newly filled list starts at its top, wherever the one before was scrolled to.
    void newListsStartAtTheTop() {
        // Sixty files and sixty folders in each folder make both lists long enough to scroll.
        for (const char* folder : {"/many1", "/many2"}) {
            const QByteArray native = paths::toNative(m_tmp.path()) + folder;
            QVERIFY(QDir().mkpath(paths::fromNative(native)));
            for (int i = 0; i < 60; ++i) {
                touch(native + "/clip" + QByteArray::number(i) + ".wav");
                QVERIFY(QDir().mkpath(paths::fromNative(native + "/sub" + QByteArray::number(i))));
            }
        }
        TFileListBox files;
        files.setMask("*.avi;*.wav;*.mid");
        TDirectoryListBox dirs;
        dirs.setFileList(&files);
        files.resize(161, 129);
        dirs.resize(161, 99);
        files.show();
        dirs.show();
        QVERIFY(QTest::qWaitForWindowExposed(&files) && QTest::qWaitForWindowExposed(&dirs));
        dirs.setDirectory(m_tmp.path() + "/many1");
        for (QListWidget* list :
             {static_cast<QListWidget*>(&files), static_cast<QListWidget*>(&dirs)}) {
            list->scrollToBottom();
            // Each list is confirmed scrolled away from the top before the next folder is set.
            QVERIFY(list->verticalScrollBar()->value() > 0);
        }
        dirs.setDirectory(m_tmp.path() + "/many2");
        QCOMPARE(files.Directory(), m_tmp.path() + "/many2");
        QCOMPARE(files.verticalScrollBar()->value(), 0);
        QCOMPARE(dirs.verticalScrollBar()->value(), 0);
        // The current folder, near the top, is in view.
        QVERIFY(dirs.viewport()->rect().contains(dirs.visualItemRect(dirs.currentItem())));
    }

    void vanishedFolderGivesClearError() {
        TFileListBox files;
        files.setMask("*.avi;*.wav;*.mid");
        TDirectoryListBox dirs;
        dirs.setFileList(&files);
        const QString gone = m_tmp.path() + "/gone";
        QVERIFY(QDir().mkpath(gone + "/inner"));
        dirs.setDirectory(gone);
        QVERIFY(QDir(gone + "/inner").removeRecursively());
        QSignalSpy change(&dirs, &TDirectoryListBox::Change);

        const int inner = dirs.count() - 1;
        // OpenItem on a folder removed behind the list throws, with the system error text after
        // the path.
        QCOMPARE(messageOf([&] { dirs.OpenItem(inner); }),
                 "Cannot open folder " + gone + "/inner: No such file or directory");
        QCOMPARE(dirs.Directory(), gone);
        // The list is read again after the failure, so the last row is now the folder itself.
        QCOMPARE(dirs.item(dirs.count() - 1)->text(), "gone"); // re-read: inner has gone
        QCOMPARE(change.count(), 0);

        // By the user: the error is reported, nothing is thrown through Qt.
        QVERIFY(QDir().mkpath(gone + "/inner"));
        dirs.setDirectory(gone);
        QVERIFY(QDir(gone + "/inner").removeRecursively());
        dirs.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dirs));
        dirs.setCurrentRow(dirs.count() - 1);
        // Through the key press the error goes to the handler, so no exception crosses Qt's event
        // delivery.
        QTest::keyClick(dirs.viewport(), Qt::Key_Return);
        QCOMPARE(m_errors.size(), size_t(1));
        QCOMPARE(dirs.Directory(), gone);
        dirs.setDirectory(m_media);
        QVERIFY(QDir(gone).removeRecursively());
        QCOMPARE(files.Directory(), m_media);
        // A direct setDirectory on a missing folder or on a file throws, and the file list keeps
        // its folder and its five items.
        QCOMPARE(messageOf([&] { files.setDirectory(gone); }),
                 "Cannot open folder " + gone + ": No such file or directory");
        QCOMPARE(messageOf([&] { files.setDirectory(m_media + "/a.AVI"); }),
                 "Cannot open folder " + m_media + "/a.AVI: Not a directory");
        QCOMPARE(files.Directory(), m_media);
        QCOMPARE(files.count(), 5);
    }

    void unreadableFolder() {
        if (geteuid() == 0)
            QSKIP("permissions do not apply to root");
        const QString locked = m_tmp.path() + "/locked";
        QVERIFY(QDir().mkpath(locked));
        // With no permissions at all the folder cannot even be entered.
        QFile::setPermissions(locked, QFileDevice::Permissions());
        TDirectoryListBox dirs;
        dirs.setDirectory(m_media);
        QCOMPARE(messageOf([&] { dirs.setDirectory(locked); }),
                 "Cannot open folder " + locked + ": Permission denied");
        // The failed change leaves the list on its previous folder.
        QCOMPARE(dirs.Directory(), m_media);
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner);
    }

    void drivesSwitchToTheirFolders() {
        const QString a = m_tmp.path() + "/driveA";
        const QString b = m_tmp.path() + "/driveB";
        QVERIFY(QDir().mkpath(a + "/clips"));
        QVERIFY(QDir().mkpath(b));
        // A drive with a label is shown as "path [label]".
        std::vector<controls::Drive> mounted{{"/", ""}, {a, "ALPHA"}, {b, ""}};
        TDriveComboBox drives;
        TDirectoryListBox dirs;
        TFileListBox files;
        drives.setDriveSource([&] { return mounted; });
        drives.setDirList(&dirs);
        dirs.setFileList(&files);
        dirs.setDirectory(a + "/clips");
        // Both lists derive their drive from the folder through its deepest drive root, here a.
        QCOMPARE(dirs.Drive(), a);
        QCOMPARE(drives.Drive(), a);
        QCOMPARE(drives.currentText(), a + " [ALPHA]");

        QStringList events;
        connect(&dirs, &TDirectoryListBox::Change, this, [&] { events << "dir"; });
        connect(&drives, &TDriveComboBox::Change, this, [&] { events << "drive"; });
        // Emitting activated acts as a user choice: the folder list's Change comes before the
        // drive's.
        emit drives.activated(drives.findData(b));
        QCOMPARE(events, (QStringList{"dir", "drive"}));
        QCOMPARE(dirs.Directory(), b);
        QCOMPARE(files.Directory(), b);
        emit drives.activated(drives.findData(a));
        // Each drive remembers its last folder and returns to it.
        QCOMPARE(dirs.Directory(), a + "/clips"); // remembered
        dirs.setDrive(a);
        // Setting the drive already in use raises nothing, so the count stays at the two from each
        // activation.
        QCOMPARE(events.size(), 4); // the same drive changes nothing

        // A remembered folder that has gone falls back to the drive's root.
        emit drives.activated(drives.findData(b));
        QVERIFY(QDir(a + "/clips").removeRecursively());
        emit drives.activated(drives.findData(a));
        // The remembered a/clips is gone, so the list opens a's root instead.
        QCOMPARE(dirs.Directory(), a);

        // A drive whose root has gone: an error, and the lists stay where they were.
        QVERIFY(QDir(b).removeRecursively());
        events.clear();
        emit drives.activated(drives.findData(b));
        // The missing root is reported through the handler, nothing is raised, and the combo shows
        // a again.
        QCOMPARE(m_errors.size(), size_t(1));
        QCOMPARE(QString::fromStdString(m_errors[0]),
                 "Cannot open folder " + b + ": No such file or directory");
        QCOMPARE(events, QStringList());
        QCOMPARE(drives.Drive(), a);
        QCOMPARE(drives.currentText(), a + " [ALPHA]");

        // A drive that was unmounted while listed: an error, and the list is read again.
        const int index = drives.findData(b);
        // Removing b from the source makes the stale entry fail; the drive list is read again and
        // shrinks to two.
        mounted.pop_back();
        emit drives.activated(index);
        QCOMPARE(m_errors.size(), size_t(2));
        QCOMPARE(QString::fromStdString(m_errors[1]), "Drive " + b + " is not available");
        QCOMPARE(drives.count(), 2);
        QCOMPARE(drives.Drive(), a);
        QCOMPARE(dirs.Directory(), a);
    }
};

QTEST_MAIN(TestFolderLists)
#include "tst_folderlists.moc"
